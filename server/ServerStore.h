// What keeps the store's tables bounded: the caps and expiries of every table that grows with
// requests (set from the command line; see lexitrope2-server --help), the counts behind the caps, and
// the per-address and per-player allowances of the requests that send mail.
#pragma once
#include <cstdint>
#include <stdio.h>
#include <string>

class CServerDb;
struct CServerReply;

struct ServerLimits {
    int64_t m_nMaxBoards = 1000; // leaderboards; a post to a new board past this is refused
    int64_t m_nMaxBoardRows = 2000000; // rows a board keeps; past this its lowest rows go
    int64_t m_nMaxPlayers = 5000000; // player IDs "generateid" issues
    int64_t m_nMaxNewsletter = 1000000; // newsletter addresses
    int64_t m_nMaxSubmissions = 100000; // players' phrases waiting for review
    int64_t m_nMaxMail = 100000; // recovery mails and tell-a-friend rows waiting for the host's mailer
    int64_t m_nMailDays = 14; // ... and the days they wait before they expire
    int m_nRecoveriesPerDay = 3; // recovery mails per address and per player
    int m_nTellsPerDay = 5; // tell-a-friend sends per sender address and per player
    // Recovery and tell-a-friend requests from one network address (the addresses and installs a
    // request names are its sender's to choose, this one is not).
    int m_nMailPerClient = 20;
    // The boards' rows in the store, in bytes (each row's texts and a fixed cost for its indexes
    // and counts): at the cap the oldest rows of the daily boards go first to make room, and a post
    // that still does not fit is refused.
    int64_t m_nMaxStoreBytes = 8LL << 30;
    // What one network address (an IPv6 one by its /64) may add to the boards in an hour...
    int64_t m_nPostRowsPerHour = 2000;
    int64_t m_nPostBytesPerHour = 8LL << 20;
    // ... and what one player may: its ID, for rows from the install the ID was issued to; else the
    // row's install (a row naming someone else's ID is charged to its own install).
    int64_t m_nPlayerRowsPerHour = 300;
    int64_t m_nPlayerBytesPerHour = 1LL << 20;
    // The rows one network address adds in an hour to each other table that grows with requests
    // (player IDs, newsletter addresses, phrase submissions), so a stranger cannot fill their caps.
    int64_t m_nWritesPerHour = 100;
};

// The limits every service reads; set once before the server starts.
ServerLimits& ServerStoreLimits();
// The command line's store options: "--database postgresql://..." (the store's address goes to
// *where) and one option for each cap. False for a value that is not one.
bool ServerStoreIsOption(const char* option);
bool ServerStoreOption(const char* option, const char* value, std::string* where);
// Their lines of --help, with the defaults.
void ServerStoreHelp(FILE* out);

// The answer to a change the store would not begin: "readonly" (503) from a read-only store, else
// "internal" (500).
void ServerStoreBeginFailed(CServerDb& db, CServerReply* reply);

// Creates the store's own tables (counts and allowances).
bool ServerStoreSchema(CServerDb& db);
// Starts the count of a capped table from its rows, once (at start-up, after its table exists).
bool ServerStoreCounted(CServerDb& db, const char* table);
// Within a transaction: counts n more rows of a capped table; false (and nothing counted) once the
// table would pass its cap, or when the store failed (*failed, when given, tells which).
bool ServerStoreTake(CServerDb& db, const char* table, int64_t cap, int64_t n = 1, bool* failed = nullptr);
// Within a transaction: gives back rows of a capped table that were removed.
bool ServerStoreGive(CServerDb& db, const char* table, int64_t n);
// Within a transaction: one more use of an allowance (for example "recover:" and an address) in the
// current day; false once the day's uses reach perDay. Allowances of past days are removed.
bool ServerStoreAllow(CServerDb& db, const std::string& key, int perDay, bool* failed);
// Within a transaction: rows and bytes more against an hourly allowance (for example "post-client:"
// and an address); false, and nothing charged, once they would pass maxRows or maxBytes in the
// current hour. Allowances of past hours are removed.
bool ServerStoreAllowHourly(CServerDb& db, const std::string& key, int64_t rows, int64_t bytes, int64_t maxRows,
    int64_t maxBytes, bool* failed);
// Within a transaction: rows and bytes more against an hourly allowance, whatever it holds already
// (what a refused request costs its sender).
bool ServerStoreChargeHourly(CServerDb& db, const std::string& key, int64_t rows, int64_t bytes);
// Within a transaction: one more row of a kind ("ids", "newsletter", "submissions") from a client's
// network address, against --writes-per-hour; true for a request with no address (a test's own).
bool ServerStoreAllowWrite(CServerDb& db, const char* kind, const std::string& client, bool* failed);
// A client's network address as the allowances count it: an IPv6 address by its /64 (one host is
// often given a whole /64), an IPv4 one (also mapped into IPv6) whole.
std::string ServerStoreClientKey(const std::string& client);
// Within a transaction: removes the rows of a mail table older than the limits keep them.
bool ServerStoreExpireMail(CServerDb& db, const char* table);
// An address as the allowances know it: in lower case.
std::string ServerStoreFold(const std::string& address);
// A text's stable 64-bit hash, in hex (FNV-1a).
std::string ServerStoreHash(const std::string& text);
