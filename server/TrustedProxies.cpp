// Addresses are compared as bytes (4 for IPv4, 16 for IPv6) against each trusted network's prefix.
// The PROXY protocol's v1 line is at most 107 bytes and its v2 header 16 bytes and a length; both
// are read whole before anything else of the link.
#include "TrustedProxies.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Works out which client address a connection or request stands for when proxies sit in between.
// Add parses networks into m_Nets, and Client asks Trusts about one hop at a time, starting from
// the peer. ProxyHeaderRead parses a link's opening bytes by itself and does not consult the list,
// so its caller has to ask Trusts about the peer first. Text addresses go through ParseAddress,
// which folds mapped IPv4 into IPv4 so that both spellings match the same network.
const unsigned char kMapped[12] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff };
const char kV2Signature[12] = { '\r', '\n', '\r', '\n', 0, '\r', '\n', 'Q', 'U', 'I', 'T', '\n' };
const size_t kV1Most = 107;

// Text to bytes: *family AF_INET (4 bytes) or AF_INET6 (16), a mapped IPv4 address as IPv4.
bool ParseAddress(const std::string& text, int* family, unsigned char* bytes)
{
    in_addr a4;
    in6_addr a6;
    if (inet_pton(AF_INET, text.c_str(), &a4) == 1) {
        *family = AF_INET;
        memcpy(bytes, &a4, 4);
        return true;
    }
    if (inet_pton(AF_INET6, text.c_str(), &a6) != 1)
        return false;
    if (!memcmp(a6.s6_addr, kMapped, 12)) {
        *family = AF_INET;
        memcpy(bytes, a6.s6_addr + 12, 4);
    } else {
        *family = AF_INET6;
        memcpy(bytes, a6.s6_addr, 16);
    }
    return true;
}

std::string BytesText(int family, const unsigned char* bytes)
{
    char text[INET6_ADDRSTRLEN] = "";
    inet_ntop(family, bytes, text, sizeof(text));
    return text;
}

std::string Trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// A v1 port: decimal digits without a sign or a leading zero, at most 65535.
bool V1Port(const std::string& text)
{
    if (text.empty() || text.size() > 5 || (text[0] == '0' && text.size() > 1))
        return false;
    long value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9')
            return false;
        value = value * 10 + (ch - '0');
    }
    return value <= 65535;
}

} // namespace

// The list changes only after the whole text has parsed. Without a slash the entry is a single
// host, 32 or 128 bits.
bool CTrustedProxies::Add(const std::string& cidr)
{
    size_t slash = cidr.find('/');
    Net n {};
    if (!ParseAddress(cidr.substr(0, slash), &n.family, n.bytes))
        return false;
    // ParseAddress has already folded a mapped address to AF_INET, so only the colon in the text
    // still tells that its prefix counts from 128 bits.
    bool mapped = n.family == AF_INET && cidr.substr(0, slash).find(':') != std::string::npos;
    int most = n.family == AF_INET && !mapped ? 32 : 128;
    n.bits = n.family == AF_INET ? 32 : 128;
    if (slash != std::string::npos) {
        std::string b = cidr.substr(slash + 1);
        char* end = nullptr;
        long bits = strtol(b.c_str(), &end, 10);
        if (b.empty() || *end || bits < 0 || bits > most)
            return false;
        // A mapped IPv4 network keeps its prefix within the IPv4 part.
        if (mapped)
            bits = bits >= 96 ? bits - 96 : -1;
        if (bits < 0)
            return false;
        n.bits = (int)bits;
    }
    m_Nets.push_back(n);
    return true;
}

bool CTrustedProxies::Contains(int family, const unsigned char* bytes) const
{
    for (const Net& n : m_Nets) {
        if (n.family != family)
            continue;
        int whole = n.bits / 8, rest = n.bits % 8;
        if (memcmp(n.bytes, bytes, whole))
            continue;
        if (rest && ((n.bytes[whole] ^ bytes[whole]) & (0xff << (8 - rest)) & 0xff))
            continue;
        return true;
    }
    return false;
}

bool CTrustedProxies::Trusts(const sockaddr* addr) const
{
    std::string text = ProxyAddressText(addr);
    return !text.empty() && Trusts(text);
}

bool CTrustedProxies::Trusts(const std::string& address) const
{
    int family = 0;
    unsigned char bytes[16];
    return !m_Nets.empty() && ParseAddress(address, &family, bytes) && Contains(family, bytes);
}

std::string CTrustedProxies::Client(const std::string& peer, const std::string& forwarded) const
{
    std::string client = peer;
    size_t end = forwarded.size();
    while (Trusts(client) && end != std::string::npos && end > 0) {
        size_t comma = forwarded.rfind(',', end - 1);
        size_t from = comma == std::string::npos ? 0 : comma + 1;
        std::string named = ProxyAddressText(Trim(forwarded.substr(from, end - from)));
        if (named.empty())
            break;
        client = named;
        end = comma;
    }
    return client;
}

