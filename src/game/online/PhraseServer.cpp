// The phrase service's exchanges: the download of new phrases and word-list edits, with the parser
// of its reply; the question whether new phrases wait (a download of one phrase, read and never
// applied); and the submission of a phrase the player wrote.
// A reply is outside input: it may name at most a span of 10,000 entry indices, it can never empty
// the forbidden-word list, a phrase id already in the library is never added twice, and a disabled
// entry retires the phrase that carries its id. Every form value is escaped, so no typed text can add
// a field. The passwords are settings with no default and never go to the log.
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdio.h>
#include <string>
#include <strings.h>
#include <vector>

#include "game/online/PhraseServer.h"

#include "core/kit/LittleEndian.h"
#include "core/web/QorHTTPChars.h"
#include "game/online/QorServerPost.h"
#include "game/online/Service.h"
#include "game/kit/ScoreContext.h"
#include "core/web/WebWire.h"
#include "game/puzzle/PhraseMgr.h"
#include "game/kit/GameMgrOptions.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "game/kit/UtilsPrefs.h"
#include "std/QorSystem.h"
#include "core/word/QorWordMgr.h"
#include "core/host/HostSystem.h"
#include "platform/win/Clock.h"

char g_sPhraseServerHost[256] = "";
char g_sPhraseGetPassword[256] = "";
char g_sPhraseSubmitPassword[256] = "";
int64_t g_nLastGetPhrasesTime = 0;
CPhraseDownload g_PhraseDownload(&g_PhraseMgr);
CPhraseCheck g_PhraseCheck(&g_PhraseMgr);

// The library keeps each text in a field of the wire's limit.
static_assert(sizeof(PhraseFileData_struct::sPhrase) == WIRE_PHRASE_TEXT_MAX
        && sizeof(PhraseFileData_struct::sCategory) == WIRE_PHRASE_CATEGORY_MAX
        && sizeof(PhraseFileData_struct::sCredit) == WIRE_PHRASE_CREATOR_MAX,
    "a phrase's texts fit the library's fields");

namespace {

const int kFoldRange = 9999;
const int kRetiredUses = 0x3FFFFFFF;

// One entry of a reply while it is parsed; the texts are kept as they came (escaped).
struct CPhraseInfo {
    std::string sID, sCategory, sPhrase, sCreator;
    bool bDisabled = false;
};

void AddField(std::string* form, const char* key, const char* value)
{
    char* escaped = QorEncodeSpecialHTTPChars(value ? value : "");
    if (!form->empty())
        *form += "&";
    *form += key;
    *form += "=";
    *form += escaped ? escaped : "";
    delete[] escaped;
}

// A whole decimal number of at most 18 digits; false otherwise.
bool ReadNumber(const std::string& text, long long* out)
{
    if (text.empty() || text.size() > 18)
        return false;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size())
        return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        v = v * 10 + (text[i] - '0');
    }
    *out = text[0] == '-' ? -v : v;
    return true;
}

// The list a word-list key names: 'b' forbidden, 'a' extra, 'r' removed words; 0 for other keys.
char ListOf(const char* key, const char* suffix)
{
    static const struct {
        const char* stem;
        char list;
    } lists[] = { { WIRE_WORDLIST_BAD, 'b' }, { WIRE_WORDLIST_ADD, 'a' }, { WIRE_WORDLIST_REMOVE, 'r' } };
    for (auto& l : lists) {
        size_t n = strlen(l.stem);
        if (strncasecmp(key, l.stem, n) == 0 && strcasecmp(key + n, suffix) == 0)
            return l.list;
    }
    return 0;
}

CQorWordMgr* WordList(char list)
{
    return list == 'b' ? &g_BadWords : list == 'a' ? &g_AddWords : &g_RemoveWords;
}

int* ListVersion(char list)
{
    return list == 'b' ? &g_nBadWordListVersion
        : list == 'a'  ? &g_nAddWordListVersion
                       : &g_nRemoveWordListVersion;
}

// Unescapes an entry's text into at most max characters; false when it does not decode.
bool DecodeText(const std::string& raw, char* out, int max)
{
    std::vector<char> buf(raw.size() + 1);
    if (QorDecodeSpecialHTTPChars(raw.c_str(), buf.data(), (int)buf.size()) != 1)
        return false;
    strncpy(out, buf.data(), max);
    out[max] = 0;
    return out[0] != 0;
}


