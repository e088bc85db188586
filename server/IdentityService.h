// What other services (the party game server among them) need of the identity service.
#pragma once
#include <string>

class CServerDb;

// True for an ID of the form this server issues (16 upper-case hex digits with a valid check).
bool IdentityIdWellFormed(const std::string& id);

// Whether install proves its holder's claim: it is the install the ID was issued to, or (for an
// e-mail address) the install of an ID tied to that address. An ID issued without an install, and an
// empty install, prove nothing. *failed tells a store that failed from a claim that is not proven.
bool IdentityHoldsId(CServerDb& db, const std::string& id, const std::string& install, bool* failed);
bool IdentityHoldsEmail(CServerDb& db, const std::string& email, const std::string& install, bool* failed);
