// Every service the server offers, registered in one place (ServerServices.cpp). A service is a
// Register function that creates its tables in the database and adds its actions to the table.
#pragma once
// The paths, actions and limits the services share with the game's clients.
#include "core/web/WebWire.h"

class CServerApp;
class CServerDb;

// Makes the services' tables in the app's database db and registers every service with the app.
bool RegisterServerServices(CServerApp* app, CServerDb& db);

// The web services of the game.
bool RegisterPhraseService(CServerApp* app); // phrase downloads and submissions
bool RegisterLeaderboardService(CServerApp* app); // addscores and getscores, daily and all-time boards
bool RegisterIdentityService(CServerApp* app); // player IDs and the statistics request
bool RegisterTellFriendService(CServerApp* app); // the check and send steps, recorded, never mailed
bool RegisterEmailCaptureService(CServerApp* app); // the newsletter sign-up
bool RegisterPartyService(CServerApp* app); // the party match check and the game server beside it
// The party's own tables: each ID's figures of each day, and its allowance of recorded rounds.
bool PartySchema(CServerDb& db);

// Counts every board's rows again for its ranks: for a store whose rows were written without the
// server (a bulk load) or before it kept counts.
bool LeaderboardRebuildRanks(CServerDb& db);

// The first id the phrase service gives a phrase: above every id of the shipped phrase database and
// below 9,999, past which the game folds ids back onto the shipped ones.
#define SERVER_FIRST_PHRASE_ID 5001
