// What other services (the party game server among them) need of the identity service.
#pragma once
#include <string>

// True for an ID of the form this server issues (16 upper-case hex digits with a valid check).
bool IdentityIdWellFormed(const std::string& id);
