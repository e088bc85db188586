// The checks every service makes on what a client sends (text, e-mail, names, short fields, the
// shared secrets) and the server's clock; see the header.
#include "ServerChecks.h"

#include <time.h>

#include "core/web/WebWire.h"

bool ServerTextOk(const std::string& text, size_t maxLen)
{
    if (text.empty() || text.size() > maxLen)
        return false;
    // Printable ASCII, or a printable Latin-1 character (U+00A0 to U+00FF) as the two bytes of UTF-8
    // the game writes it in: the names and credits players type hold accented letters.
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = (unsigned char)text[i];
        if (c >= 32 && c <= 126)
            continue;
        unsigned char next = i + 1 < text.size() ? (unsigned char)text[i + 1] : 0;
        if ((c == 0xC2 && next >= 0xA0 && next <= 0xBF) || (c == 0xC3 && next >= 0x80 && next <= 0xBF)) {
            ++i;
            continue;
        }
        return false;
    }
    return true;
}

bool ServerEmailOk(const std::string& text)
{
    if (!ServerTextOk(text, WIRE_EMAIL_MAX) || text.size() <= 5)
        return false;
    for (unsigned char c : text)
        if (c > 126)
            return false;
    return text.find('@') != std::string::npos && text.find('.') != std::string::npos
        && text.find(',') == std::string::npos && text.find(' ') == std::string::npos;
}

bool ServerSecretsEqual(const std::string& given, const std::string& expected)
{
    if (expected.empty())
        return false;
    unsigned diff = given.size() != expected.size();
    for (size_t i = 0; i < given.size(); ++i)
        diff |= (unsigned char)given[i] ^ (unsigned char)expected[i % expected.size()];
    return diff == 0;
}

bool ServerNameOk(const std::string& text)
{
    if (text.empty() || text.size() > 32)
        return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

bool ServerShortFieldOk(const std::string& text)
{
    return text.size() <= SERVER_SHORT_FIELD_MAX;
}

long long ServerNow()
{
    return (long long)time(nullptr);
}