// The form of a download of at most limit phrases (0: the server's own limit) after the library's
// largest server id.
std::string DownloadForm(CPhraseMgr& mgr, int limit)
{
    char number[32];
    std::string form;
    AddField(&form, WIRE_FIELD_ACTION, WIRE_ACTION_PHRASE_GET);
    snprintf(number, sizeof(number), "%d", limit);
    AddField(&form, WIRE_FIELD_LIMIT, number);
    snprintf(number, sizeof(number), "%d", mgr.GetLargestIDReceivedFromServer());
    AddField(&form, WIRE_FIELD_START, number);
    AddField(&form, WIRE_FIELD_PASSWORD, g_sPhraseGetPassword);
    AddField(&form, WIRE_FIELD_INSTALLGUID, g_sAppGuid);
    snprintf(number, sizeof(number), "%lld", (long long)g_nLastGetPhrasesTime);
    AddField(&form, "lastgetphrase", number);
    AddField(&form, "largeids", "true");
    AddField(&form, WIRE_FIELD_GAME, WIRE_GAME);
    AddField(&form, WIRE_FIELD_LANGUAGE, "english");
    snprintf(number, sizeof(number), "%d", g_nBadWordListVersion);
    AddField(&form, WIRE_WORDLIST_BAD WIRE_WORDLIST_LISTVERSION, number);
    snprintf(number, sizeof(number), "%d", g_nAddWordListVersion);
    AddField(&form, WIRE_WORDLIST_ADD WIRE_WORDLIST_LISTVERSION, number);
    snprintf(number, sizeof(number), "%d", g_nRemoveWordListVersion);
    AddField(&form, WIRE_WORDLIST_REMOVE WIRE_WORDLIST_LISTVERSION, number);
    AddField(&form, WIRE_FIELD_VERSION, g_sVersionStringWithTimeStamp);
    return form;
}

// Posts a download of up to limit phrases to the phrase server, its reply into a new buffer of
// WIRE_PHRASE_REPLY_SIZE bytes; false, with nothing left allocated, when there is no server to ask
// or the post could not start.
bool PostDownloadForm(CPhraseMgr& mgr, int limit, char** reply, CQorServerPostTracker** tracker)
{
    if (!g_sPhraseServerHost[0])
        Service_LoadHosts(WIRE_HOST_PHRASES);
    if (!g_sPhraseServerHost[0] || !g_sPhraseGetPassword[0])
        return false;
    std::string form = DownloadForm(mgr, limit);
    *reply = new (std::nothrow) char[WIRE_PHRASE_REPLY_SIZE]();
    if (!*reply)
        return false;
    if (!Service_Post(kWirePhraseGet, form.c_str(), *reply, WIRE_PHRASE_REPLY_SIZE, tracker)) {
        *tracker = nullptr;
        delete[] *reply;
        *reply = nullptr;
        return false;
    }
    return true;
}

} // namespace

CPhraseDownload::CPhraseDownload(CPhraseMgr* mgr)
    : m_pMgr(mgr)
    , m_bRequestFailed(1)
    , m_nGeneration(0)
    , m_pTracker(nullptr)
    , m_pReply(nullptr)
{
}

CPhraseDownload::~CPhraseDownload()
{
    Cancel();
}

bool CPhraseDownload::IsPending() const
{
    return m_pTracker && m_pMgr->GetGeneration() == m_nGeneration;
}

// A download whose library was cleared since it started is cancelled; true when it was.
bool CPhraseDownload::DropIfStale()
{
    if (!m_pTracker || m_pMgr->GetGeneration() == m_nGeneration)
        return false;
    Cancel();
    return true;
}

bool CPhraseDownload::Start(int limit, bool dontWait)
{
    if (limit < 0)
        return false;
    DropIfStale();
    // A download already running keeps running and is still the one the status reports.
    if (m_pTracker)
        return false;
    m_bRequestFailed = 1;
    if (!PostDownloadForm(*m_pMgr, limit, &m_pReply, &m_pTracker))
        return false;
    m_nGeneration = m_pMgr->GetGeneration();
    m_bRequestFailed = 0;
    if (dontWait)
        return true;
    int status;
    while ((status = GetStatus()) == 0)
        Sleep(20);
    return status != 4;
}

