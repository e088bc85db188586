// The game's side of the web services: the one reader of the [servers] keys of the information files,
// and the one way a client posts a request, from its row of WebWire.h (path, host key, flags,
// time-out, tries and gap), so no client spells how its request travels.
#pragma once

#include "core/web/WebWire.h"

class CQorServerPost;
class CQorServerPostTracker;

// The hosts and passwords the [servers] keys name. The party and identity host and the leaderboard's
// live beside their clients (g_sPartyServerHost, g_sHighScoreServerBase), the phrase service's too
// (g_sPhraseServerHost and its passwords).
extern char g_sTellFriendServerHost[256];
extern char g_sImageGridServerBase[256];

// Reads the [servers] keys of one service (its WIRE_HOST_ key: the host and any password that goes
// with it), or every key when service is null. A key the files do not have keeps the value the game
// starts with where there is one ("localhost" for the party, leaderboard and image-grid hosts), and
// is emptied where there is none.
void Service_LoadHosts(const char* service = nullptr);
// The value last read for a [servers] key, or null for a key no row names (a post to it is refused).
const char* Service_Host(const char* key);

// Where a request goes when the row alone does not say it: a client with a queue of its own, a host
// it was handed or redirected to, a path it was given, and flags its case adds to the row's.
struct ServiceRoute {
    CQorServerPost* pQueue = nullptr; // null: the shared queue, g_QorServerPost
    const char* sHost = nullptr; // null: the host the row's [servers] key names
    const char* sPath = nullptr; // null: the row's path
    unsigned nFlags = 0; // added to the row's
};

// Hands one request to the queue: the form (or data bytes of length), the reply buffer of replySize
// bytes (or none), and the tracker to poll (or none: the queue lets it go when it ends). False when
// the queue refused it (no host, an empty form, a queue not started).
bool Service_Post(const WireEndpoint& endpoint, const char* form, char* reply, int replySize,
    CQorServerPostTracker** tracker = nullptr, const ServiceRoute& route = ServiceRoute());
bool Service_Post(const WireEndpoint& endpoint, const void* data, unsigned long length, char* reply,
    int replySize, CQorServerPostTracker** tracker = nullptr, const ServiceRoute& route = ServiceRoute());
