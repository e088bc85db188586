// Checks the services share on the values a client sends.
#pragma once
#include <string>

// Printable ASCII (32..126) and the printable Latin-1 characters in UTF-8, at most maxLen bytes, and
// not empty.
bool ServerTextOk(const std::string& text, size_t maxLen);
// An e-mail address as the game's own dialogs accept one: more than 5 characters, an at sign and a
// dot, no comma and no blank; at most 127 characters of printable ASCII.
bool ServerEmailOk(const std::string& text);
// Compares two secrets in time that does not depend on where they differ.
bool ServerSecretsEqual(const std::string& given, const std::string& expected);
// A name of a board or similar: 1 to 32 of a-z, A-Z, 0-9 and "_".
bool ServerNameOk(const std::string& text);
// A field the game fills from a short buffer of its own (its install id, 63 characters at most; the
// name of the game), or leaves out: at most SERVER_SHORT_FIELD_MAX bytes. The tables that keep such
// fields are capped by rows, so an unbounded value would let a stranger fill the disk.
enum { SERVER_SHORT_FIELD_MAX = 64 };
bool ServerShortFieldOk(const std::string& text);
// The server clock in seconds since 1970.
long long ServerNow();