std::string ProxyAddressText(const sockaddr* addr)
{
    if (!addr)
        return std::string();
    if (addr->sa_family == AF_INET)
        return BytesText(AF_INET, (const unsigned char*)&((const sockaddr_in*)addr)->sin_addr);
    if (addr->sa_family != AF_INET6)
        return std::string();
    const unsigned char* a = ((const sockaddr_in6*)addr)->sin6_addr.s6_addr;
    return !memcmp(a, kMapped, 12) ? BytesText(AF_INET, a + 12) : BytesText(AF_INET6, a);
}

std::string ProxyAddressText(const std::string& text)
{
    std::string t = text;
    if (!t.empty() && t[0] == '[') {
        size_t close = t.find(']');
        if (close == std::string::npos || (close + 1 < t.size() && t[close + 1] != ':'))
            return std::string();
        t = t.substr(1, close - 1);
    } else if (std::count(t.begin(), t.end(), ':') == 1)
        t = t.substr(0, t.find(':')); // IPv4 with its port
    int family = 0;
    unsigned char bytes[16];
    return ParseAddress(t, &family, bytes) ? BytesText(family, bytes) : std::string();
}

int ProxyHeaderRead(const char* data, size_t size, std::string* source)
{
    source->clear();
    // v2: the signature, the version and command, the family, the length, then the addresses.
    size_t sig = size < sizeof(kV2Signature) ? size : sizeof(kV2Signature);
    if (size > 0 && !memcmp(data, kV2Signature, sig)) {
        if (size < 16)
            return 0;
        const unsigned char* h = (const unsigned char*)data;
        // The length is big-endian and counts what follows the 16 fixed bytes: 0x00 0x0c is 12, a
        // header of 28 bytes in all.
        size_t length = (size_t)h[14] << 8 | h[15];
        if ((h[12] & 0xf0) != 0x20 || (h[12] & 0x0f) > 1)
            return -1;
        if (size < 16 + length)
            return 0;
        bool local = (h[12] & 0x0f) == 0;
        // 12 bytes hold two IPv4 addresses and two ports, 36 the same for IPv6. Anything beyond
        // them is skipped through the returned size.
        if (!local && h[13] == 0x11 && length >= 12)
            *source = BytesText(AF_INET, h + 16);
        else if (!local && h[13] == 0x21 && length >= 36)
            *source = ProxyAddressText(BytesText(AF_INET6, h + 16));
        return (int)(16 + length);
    }
    // v1: "PROXY TCP4|TCP6|UNKNOWN source destination sport dport\r\n".
    const char kV1[] = "PROXY ";
    size_t head = size < 6 ? size : 6;
    if (memcmp(data, kV1, head))
        return -1;
    // No newline within the first 107 bytes means the line can never become valid; with fewer
    // bytes it may still be arriving.
    const char* nl = (const char*)memchr(data, '\n', size < kV1Most ? size : kV1Most);
    if (!nl)
        return size < kV1Most ? 0 : -1;
    if (nl == data || nl[-1] != '\r')
        return -1;
    // The matched "PROXY " and the '\r' before the newline guarantee this length is not negative.
    std::string line(data + 6, nl - 1 - (data + 6));
    std::vector<std::string> words;
    // Two spaces in a row or a trailing one yield an empty word, which spoils the count of five
    // below.
    for (size_t at = 0; at <= line.size();) {
        size_t sp = line.find(' ', at);
        words.push_back(line.substr(at, sp == std::string::npos ? std::string::npos : sp - at));
        if (sp == std::string::npos)
            break;
        at = sp + 1;
    }
    if (!words.empty() && words[0] == "UNKNOWN")
        return (int)(nl + 1 - data);
    if (words.size() != 5 || (words[0] != "TCP4" && words[0] != "TCP6"))
        return -1;
    // Both addresses of the family the line states, both ports plain decimal within 0..65535.
    bool four = words[0] == "TCP4";
    int family[2] = { 0, 0 };
    unsigned char bytes[2][16];
    for (int i = 0; i < 2; i++) {
        // The family is judged by the colon, because ParseAddress reports a mapped address on a
        // TCP6 line as AF_INET.
        bool colon = words[1 + i].find(':') != std::string::npos;
        if (!ParseAddress(words[1 + i], &family[i], bytes[i]) || colon == four || !V1Port(words[3 + i]))
            return -1;
    }
    *source = BytesText(family[0], bytes[0]);
    return (int)(nl + 1 - data);
}
