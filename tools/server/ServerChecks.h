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
// The server clock in seconds since 1970.
long long ServerNow();
