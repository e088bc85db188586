// The web services' wire, named once for both ends: the game's clients build their requests from these
// names and lexitrope2-server registers and reads the same ones. A new endpoint starts as a row of
// kWireEndpoints (its path, action, host key and how it is posted); the server's tests check that it
// answers every row and nothing else, so the two sides cannot drift. The party game server's own HTTP
// actions are the rows of kWirePartyActions, held to the game server the same way.
//
// They are macros so a request's fixed head stays one literal ("action=" WIRE_ACTION_GETSCORES "&...").
// Nothing is included: the header sits below every layer that talks on the wire, and the server
// compiles it too.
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

// The fields every service shares: the request's action and the reply's verdict, and the fields that
// say which game, build and player asks.
#define WIRE_FIELD_ACTION "action"
#define WIRE_FIELD_RETVAL "retval"
#define WIRE_RETVAL_OK "ok"
#define WIRE_REPLY_OK WIRE_FIELD_RETVAL "=" WIRE_RETVAL_OK // the head of every good reply
#define WIRE_RETVAL_ERROR "error"
#define WIRE_FIELD_REASON "reason"
#define WIRE_REPLY_ERROR WIRE_FIELD_RETVAL "=" WIRE_RETVAL_ERROR "&" WIRE_FIELD_REASON "=" // and the reason
#define WIRE_FIELD_GAME "game"
#define WIRE_FIELD_VERSION "version"
#define WIRE_FIELD_REGION "region"
#define WIRE_FIELD_LANGUAGE "language"
#define WIRE_FIELD_NAME "name"
#define WIRE_FIELD_EMAIL "email"
#define WIRE_FIELD_ID "id" // a player's ID; a phrase's number in the phrase service
#define WIRE_TRUE "true"
#define WIRE_FALSE "false"
// The length of a literal reply head, where the game reads what follows it.
#define WIRE_HEAD_LEN(head) (sizeof(head) - 1)
// The error reply without a reason, the party game server's.
#define WIRE_REPLY_FAILED WIRE_FIELD_RETVAL "=" WIRE_RETVAL_ERROR
// A scrambled request or reply: the marker that starts it, and its two forms' heads (letters or
// simple binary), each with the key's number and then the scrambled data.
#define WIRE_ACTION_DECRYPT "decrypt"
#define WIRE_SCRAMBLED WIRE_FIELD_ACTION "=" WIRE_ACTION_DECRYPT "&"
#define WIRE_SCRAMBLED_LETTERS WIRE_SCRAMBLED "type=qorenc1&key=%i&data="
#define WIRE_SCRAMBLED_BINARY WIRE_SCRAMBLED "type=simpbin&key=%i&data="

// The leaderboard: the request's fields, and each row's items (key[row]=value). The server keeps a
// row's items as they come, without the private ones (the ranks are its own, the player's ID, install
// and addresses the player's), and answers each posted row's rank.
#define WIRE_FIELD_BOARD "board"
#define WIRE_FIELD_END "end" // with WIRE_FIELD_START: the places asked for, 1 = best
#define WIRE_FIELD_PARTNERID "partnerid"
#define WIRE_FIELD_CHANNELID "channelid"
#define WIRE_ROW_SCORE "score"
#define WIRE_ROW_GAMEGUID "gameguid"
#define WIRE_ROW_RANK "rank"
#define WIRE_ROW_DAILYRANK "dailyrank"
#define WIRE_ROW_QORID "qorid"
#define WIRE_ROW_BESTWORD "bestword"
#define WIRE_ROW_ROUND "round"
#define WIRE_ROW_AVGWORDLENGTH "avgwordlength"
#define WIRE_ROW_RATINGS "ratings"
#define WIRE_ROW_PROGSTART "progstart"
#define WIRE_ROW_GAMESTART "gamestart"
#define WIRE_ROW_GAMEEND "gameend"
#define WIRE_ROW_NUMRUNS "numruns"
#define WIRE_ROW_NUMSCORESUBMITS "numscoresubmits"
#define WIRE_ROW_POSTSDAILY "successfulpostsdaily"
#define WIRE_ROW_POSTSALLTIME "successfulpostsalltime"
// The party boards' rows: a player's figures for the session or the week, and all time.
#define WIRE_ROW_ROUNDSPLAYED "roundsplayed"
#define WIRE_ROW_MOSTPOINTS "mostpoints"
#define WIRE_ROW_PHRASELETTERS "phraseletters"
#define WIRE_ROW_MOSTWORDS "mostwords"
#define WIRE_ROW_BESTWORDMEDALS "bestwordmedals"
#define WIRE_ROW_SCOREALLTIME "scorealltime"
#define WIRE_ROW_ROUNDSPLAYEDALLTIME "roundsplayedalltime"
#define WIRE_ROW_MOSTPOINTSALLTIME "mostpointsalltime"
#define WIRE_ROW_PHRASELETTERSALLTIME "phraselettersalltime"
#define WIRE_ROW_MOSTWORDSALLTIME "mostwordsalltime"
#define WIRE_ROW_BESTWORDMEDALSALLTIME "bestwordmedalsalltime"
#define WIRE_ROW_SESSIONID "sessionid"

