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
