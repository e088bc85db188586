// What the party game server and the programs that host it share: its constants, its settings and
// bounds, its counters, the lifetime records it keeps and the changes it makes to them. The server
// itself is CGameServer (GameServer.h); its inside is GameServerImpl (GameServerImpl.h).
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TrustedProxies.h"

namespace lexserver {

// The least time between two words of one seat that the party server counts (GameServerSettings).
const int kPartyMinWordMs = 400;
// The rounds that count toward one player ID's lifetime record (its rounds, medals and score) in any
// span of GameServerSettings::recordSpanMs (an hour), at most kPartyRecordBurst of them one right
// after the other and the rest spread evenly over the span: about as fast as a person plays rounds,
// and far slower than a bot playing true words at the pace limit ends them. The rounds past that are
// played and shown as ever, and recorded nowhere.
const int kPartyRecordedRounds = 120;
const int kPartyRecordBurst = 10;

// The allowance of one ID's recorded rounds, as the loop keeps it and a host's store keeps it for
// every server on it: *spent is the time the allowance is spent until, in 1/(kPartyRecordedRounds -
// kPartyRecordBurst) ms, each recorded round spending one span; a time already past is the whole
// allowance. Whether a round at nowMs is recorded, which spends one.
inline bool PartyAllowanceSpend(int64_t* spent, int64_t nowMs, int64_t spanMs)
{
    const int64_t rate = kPartyRecordedRounds - kPartyRecordBurst;
    const int64_t span = spanMs > 0 ? spanMs : 1;
    const int64_t t = nowMs * rate;
    const int64_t from = *spent < t ? t : *spent;
    if (from - t > (kPartyRecordBurst - 1) * span)
        return false;
    *spent = from + span;
    return true;
}

struct GameServerPhrase {
    int id = 0;
    std::string text;
    std::string category;
    std::string credit;
};

struct GameServerLifeStats;
struct GameServerLifeChange;
class CPartyWords;

// Bounds on what strangers can make the party server hold, each with the server program's option.
// When the links of a port are all taken, a new one takes the place of the oldest link that has not
// yet brought its request (HTTP) or its hello (TCP), from the address that holds the most, so a few
// addresses filling a port with silent links never shut a player out; a seated player's TCP link is
// never among those counted.
struct GameServerLimits {
    // Games at once, every join counted. When they are all taken, a newcomer's network takes the place
    // of a game of the network holding the most, scored in or not, once that network holds more than
    // its share (the games over the networks holding any, the newcomer's counted) and more than the
    // newcomer's would with one more: a game all of whose seats are of that network; a table of
    // players of several networks never gives way. Else the join is refused.
    int maxGames = 2000;
    // Of the network's games, those with a word credited within this go last: longer than a round
    // lasts (five minutes) with its standings.
    int scoredMs = 600000;
    int maxConnections = 1000; // HTTP links, and TCP links before their hello, each
    int maxPerAddress = 256; // ... of those from one client address; past it, its own oldest silent link goes
    int maxSeatsPerAddress = 64; // players seated from one client address, so one client cannot fill every game
    int maxGamesPerAddress = 16; // games that seats from one client address sit in
    int maxPollSeatsPerAddress = 16; // seats from one address held by polls alone (no TCP link)
    // Seats held by polls alone on the whole server. A seat takes a place only at its hello deadline
    // (helloMs after its join) when it has not linked by TCP, so a join that links never competes for
    // one. The last quarter is kept for clients whose network holds none yet; when all are taken the
    // seat takes the place of the seat longest without a word of the network holding the most (the
    // fair share), else it goes.
    // Fair shares of these two whole-server bounds count a client by its address and its networks
    // (IPv4 /24 and /16, IPv6 /64, /56 and /48), looked for from the widest network down: a network
    // gives way when it holds more than the newcomer's would with the new seat or game (a seat of
    // the one holding the most; a game whose seats are all of such networks), as the links of a port
    // make room.
    int maxPollSeats = 1000;
    int helloMs = 5000; // an HTTP link must bring its whole request, a TCP link its hello, within this
    int displayMs = 15000; // standings shown; the next round then starts unless all clicked before
    // A seat's words count at most one per this long: no person drags and submits a word faster.
    int minWordMs = kPartyMinWordMs;
    // What the links' buffers may hold in all (records waiting for the seats, the HTTP links'
    // requests and answers), in MiB: past it the links holding the most go until it is kept.
    int memoryMb = 256;
};

struct GameServerSettings : GameServerLimits {
    std::string bindAddress = "127.0.0.1"; // dotted IPv4; both listeners
    int httpPort = 0; // 0: the kernel picks
    int tcpPort = 0;
    // The host a check answers with; empty: the bind address and the HTTP port.
    std::string advertisedHttpHost;
    // When set, every check is answered with a redirect to this match server.
    std::string redirectHost;
    bool redirectIsDomain = false; // "fullurl=false": a domain for the game's host rotation
    // The scrambler key file the game's check and statistics requests are scrambled with.
    std::string keyFile;
    int roundMs = 300000; // a round ends when a board shows the whole phrase, or after this
    int statsWaitMs = 3000; // the wait for every player's round-end statistics
    int warningMs = 5000; // the "next round soon" warning comes this long before the next round
    int keepAliveMs = 10000; // the keep-alive period the join answer gives
    int silenceMs = 30000; // a player silent this long times out
    int drainMs = 5000; // a player whose backlog stays past a few poll answers' worth this long goes as silent
    int maxLifeRecords = 10000; // lifetime records held for players not seated
    int recordSpanMs = 3600000; // the span an ID's recorded rounds are counted over (kPartyRecordedRounds)
    int lifeExpiryMs = 3600000; // a record not used this long is let go
    std::vector<GameServerPhrase> phrases;
    // The dictionary a word must be in to count (PartyRules.h); without one no word counts.
    std::shared_ptr<const CPartyWords> words;
    // Where the lifetime figures live when a host program keeps them (its database); without
    // loadLife the server keeps them in memory. Both are called on the server's store thread, never
    // on its loop, which goes on serving while they run. loadLife answers 1 with the record, 0 when
    // there is none and -1 when the store failed (the player then plays on, and nothing is written
    // from what could not be read). changeLife makes one join's or one round's changes in one
    // transaction, adding to the stored figures; false when it failed.
    std::function<int(const std::string& qorid, GameServerLifeStats* out)> loadLife;
    std::function<bool(const std::vector<GameServerLifeChange>& changes)> changeLife;
    // Whether a join from the install (the poll's "installguid") may play under the player ID it
    // names: the host's store knows the install each ID was issued to. A join that may not still
    // plays, as a guest whose figures go to no one's lifetime record and who is shown none; the ID's
    // record is neither shown, renamed nor added to. Unset: every join plays under the ID it names.
    // Called on the store thread with the record's read when there is one.
    std::function<bool(const std::string& qorid, const std::string& install)> ownsId;
    // Proxies in front of the ports: a TCP link from one starts with a PROXY protocol header, and the
    // client it names is the link's address for the port's bounds (a link from one without a valid
    // header is closed); an HTTP request from one counts as the client its X-Forwarded-For names.
    CTrustedProxies trustedProxies;
};

// Counters for tests and the load test.
struct GameServerCounters {
    std::atomic<long> recordsIn { 0 };
    std::atomic<long> recordsOut { 0 };
    std::atomic<long> relayed { 0 };
    std::atomic<long> refused { 0 }; // records dropped as malformed or not allowed
    std::atomic<long> linksDropped { 0 };
    std::atomic<long> linksShed { 0 }; // silent links let go to make room for new ones
    std::atomic<long> backlogDropped { 0 }; // messages let go from a player's backlog
    // Links let go for what they held: a seat's backlog past its bound or not draining, or the links
    // holding the most when the whole server's budget was spent.
    std::atomic<long> backlogsDropped { 0 };
    std::atomic<long> rounds { 0 };
};

// A player's lifetime party figures, as the statistics request returns them.
struct GameServerLifeStats {
    std::string name;
    int avatar = 0;
    int roundsPlayed = 0;
    int medals[4] = { 0, 0, 0, 0 }; // best word, most points, phrase letters, most words
    int64_t score = 0;
};

// One change to a player's lifetime record: a join sets the name and face it plays under, a round's
// end adds the round, the medals won and the points to what the store holds.
struct GameServerLifeChange {
    std::string qorid;
    std::string name;
    int avatar = 0;
    bool rename = false; // set the name and face; the figures are added to either way
    int rounds = 0;
    int medals[4] = { 0, 0, 0, 0 };
    int64_t score = 0;
    // A round's change spends one round of the ID's allowance (PartyAllowanceSpend) in a store that
    // several servers share and that outlives each of them: the wall-clock time of the round's end,
    // and the allowance's span (0: not a round). A store whose allowance for the ID is spent keeps
    // nothing of the change.
    int64_t wallMs = 0;
    int64_t allowanceSpanMs = 0;
};

// A player's name as a join gave it, made fit for every store and screen: valid UTF-8 with no
// control characters and no invisible format characters (a byte that starts no character becomes
// '?', a C0 or C1 control character or a line or paragraph separator a blank, a format character
// such as a direction mark, embedding, override or isolate, a zero-width space or joiner or a
// byte-order mark nothing), cut at a whole character within the 31 bytes the records hold. Empty
// when nothing of it would show (only blanks: spaces, separators, fillers), as for a name given empty.
std::string GameServerPlayerName(const char* raw);

// The party server's bounds, as lines for a program's --help: each limit's option and its default.
const char* GameServerLimitsHelp();

// Reads one of the limits' options (as GameServerLimitsHelp names them) with its value into limits.
// 1: taken; 0: not one of them; -1: one of them with a value out of its range.
int GameServerLimitsOption(const char* option, const char* value, GameServerLimits* limits);

} // namespace lexserver