// The multigame service's identity and statistics replies: "data" carries a new ID or the stats
// record, "sendok" and "valid" the answers of a recovery and a check.
#define WIRE_FIELD_DATA "data"
#define WIRE_FIELD_SENDOK "sendok"
#define WIRE_FIELD_VALID "valid"

// The party match check: the request's fields, and the three answers, each a head the game reads
// what follows: the game server's address, another match server to ask (with whether that host is a
// whole URL), or a message for the player.
#define WIRE_FIELD_NAMED "named"
#define WIRE_FIELD_ONLYONEOREMPTY "onlyoneorempty"
#define WIRE_FIELD_REDIRECTS "redirects"
#define WIRE_FIELD_QORID WIRE_ROW_QORID
#define WIRE_FIELD_ADDRESS "address"
#define WIRE_FIELD_REDIRECT "redirect"
#define WIRE_FIELD_FULLURL "fullurl"
#define WIRE_FIELD_ERROR "error"
#define WIRE_FIELD_MESSAGE "message"
#define WIRE_REPLY_PARTY_ADDRESS WIRE_REPLY_OK "&" WIRE_FIELD_ADDRESS "="
#define WIRE_REPLY_PARTY_REDIRECT WIRE_REPLY_OK "&" WIRE_FIELD_REDIRECT "="
#define WIRE_REPLY_PARTY_ERROR WIRE_REPLY_OK "&" WIRE_FIELD_ERROR "=" WIRE_TRUE "&" WIRE_FIELD_MESSAGE "="
// The party game server's poll: the seat's game, player and token and the records after "data=";
// the reply carries the records waiting for the seat after its own "data=".
#define WIRE_ACTION_PARTY_POLL "message"
#define WIRE_FIELD_PLAYER "player"
#define WIRE_FIELD_TOKEN "token"
#define WIRE_FIELD_GAMEINSTNAME "gameinstname"
#define WIRE_REPLY_DATA WIRE_REPLY_OK "&" WIRE_FIELD_DATA "="

