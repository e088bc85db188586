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

// The one rule for every mail the server writes (ID recoveries, tell-a-friend sends): the kind's
// table, whose expired rows go first, and the allowances a request of the kind is counted by.
struct IdentityMailRule {
    const char* table;
    const char* addressKey; // by the address the mail names ("recover-to:"), unless its owner asks
    const char* installKey; // by the install the request names ("recover-by:")
    int perDay; // of each of those two
    bool countNoInstall; // a request naming no install shares one allowance (else it is not counted so)
};
// Within a transaction: whether one more mail of the kind may go. The network address first (client,
// against the per-client allowance; none for a request without one): a stranger past its own
// allowance uses up no address's. The address's own allowance is its owner's: the install of an ID
// tied to it is charged only its own, so strangers who name the address use up only what they share
// among themselves. A store that fails says so (*failed): it is never taken for an allowance used up.
bool IdentityMayMail(CServerDb& db, const IdentityMailRule& rule, const std::string& client,
    const std::string& address, const std::string& install, bool* failed);