int CPhraseDownload::GetStatus()
{
    DropIfStale();
    if (m_bRequestFailed || !m_pTracker)
        return 4;
    int state = g_QorServerPost.GetState(m_pTracker);
    if (state == QORSERVERPOST_STATE_WAITING)
        return 0;
    g_QorServerPost.ReleaseTracker(m_pTracker);
    m_pTracker = nullptr;
    m_bRequestFailed = 1;
    int status = 4;
    if (state == QORSERVERPOST_STATE_COMPLETED) {
        static const char kOk[] = WIRE_FIELD_RETVAL "=" WIRE_RETVAL_OK;
        if (strncasecmp(m_pReply, kOk, sizeof(kOk) - 1) != 0) {
            status = 3;
        } else {
            g_nLastGetPhrasesTime = Qor_GetSystemTime_Seconds();
            PhraseServer_ApplyReply(m_pMgr, strlen(m_pReply) > sizeof(kOk) ? m_pReply + sizeof(kOk) : "");
            status = m_pMgr->GetNumNewPhrases() > 0 ? 1 : 2;
        }
    }
    delete[] m_pReply;
    m_pReply = nullptr;
    return status;
}

bool CPhraseDownload::Cancel()
{
    if (!m_pTracker)
        return false;
    g_QorServerPost.Cancel(m_pTracker);
    g_QorServerPost.ReleaseTracker(m_pTracker);
    m_pTracker = nullptr;
    delete[] m_pReply;
    m_pReply = nullptr;
    m_bRequestFailed = 1;
    return true;
}

CPhraseCheck::CPhraseCheck(CPhraseMgr* mgr)
    : m_pMgr(mgr)
    , m_nState(kNotAsked)
    , m_pTracker(nullptr)
    , m_pReply(nullptr)
{
}

CPhraseCheck::~CPhraseCheck()
{
    Cancel();
}

bool CPhraseCheck::Start()
{
    if (m_nState != kNotAsked)
        return m_nState != kUnanswered;
    m_nState = kUnanswered;
    if (!PostDownloadForm(*m_pMgr, 1, &m_pReply, &m_pTracker))
        return false;
    m_nState = kAsking;
    return true;
}

CPhraseCheck::State CPhraseCheck::Poll()
{
    if (m_nState != kAsking || !m_pTracker)
        return m_nState;
    int state = g_QorServerPost.GetState(m_pTracker);
    if (state == QORSERVERPOST_STATE_WAITING)
        return m_nState;
    g_QorServerPost.ReleaseTracker(m_pTracker);
    m_pTracker = nullptr;
    static const char kOk[] = WIRE_FIELD_RETVAL "=" WIRE_RETVAL_OK;
    if (state != QORSERVERPOST_STATE_COMPLETED || strncasecmp(m_pReply, kOk, sizeof(kOk) - 1) != 0)
        m_nState = kUnanswered;
    else
        m_nState = PhraseServer_ReplyHoldsNewPhrase(strlen(m_pReply) > sizeof(kOk) ? m_pReply + sizeof(kOk) : "")
            ? kWaiting
            : kNoneWaiting;
    delete[] m_pReply;
    m_pReply = nullptr;
    return m_nState;
}

void CPhraseCheck::Cancel()
{
    if (m_pTracker) {
        g_QorServerPost.Cancel(m_pTracker);
        g_QorServerPost.ReleaseTracker(m_pTracker);
        m_pTracker = nullptr;
    }
    delete[] m_pReply;
    m_pReply = nullptr;
    m_nState = kNotAsked;
}

