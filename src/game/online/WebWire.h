// The web services' wire, named once for both ends: the game's clients build their requests from these
// names and lexitrope2-server registers and reads the same ones. A new endpoint starts as a row of
// kWireEndpoints (and its path or action here); the server's tests check that it answers every row
// and nothing else, so the two sides cannot drift.
//
// They are macros so a request's fixed head stays one literal ("action=" WIRE_ACTION_GETSCORES "&...").
#pragma once

// The service paths, as the server matches them. A client that posts a path without its leading "/"
// (the HTTP post adds the "/" between host and path) uses WIRE_RELATIVE(path).
#define WIRE_PATH_PHRASES "/QorLX2PhraseServlet/QorLX2PhraseServlet"
#define WIRE_PATH_LEADERBOARD "/QorLeaderBoard1Servlet/QorLeaderBoard1Servlet"
#define WIRE_PATH_MULTIGAME "/QorLX2MultiGameServer/QorLX2MultiGameServer"
#define WIRE_PATH_TELLFRIEND "/QorTellAFriendServer/QorTellAFriendServer"
#define WIRE_PATH_EMAIL "/QorEmailCaptureServer/QorEmailCaptureServer"
#define WIRE_RELATIVE(path) ((path) + 1)

// The actions, the value of every request's "action" field.
#define WIRE_ACTION_PHRASE_GET "get" // phrases
#define WIRE_ACTION_PHRASE_SUBMIT "submit"
#define WIRE_ACTION_ADDSCORES "addscores" // leaderboard
#define WIRE_ACTION_GETSCORES "getscores"
#define WIRE_ACTION_GENERATEID "generateid" // multigame: identities and statistics
#define WIRE_ACTION_ASSOCIATEEMAIL "associateemail"
#define WIRE_ACTION_RECOVERBYEMAIL "recoverbyemail"
#define WIRE_ACTION_VALIDATECRC "validatecrc"
#define WIRE_ACTION_GETSTATS "getstats"
#define WIRE_ACTION_PARTY_CHECK "check" // multigame: the party match check
#define WIRE_ACTION_TELLFRIEND_CHECK "check" // tell a friend
#define WIRE_ACTION_TELLFRIEND "tellfriend"
#define WIRE_ACTION_ADDEMAIL "addemail" // newsletter sign-up

// The fields every service shares: the request's action and the reply's verdict.
#define WIRE_FIELD_ACTION "action"
#define WIRE_FIELD_RETVAL "retval"
#define WIRE_RETVAL_OK "ok"
// The fields both ends of the phrase service name: the request's, and the reply's entries
// (key[index]=value) and word-list edits (stem + "add"/"del"/"reset"/"version", with the request
// carrying stem + "listversion").
#define WIRE_FIELD_PASSWORD "password"
#define WIRE_FIELD_INSTALLGUID "installguid"
#define WIRE_FIELD_START "start"
#define WIRE_FIELD_LIMIT "limit"
#define WIRE_FIELD_SUBMISSION_ID "_guid"
#define WIRE_FIELD_PHRASE_ID "id"
#define WIRE_FIELD_PHRASE "phrase"
#define WIRE_FIELD_CATEGORY "category"
#define WIRE_FIELD_CREATOR "creator"
#define WIRE_FIELD_DISABLED "disabled"
#define WIRE_WORDLIST_BAD "badword"
#define WIRE_WORDLIST_ADD "addword"
#define WIRE_WORDLIST_REMOVE "removeword"
#define WIRE_WORDLIST_VERSION "version"
#define WIRE_WORDLIST_LISTVERSION "listversion"

// The game's name on the leaderboard and the tell-a-friend service.
#define WIRE_GAME "lx2"

// The limits both ends keep. The phrase download's reply buffer on the game's side; the server keeps
// its replies well inside it. A phrase's texts: at most these many bytes each.
#define WIRE_PHRASE_REPLY_SIZE 102400
#define WIRE_PHRASE_TEXT_MAX 60
#define WIRE_PHRASE_CATEGORY_MAX 40
#define WIRE_PHRASE_CREATOR_MAX 50

// Every (path, action) the server answers.
struct WireEndpoint {
    const char* sPath;
    const char* sAction;
};
constexpr WireEndpoint kWireEndpoints[] = {
    { WIRE_PATH_PHRASES, WIRE_ACTION_PHRASE_GET },
    { WIRE_PATH_PHRASES, WIRE_ACTION_PHRASE_SUBMIT },
    { WIRE_PATH_LEADERBOARD, WIRE_ACTION_ADDSCORES },
    { WIRE_PATH_LEADERBOARD, WIRE_ACTION_GETSCORES },
    { WIRE_PATH_MULTIGAME, WIRE_ACTION_GENERATEID },
    { WIRE_PATH_MULTIGAME, WIRE_ACTION_ASSOCIATEEMAIL },
    { WIRE_PATH_MULTIGAME, WIRE_ACTION_RECOVERBYEMAIL },
    { WIRE_PATH_MULTIGAME, WIRE_ACTION_VALIDATECRC },
    { WIRE_PATH_MULTIGAME, WIRE_ACTION_GETSTATS },
    { WIRE_PATH_MULTIGAME, WIRE_ACTION_PARTY_CHECK },
    { WIRE_PATH_TELLFRIEND, WIRE_ACTION_TELLFRIEND_CHECK },
    { WIRE_PATH_TELLFRIEND, WIRE_ACTION_TELLFRIEND },
    { WIRE_PATH_EMAIL, WIRE_ACTION_ADDEMAIL },
};
