// The phrase service's client: the download of new phrases and word-list edits into a phrase library,
// the parser of its reply, and the submission of a phrase the player wrote. The library itself
// (game/puzzle/PhraseMgr.h) knows nothing of the service.
#pragma once
#include <cstdint>

class CPhraseMgr;
class CQorServerPostTracker;

// The largest span of entry indices one reply may make the parser keep.
#define PHRASE_SERVER_MAX_SPAN 10000

// The phrase service's settings, read from the [servers] keys of the information files
// (Service_LoadHosts(WIRE_HOST_PHRASES), run by the first request when no host is set). The passwords
// have no default: without them nothing is requested.
extern char g_sPhraseServerHost[256];
extern char g_sPhraseGetPassword[256];
extern char g_sPhraseSubmitPassword[256];
// The time (seconds since 1601) of this run's last download that completed; 0 at every start.
extern int64_t g_nLastGetPhrasesTime;

// One download at a time into one library, run on the shared post queue and polled. A library that
// is cleared or loaded again while its download runs never receives that download's phrases: the
// download is dropped, as a cancelled one.
class CPhraseDownload {
public:
    explicit CPhraseDownload(CPhraseMgr* mgr);
    ~CPhraseDownload();
    CPhraseDownload(const CPhraseDownload&) = delete;
    CPhraseDownload& operator=(const CPhraseDownload&) = delete;

    // Starts a download of at most limit phrases (0: the server's own limit); with dontWait false it
    // waits for the end and answers whether it completed.
    bool Start(int limit, bool dontWait);
    // 0 running, 1 done with new phrases, 2 done without, 3 refused by the server, 4 none or failed.
    int GetStatus();
    bool Cancel();
    bool IsPending() const;

private:
    bool DropIfStale();

    CPhraseMgr* m_pMgr;
    int m_bRequestFailed; // no download started, or the last start failed
    unsigned m_nGeneration; // the library's generation when the download started
    CQorServerPostTracker* m_pTracker; // the download in flight, if any
    char* m_pReply; // its reply buffer, WIRE_PHRASE_REPLY_SIZE bytes while it runs
};

extern CPhraseDownload g_PhraseDownload; // the player's phrase database's downloads

// Whether new phrases wait on the server for a library, asked in the background: a download request
// for one phrase after the library's largest server id, whose reply is read for a phrase that is
// not retired and never applied, so the library, its word lists and their versions stay as they were
// until the player chooses to download.
class CPhraseCheck {
public:
    enum State { kNotAsked, kAsking, kWaiting, kNoneWaiting, kUnanswered };
    explicit CPhraseCheck(CPhraseMgr* mgr);
    ~CPhraseCheck();
    CPhraseCheck(const CPhraseCheck&) = delete;
    CPhraseCheck& operator=(const CPhraseCheck&) = delete;

    // Asks once (a second call while asking or after the answer does nothing); false when no
    // request could be queued (no server or password set), which leaves the answer kUnanswered.
    bool Start();
    // The answer so far; collects the reply when it has come.
    State Poll();
    // Drops a question still being asked and forgets any answer (a new run of the check may start).
    void Cancel();

private:
    CPhraseMgr* m_pMgr;
    State m_nState;
    CQorServerPostTracker* m_pTracker;
    char* m_pReply; // WIRE_PHRASE_REPLY_SIZE bytes while asking
};

extern CPhraseCheck g_PhraseCheck; // asks for the player's phrase database

// Whether a download's reply (the text after "retval=ok" and its separator) holds a phrase that is
// not retired: what a download of it would add.
bool PhraseServer_ReplyHoldsNewPhrase(const char* text);

// Applies a download's reply, the text after "retval=ok" and its separator, to a library: new
// phrases, retired ones, the word-list edits and their versions. Sets the library's count of new
// phrases and its largest server id.
void PhraseServer_ApplyReply(CPhraseMgr* mgr, const char* text);
// Queues the player's phrase for the host's review; false when it was not queued. With tracker the
// caller gets the post's tracker to poll (and give back) and learns whether the phrase arrived; the
// tries then end within about half a minute, as the player waits on them.
bool PhraseServer_Submit(const char* phrase, const char* category, const char* creator,
    CQorServerPostTracker** tracker = nullptr);
// A random identity in the form the service keeps submissions by (at most 43 characters).
bool PhraseServer_CreateGUID(char* out);
