// An HTTP request's head read as it arrives; see HttpHead.h.
#include "HttpHead.h"

#include <cstring>
#include <strings.h>

namespace lexserver {

namespace {

// A header line's name, matched without regard to case; the value's first byte into *value.
bool Named(const char* line, size_t length, const char* name, size_t* value)
{
    size_t n = strlen(name);
    if (length <= n || strncasecmp(line, name, n) != 0 || line[n] != ':')
        return false;
    *value = n + 1;
    return true;
}

// A Content-Length value: digits between blanks, at most the size a request may say.
size_t LengthValue(const char* text, size_t length)
{
    size_t at = 0;
    while (at < length && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    size_t value = 0, digits = 0;
    for (; at < length && text[at] >= '0' && text[at] <= '9'; ++at, ++digits) {
        if (value > ((size_t)1 << 40))
            return CHttpHeadReader::kBadLength;
        value = value * 10 + (size_t)(text[at] - '0');
    }
    while (at < length && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    return digits == 0 || at != length ? CHttpHeadReader::kBadLength : value;
}

} // namespace

int CHttpHeadReader::Take(const std::string& input, size_t maxHead)
{
    if (m_nState != kMore)
        return m_nState;
    const char* data = input.data();
    while (m_nScanned < input.size()) {
        const void* nl = memchr(data + m_nScanned, '\n', input.size() - m_nScanned);
        if (!nl) {
            m_nScanned = input.size();
            break;
        }
        size_t end = (size_t)((const char*)nl - data);
        m_nScanned = end + 1;
        size_t length = end - m_nLineStart;
        if (length > 0 && data[end - 1] == '\r')
            --length;
        const char* line = data + m_nLineStart;
        m_nLineStart = m_nScanned;
        if (length == 0 && !m_bFirst) {
            m_nHeadSize = m_nScanned;
            m_nState = kDone;
            return m_nState;
        }
        TakeLine(line, length);
    }
    if (m_nScanned > maxHead)
        m_nState = kTooLong;
    return m_nState;
}

void CHttpHeadReader::TakeLine(const char* line, size_t length)
{
    if (m_bFirst) {
        // Blank lines before the request line are let pass, as a robust server does.
        if (length > 0) {
            m_sRequestLine.assign(line, length);
            m_bFirst = false;
        }
        return;
    }
    size_t value = 0;
    if (Named(line, length, "Content-Length", &value)) {
        size_t n = LengthValue(line + value, length - value);
        // Two lengths that differ leave the body's end in doubt: the request is refused.
        if (m_bHasLength && n != m_nContentLength)
            n = kBadLength;
        m_nContentLength = n;
        m_bHasLength = true;
    } else if (Named(line, length, "Expect", &value)) {
        m_bExpect = true;
    } else if (Named(line, length, "X-Forwarded-For", &value)) {
        if (!m_sForwarded.empty())
            m_sForwarded += ',';
        m_sForwarded.append(line + value, length - value);
    }
}

} // namespace lexserver
