// The proxies in front of the server whose word on a client's address is taken (--trusted-proxy):
// behind them every per-address limit and allowance counts the client a proxy names, not the proxy.
// A proxy names its client in the X-Forwarded-For header (HTTP) or in a PROXY protocol header, v1 or
// v2, at the start of a TCP link. What any other peer says about addresses is never read.
#pragma once
#include <cstddef>
#include <string>
#include <sys/socket.h>
#include <vector>

class CTrustedProxies {
public:
    // One address or network, "ADDR" or "ADDR/BITS", IPv4 or IPv6; false (and nothing added) for
    // anything else.
    bool Add(const std::string& cidr);
    void Clear() { m_Nets.clear(); }
    bool IsEmpty() const { return m_Nets.empty(); }
    // Whether an address (a socket's, or as text) is one of the proxies'. An IPv4 address mapped into
    // IPv6 is its IPv4 address.
    bool Trusts(const sockaddr* addr) const;
    bool Trusts(const std::string& address) const;
    // The client a request from peer stands for: peer itself unless it is trusted; else the
    // right-most address of forwarded (the X-Forwarded-For values, joined with commas in the order
    // they came) that is not itself trusted, walking left only through trusted proxies. An entry that
    // is not an address stops the walk at the proxy that passed it on.
    std::string Client(const std::string& peer, const std::string& forwarded) const;

private:
    struct Net {
        int family; // AF_INET or AF_INET6
        unsigned char bytes[16];
        int bits;
    };
    bool Contains(int family, const unsigned char* bytes) const;
    std::vector<Net> m_Nets;
};

// An address as text in its plain form ("10.0.0.1", "2001:db8::1"; a mapped IPv4 address as IPv4),
// from a socket's address or from text that may carry brackets and a port ("[2001:db8::1]:443",
// "10.0.0.1:80"); "" when it is not an address.
std::string ProxyAddressText(const sockaddr* addr);
std::string ProxyAddressText(const std::string& text);

// A PROXY protocol header (v1 text or v2 binary) at the start of data: the bytes it takes (>0),
// 0 while it may still be arriving, -1 when data does not start with a valid one. *source is the
// client's address as text, "" for a header that names none (v1 "UNKNOWN", v2 LOCAL or a family
// other than TCP over IPv4 or IPv6).
int ProxyHeaderRead(const char* data, size_t size, std::string* source);