bool PhraseServer_ReplyHoldsNewPhrase(const char* text)
{
    if (!text)
        return false;
    // The entries' indices that carry a phrase, and those that retire one.
    std::vector<long long> phrases, retired;
    for (const char* p = text; *p;) {
        const char* end = strchr(p, '&');
        if (!end)
            end = p + strlen(p);
        std::string item(p, end - p);
        p = *end ? end + 1 : end;
        size_t open = item.find('['), close = item.find(']');
        long long index = 0;
        if (open == std::string::npos || open == 0 || close == std::string::npos || close < open
            || item.size() < close + 2 || item[close + 1] != '='
            || !ReadNumber(item.substr(open + 1, close - open - 1), &index) || index < 1)
            continue;
        std::string key = item.substr(0, open), value = item.substr(close + 2);
        if (!strcasecmp(key.c_str(), WIRE_FIELD_PHRASE) && !value.empty())
            phrases.push_back(index);
        else if (!strcasecmp(key.c_str(), WIRE_FIELD_DISABLED) && !strcasecmp(value.c_str(), "true"))
            retired.push_back(index);
    }
    for (long long index : phrases) {
        bool isRetired = false;
        for (long long r : retired)
            isRetired = isRetired || r == index;
        if (!isRetired)
            return true;
    }
    return false;
}

void PhraseServer_ApplyReply(CPhraseMgr* mgr, const char* text)
{
    if (!mgr)
        return;
    mgr->SetNumNewPhrases(0);
    if (!text)
        return;
    // The items: key[index]=value, split at "&". An item without a whole index is skipped alone.
    struct Item {
        std::string key, value;
        long long index;
    };
    std::vector<Item> items;
    long long lo = 0, hi = 0;
    for (const char* p = text; *p;) {
        const char* end = strchr(p, '&');
        if (!end)
            end = p + strlen(p);
        std::string item(p, end - p);
        p = *end ? end + 1 : end;
        size_t open = item.find('['), close = item.find(']'), eq = item.find('=');
        if (open == std::string::npos || close == std::string::npos || eq == std::string::npos || open == 0
            || close < open || eq != close + 1)
            continue;
        long long index = 0;
        if (!ReadNumber(item.substr(open + 1, close - open - 1), &index) || index < 1)
            continue;
        if (lo == 0 || index < lo)
            lo = index;
        if (index > hi)
            hi = index;
        items.push_back({ item.substr(0, open), item.substr(eq + 1), index });
    }
    if (lo < 1 || hi - lo + 1 > PHRASE_SERVER_MAX_SPAN)
        return;
    std::vector<CPhraseInfo> entries;
    entries.resize((size_t)(hi - lo + 1));

    for (auto& it : items) {
        const char* key = it.key.c_str();
        const std::string& value = it.value;
        CPhraseInfo& e = entries[(size_t)(it.index - lo)];
        char list;
        if (!strcasecmp(key, WIRE_FIELD_PHRASE_ID))
            e.sID = value.substr(0, 63);
        else if (!strcasecmp(key, WIRE_FIELD_CATEGORY))
            e.sCategory = value.substr(0, 255);
        else if (!strcasecmp(key, WIRE_FIELD_PHRASE))
            e.sPhrase = value.substr(0, 255);
        else if (!strcasecmp(key, WIRE_FIELD_CREATOR))
            e.sCreator = value.substr(0, 255);
        else if (!strcasecmp(key, WIRE_FIELD_DISABLED))
            e.bDisabled = e.bDisabled || !strcasecmp(value.c_str(), "true");
        else if ((list = ListOf(key, "add")) != 0) {
            if (!value.empty() && value.size() <= 63)
                WordList(list)->AddWord(value.c_str());
        } else if ((list = ListOf(key, "del")) != 0) {
            if (!value.empty() && value.size() <= 63)
                WordList(list)->RemoveWord(value.c_str());
        } else if ((list = ListOf(key, "reset")) != 0) {
            // The forbidden words are never emptied from outside; the other lists may be reset.
            if (list != 'b' && !strcasecmp(value.c_str(), "true"))
                WordList(list)->RemoveAllWords();
        } else if ((list = ListOf(key, WIRE_WORDLIST_VERSION)) != 0) {
            long long v = 0;
            if (ReadNumber(value, &v) && v > 0 && v <= 0x7FFFFFFF)
                *ListVersion(list) = (int)v;
        }
    }

    for (auto& e : entries) {
        if (e.sID.empty() || e.sCategory.empty() || e.sCreator.empty() || e.sPhrase.empty())
            continue;
        long long n = 0;
        if (!ReadNumber(e.sID, &n) || n < 1)
            continue;
        if (n > mgr->GetLargestIDReceivedFromServer())
            mgr->SetLargestIDReceivedFromServer(n > 0x7FFFFFFF ? 0x7FFFFFFF : (int)n);
        if (n > kFoldRange)
            n = (n - 1) % kFoldRange + 1;
        if (e.bDisabled) {
            if (CPhrase* old = mgr->GetPhraseFromID((DWORD)n))
                old->SetUses(kRetiredUses);
            continue;
        }
        if (mgr->GetPhraseFromID((DWORD)n))
            continue;
        char category[WIRE_PHRASE_CATEGORY_MAX + 1], phrase[WIRE_PHRASE_TEXT_MAX + 1],
            creator[WIRE_PHRASE_CREATOR_MAX + 1];
        if (!DecodeText(e.sCategory, category, WIRE_PHRASE_CATEGORY_MAX)
            || !DecodeText(e.sPhrase, phrase, WIRE_PHRASE_TEXT_MAX)
            || !DecodeText(e.sCreator, creator, WIRE_PHRASE_CREATOR_MAX))
            continue;
        if (mgr->AddPhrase((DWORD)n, category, phrase, creator, 0))
            mgr->SetNumNewPhrases(mgr->GetNumNewPhrases() + 1);
    }
}