// Tell a friend: the sender's address and up to WIRE_TELLFRIEND_FRIENDS friends' (stem + 1..4); the
// check step answers "check" and the host that takes the send step, the send step the mails recorded.
#define WIRE_FIELD_FROMEMAIL "fromemail"
#define WIRE_FIELD_TOEMAIL "toemail"
#define WIRE_FIELD_CHECK "check"
#define WIRE_FIELD_MAILSRV "mailsrv"
#define WIRE_FIELD_SENTMAIL "sentmail"
// The fields both ends of the phrase service name: the request's, and the reply's entries
// (key[index]=value) and word-list edits (stem + "add"/"del"/"reset"/"version", with the request
// carrying stem + "listversion").
#define WIRE_FIELD_PASSWORD "password"
#define WIRE_FIELD_INSTALLGUID "installguid"
#define WIRE_FIELD_START "start"
#define WIRE_FIELD_LIMIT "limit"
#define WIRE_FIELD_SUBMISSION_ID "_guid"
#define WIRE_FIELD_PHRASE_ID WIRE_FIELD_ID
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
// The leaderboard: rows in one post, items in one row, rows in one page, bytes in one item's value, a
// row's name.
#define WIRE_SCORES_ROWS_PER_POST 50
#define WIRE_SCORES_ITEMS_PER_ROW 40
#define WIRE_SCORES_ROWS_PER_GET 100
#define WIRE_SCORES_VALUE_MAX 255
#define WIRE_SCORES_NAME_MAX 31
// A player's name tied to an ID, an e-mail address, a tell-a-friend sender's name, and the friends one
// send names.
#define WIRE_PLAYER_NAME_MAX 31
#define WIRE_EMAIL_MAX 127
#define WIRE_TELLFRIEND_NAME_MAX 98
#define WIRE_TELLFRIEND_FRIENDS 4

// How a request travels, the post queue's flags (the same bits).
#define WIRE_POST_FIXED_URL 0x1u // the host is the host of every try, not a suffix a URL manager fills
#define WIRE_POST_RAW_DATA 0x2u // the form goes out as it is, not scrambled
#define WIRE_POST_PLAIN_REPLY 0x4u // a reply is never unscrambled
#define WIRE_POST_ACCEPT_ANY 0x8u // with WIRE_POST_PLAIN_REPLY: every reply is accepted
#define WIRE_POST_SIMPLE_BINARY 0x10u // scrambling in the simple-binary form
// The row's own: its path is posted without the leading "/" (the post puts one between host and path
// unless the host ends in one), as the identity, party and tell-a-friend clients always have.
#define WIRE_POST_RELATIVE_PATH 0x100u

// The [servers] keys of the information files that name the services' hosts.
#define WIRE_HOST_PHRASES "phrases"
#define WIRE_HOST_HIGHSCORE "highscore"
#define WIRE_HOST_MULTIGAME "multigame"
#define WIRE_HOST_TELLFRIEND "tellfriend"
#define WIRE_HOST_IMAGEGRID "imagegrid"

// One request the game posts: where it goes and how the queue carries it. sHostKey is the [servers]
// key naming its host, or null where the client is handed its host (the newsletter's comes from the
// edition's build keys, a tell-a-friend send's from the check's reply). The time-out is the whole
// request's; the tries start one gap apart.
struct WireEndpoint {
    const char* sPath;
    const char* sAction;
    const char* sHostKey;
    unsigned nFlags;
    int nTimeoutSeconds;
    int nTries;
    int nTryGapSeconds;
};

constexpr WireEndpoint kWirePhraseGet = { WIRE_PATH_PHRASES, WIRE_ACTION_PHRASE_GET, WIRE_HOST_PHRASES, 0, 60, 3, 10 };
// A phrase handed to the queue and left there, and one the create screen waits on.
constexpr WireEndpoint kWirePhraseSubmit
    = { WIRE_PATH_PHRASES, WIRE_ACTION_PHRASE_SUBMIT, WIRE_HOST_PHRASES, 0, 180, 3, 60 };
constexpr WireEndpoint kWirePhraseSubmitWatched
    = { WIRE_PATH_PHRASES, WIRE_ACTION_PHRASE_SUBMIT, WIRE_HOST_PHRASES, 0, 20, 2, 5 };
// The leaderboard client adds the raw or simple-binary flags its board asks for.
constexpr WireEndpoint kWireAddScores
    = { WIRE_PATH_LEADERBOARD, WIRE_ACTION_ADDSCORES, WIRE_HOST_HIGHSCORE, 0, 90, 3, 10 };
constexpr WireEndpoint kWireGetScores
    = { WIRE_PATH_LEADERBOARD, WIRE_ACTION_GETSCORES, WIRE_HOST_HIGHSCORE, 0, 90, 3, 10 };
