// The form text is key=value pairs joined by "&"; keys are letters, digits, "_" and an optional
// "[n]" index, and values are backslash-escaped by the game, so "&" and "=" inside a value never
// reach this split.
#include "ServerForm.h"

#include <stdint.h>
#include <string.h>
#include <vector>

#include "core/web/QorEncrypt.h"
#include "core/web/WebWire.h"
#include "core/web/QorHTTPChars.h"

namespace {

const std::string kEmpty;
const char kScramblePrefix[] = WIRE_SCRAMBLED;

bool KeyOk(const std::string& key)
{
    if (key.empty() || key.size() > SERVERFORM_MAX_KEY)
        return false;
    size_t i = 0;
    for (; i < key.size() && key[i] != '['; ++i) {
        char c = key[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    if (i == 0)
        return false;
    if (i == key.size())
        return true;
    // An index: "[", one to nine digits, "]", and nothing after.
    size_t close = key.find(']', i);
    if (close != key.size() - 1 || close - i < 2 || close - i > 10)
        return false;
    for (size_t j = i + 1; j < close; ++j)
        if (key[j] < '0' || key[j] > '9')
            return false;
    return true;
}

} // namespace

bool CServerForm::ParseInt(const std::string& text, int64_t* out)
{
    if (text.empty() || text.size() > 20)
        return false;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size())
        return false;
    // Gathered as a negative number, whose range reaches one further than the positive one, and
    // refused the moment the next digit would leave it.
    bool negative = text[0] == '-';
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        int digit = text[i] - '0';
        if (v < (INT64_MIN + digit) / 10)
            return false;
        v = v * 10 - digit;
    }
    if (!negative && v == INT64_MIN)
        return false;
    *out = negative ? v : -v;
    return true;
}

bool CServerForm::Parse(const std::string& body, std::string* reason)
{
    if (ParseFields(body, reason))
        return true;
    // Nothing of a refused body is left to be read by mistake.
    m_Fields.clear();
    m_bScrambled = false;
    return false;
}

bool CServerForm::ParseFields(const std::string& body, std::string* reason)
{
    m_Fields.clear();
    m_bScrambled = false;
    if (body.size() > SERVERFORM_MAX_BODY) {
        *reason = "toolarge";
        return false;
    }
    std::string text;
    if (body.compare(0, sizeof(kScramblePrefix) - 1, kScramblePrefix) == 0) {
        std::vector<char> out(body.size() / 2 + 16);
        if (qorDecryptFromHTTPString(body.c_str(), out.data(), (int)out.size(), 0) != 1) {
            *reason = "badscramble";
            return false;
        }
        text = out.data();
        m_bScrambled = true;
    } else {
        // A body sent as it is may end with the text's terminating zero.
        text = body.substr(0, strnlen(body.c_str(), body.size()));
        if (text.size() != body.size() && text.size() + 1 != body.size()) {
            *reason = "malformed";
            return false;
        }
    }
    if (text.size() > SERVERFORM_MAX_TEXT) {
        *reason = "toolarge";
        return false;
    }
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('&', pos);
        if (end == std::string::npos)
            end = text.size();
        if (end == pos) { // "&&" or a trailing "&"
            pos = end + 1;
            continue;
        }
        std::string field = text.substr(pos, end - pos);
        size_t eq = field.find('=');
        if (eq == std::string::npos) {
            *reason = "malformed";
            return false;
        }
        std::string key = field.substr(0, eq), raw = field.substr(eq + 1);
        if (!KeyOk(key) || m_Fields.count(key) || m_Fields.size() >= SERVERFORM_MAX_FIELDS) {
            *reason = "malformed";
            return false;
        }
        for (unsigned char c : raw)
            if (c < 0x20 || c == 0x7f) {
                *reason = "malformed";
                return false;
            }
        std::vector<char> value(raw.size() + 1);
        if (QorDecodeSpecialHTTPChars(raw.c_str(), value.data(), (int)value.size()) != 1) {
            *reason = "malformed";
            return false;
        }
        // The game escapes only "&", "=", "[", "]", "\\" and bytes above "~": a control byte that
        // arrives escaped is a stranger's, and would otherwise be stored and sent back raw.
        for (const char* v = value.data(); *v; ++v)
            if ((unsigned char)*v < 0x20 || (unsigned char)*v == 0x7f) {
                *reason = "malformed";
                return false;
            }
        m_Fields[key] = value.data();
        pos = end + 1;
    }
    return true;
}

const std::string& CServerForm::Get(const std::string& key) const
{
    auto it = m_Fields.find(key);
    return it == m_Fields.end() ? kEmpty : it->second;
}

bool CServerForm::GetInt(const std::string& key, int64_t* out) const
{
    return ParseInt(Get(key), out);
}

std::string ServerEscape(const std::string& value)
{
    std::vector<char> out(4 * value.size() + 1);
    if (QorEncodeSpecialHTTPChars(value.c_str(), out.data(), (int)out.size()) != 1)
        return std::string();
    return out.data();
}

void CServerReply::Ok(const std::string& items)
{
    m_nStatus = 200;
    m_sBody = WIRE_FIELD_RETVAL "=" WIRE_RETVAL_OK + items;
}

void CServerReply::Error(const char* reason, int status)
{
    m_nStatus = status;
    m_bPlain = false;
    m_sBody = std::string(WIRE_REPLY_ERROR) + reason;
}

void CServerReply::Add(const std::string& key, const std::string& value)
{
    m_sBody += "&" + key + "=" + ServerEscape(value);
}

void CServerReply::Add(const std::string& key, int64_t value)
{
    m_sBody += "&" + key + "=" + std::to_string(value);
}