bool PhraseServer_Submit(const char* phrase, const char* category, const char* creator,
    CQorServerPostTracker** tracker)
{
    if (tracker)
        *tracker = nullptr;
    if (!phrase || !*phrase || !category || !*category || !creator || !*creator)
        return false;
    if (!g_sPhraseServerHost[0])
        Service_LoadHosts(WIRE_HOST_PHRASES);
    if (!g_sPhraseServerHost[0] || !g_sPhraseSubmitPassword[0])
        return false;
    char guid[48];
    if (!PhraseServer_CreateGUID(guid))
        return false;
    // Texts whose escaped form does not fit the service's fields are not sent cut.
    char escPhrase[WIRE_PHRASE_TEXT_MAX + 1], escCategory[WIRE_PHRASE_CATEGORY_MAX + 1],
        escCreator[WIRE_PHRASE_CREATOR_MAX + 1];
    if (QorEncodeSpecialHTTPChars(phrase, escPhrase, sizeof(escPhrase)) != 1
        || QorEncodeSpecialHTTPChars(category, escCategory, sizeof(escCategory)) != 1
        || QorEncodeSpecialHTTPChars(creator, escCreator, sizeof(escCreator)) != 1)
        return false;
    std::string form = std::string(WIRE_FIELD_ACTION "=" WIRE_ACTION_PHRASE_SUBMIT "&" WIRE_FIELD_PHRASE "=") + escPhrase + "&" WIRE_FIELD_CATEGORY "="
        + escCategory + "&" WIRE_FIELD_CREATOR "=" + escCreator;
    AddField(&form, WIRE_FIELD_SUBMISSION_ID, guid);
    AddField(&form, WIRE_FIELD_PASSWORD, g_sPhraseSubmitPassword);
    AddField(&form, WIRE_FIELD_INSTALLGUID, g_sAppGuid);
    AddField(&form, WIRE_FIELD_GAME, WIRE_GAME);
    AddField(&form, WIRE_FIELD_LANGUAGE, "english");
    if (tracker)
        return Service_Post(kWirePhraseSubmitWatched, form.c_str(), nullptr, 0, tracker);
    return Service_Post(kWirePhraseSubmit, form.c_str(), nullptr, 0);
}

bool PhraseServer_CreateGUID(char* out)
{
    unsigned char b[16];
    if (!out || !host::RandomIdentityBytes(b, sizeof(b)))
        return false;
    unsigned long d1 = GetUInt32(b);
    unsigned d2 = GetUInt16(b + 4), d3 = GetUInt16(b + 6);
    snprintf(out, 43, "%lX-%X-%X-%X-%X-%X-%X-%X-%X-%X-%X", d1, d2, d3, b[8], b[9], b[10], b[11], b[12], b[13],
        b[14], b[15]);
    return true;
}