constexpr WireEndpoint kWireGenerateID
    = { WIRE_PATH_MULTIGAME, WIRE_ACTION_GENERATEID, WIRE_HOST_MULTIGAME, WIRE_POST_RELATIVE_PATH, 180, 3, 10 };
constexpr WireEndpoint kWireAssociateEmail
    = { WIRE_PATH_MULTIGAME, WIRE_ACTION_ASSOCIATEEMAIL, WIRE_HOST_MULTIGAME, WIRE_POST_RELATIVE_PATH, 180, 3, 10 };
constexpr WireEndpoint kWireRecoverByEmail
    = { WIRE_PATH_MULTIGAME, WIRE_ACTION_RECOVERBYEMAIL, WIRE_HOST_MULTIGAME, WIRE_POST_RELATIVE_PATH, 180, 3, 10 };
constexpr WireEndpoint kWireValidateCRC
    = { WIRE_PATH_MULTIGAME, WIRE_ACTION_VALIDATECRC, WIRE_HOST_MULTIGAME, WIRE_POST_RELATIVE_PATH, 180, 3, 10 };
constexpr WireEndpoint kWireGetStats = { WIRE_PATH_MULTIGAME, WIRE_ACTION_GETSTATS, WIRE_HOST_MULTIGAME, WIRE_POST_RELATIVE_PATH, 180, 3, 10 };
// A redirect to a whole URL adds WIRE_POST_FIXED_URL.
constexpr WireEndpoint kWirePartyCheck
    = { WIRE_PATH_MULTIGAME, WIRE_ACTION_PARTY_CHECK, WIRE_HOST_MULTIGAME, WIRE_POST_RELATIVE_PATH, 60, 3, 5 };
constexpr WireEndpoint kWireTellFriendCheck
    = { WIRE_PATH_TELLFRIEND, WIRE_ACTION_TELLFRIEND_CHECK, WIRE_HOST_TELLFRIEND, WIRE_POST_RELATIVE_PATH, 60, 3, 5 };
// The send goes once, plainly, straight to the host the check named.
constexpr WireEndpoint kWireTellFriend = { WIRE_PATH_TELLFRIEND, WIRE_ACTION_TELLFRIEND, nullptr,
    WIRE_POST_RELATIVE_PATH | WIRE_POST_FIXED_URL | WIRE_POST_RAW_DATA | WIRE_POST_PLAIN_REPLY | WIRE_POST_ACCEPT_ANY, 60, 1, 60 };
// The newsletter sign-up: by default sent once, plainly, and any answer taken; an edition that asks
// for the redundant post sends it scrambled and tries three times.
constexpr WireEndpoint kWireAddEmail = { WIRE_PATH_EMAIL, WIRE_ACTION_ADDEMAIL, nullptr,
    WIRE_POST_FIXED_URL | WIRE_POST_RAW_DATA | WIRE_POST_PLAIN_REPLY | WIRE_POST_ACCEPT_ANY, 60, 1, 60 };
constexpr WireEndpoint kWireAddEmailRedundant = { WIRE_PATH_EMAIL, WIRE_ACTION_ADDEMAIL, nullptr, 0, 180, 3, 60 };

// Every request the game posts; the server answers every (path, action) here and no other.
constexpr WireEndpoint kWireEndpoints[] = {
    kWirePhraseGet,
    kWirePhraseSubmit,
    kWirePhraseSubmitWatched,
    kWireAddScores,
    kWireGetScores,
    kWireGenerateID,
    kWireAssociateEmail,
    kWireRecoverByEmail,
    kWireValidateCRC,
    kWireGetStats,
    kWirePartyCheck,
    kWireTellFriendCheck,
    kWireTellFriend,
    kWireAddEmail,
    kWireAddEmailRedundant,
};

// The party game server's HTTP actions, on WIRE_PATH_MULTIGAME of its own port: the check that names
// it, a player's statistics, and the seats' polls. Its tests check it answers these and no other.
constexpr const char* kWirePartyActions[] = {
    WIRE_ACTION_PARTY_CHECK,
    WIRE_ACTION_GETSTATS,
    WIRE_ACTION_PARTY_POLL,
};
