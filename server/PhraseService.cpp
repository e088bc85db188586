// The phrase service: downloads of the phrases added since the client's largest id (and the ids it
// must retire) together with the edits to the three word lists made since the versions the client
// holds, and the players' own phrases, kept for the host to review, never served unreviewed.
// Server ids start above the range the shipped database uses (SERVER_FIRST_PHRASE_ID), so a
// downloaded phrase never takes the id of a shipped one, which the game would refuse as a duplicate. A list's version is the number of its latest edit, so a client that sends its
// versions back gets each edit once and in order.
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "ServerApp.h"
#include "core/puzzle/Phrase.h"
#include "ServerChecks.h"
#include "ServerServices.h"
#include "ServerStore.h"

namespace {

const int64_t kFirstServerId = SERVER_FIRST_PHRASE_ID;
const size_t kMaxReplyText = 90000; // well inside the game's reply buffer, WIRE_PHRASE_REPLY_SIZE
static_assert(kMaxReplyText < WIRE_PHRASE_REPLY_SIZE, "a reply fits the game's buffer");
const int kMaxRetiredPerGet = 100;
// The word-list edits of one reply stop here, leaving the rest of the reply to the phrases; a client
// that is further behind gets the remaining edits with its next download.
const size_t kMaxEditText = 30000;

// The lists as the host's edit file and the database name them, and as the reply's keys do.
const struct {
    const char* name;
    const char* stem;
} kWordLists[] = { { "bad", WIRE_WORDLIST_BAD }, { "add", WIRE_WORDLIST_ADD }, { "remove", WIRE_WORDLIST_REMOVE } };

// A word of a list: 1 to 63 letters, kept in capitals as the game keeps its lists.
bool FixWord(const std::string& in, std::string* out)
{
    if (in.empty() || in.size() > 63)
        return false;
    out->clear();
    for (char c : in) {
        if ((unsigned char)c > 127 || !isalpha((unsigned char)c))
            return false;
        *out += (char)toupper((unsigned char)c);
    }
    return true;
}

// The host's edit file: "LIST OP WORD" lines, LIST one of bad, add, remove and OP add or del. For each
// word the file's last line is what the host wants; an edit goes into the database only where the
// word's latest stored edit says otherwise, so starting again with the same file adds nothing.
bool ImportWordEdits(CServerDb& db, const std::string& path)
{
    FILE* f = fopen(path.c_str(), "r");
    if (!f) {
        fprintf(stderr, "lexitrope2-server: cannot read the word-list edit file %s\n", path.c_str());
        return false;
    }
    std::map<std::pair<std::string, std::string>, std::string> wanted;
    std::vector<std::pair<std::string, std::string>> order;
    char line[256];
    int lineNo = 0;
    while (fgets(line, sizeof(line), f)) {
        ++lineNo;
        line[strcspn(line, "\r\n")] = 0;
        char list[16], op[16], word[80], extra[2];
        int n = sscanf(line, "%15s %15s %79s %1s", list, op, word, extra);
        if (n <= 0 || list[0] == '#')
            continue;
        std::string fixed;
        bool listOk = false;
        for (auto& l : kWordLists)
            listOk = listOk || !strcmp(list, l.name);
        if (n != 3 || !listOk || (strcmp(op, "add") && strcmp(op, "del")) || !FixWord(word, &fixed)) {
            fprintf(stderr, "lexitrope2-server: %s:%d: not LIST OP WORD (bad|add|remove, add|del, letters)\n",
                path.c_str(), lineNo);
            continue;
        }
        auto key = std::make_pair(std::string(list), fixed);
        if (!wanted.count(key))
            order.push_back(key);
        wanted[key] = op;
    }
    fclose(f);
    if (!db.Begin())
        return false;
    int added = 0;
    bool ok = true;
    for (auto& key : order) {
        CServerStmt last(db, "SELECT op FROM word_edits WHERE list = ? AND word = ? ORDER BY id DESC LIMIT 1");
        last.Bind(1, key.first).Bind(2, key.second);
        std::string stored = last.Step() ? last.Text(0) : "";
        if (last.Failed()) {
            ok = false;
            break;
        }
        if (stored == wanted[key])
            continue;
        CServerStmt ins(db, "INSERT INTO word_edits (list, op, word) VALUES (?, ?, ?)");
        ins.Bind(1, key.first).Bind(2, wanted[key]).Bind(3, key.second);
        if (!(ok = ins.Run()))
            break;
        ++added;
    }
    if (!ok) {
        db.Rollback();
        return false;
    }
    if (!db.Commit())
        return false;
    printf("lexitrope2-server: %d new word-list edits from %s\n", added, path.c_str());
    return true;
}

// The edits of each list made after the version the client sent, oldest first, then the list's new
// version. Every item carries the index 1, which every reply's span of indices holds.
bool AddWordEdits(CServerDb& db, const int64_t* versions, std::string* items)
{
    for (int l = 0; l < (int)std::size(kWordLists); ++l) {
        CServerStmt s(db, "SELECT id, op, word FROM word_edits WHERE list = ? AND id > ? ORDER BY id");
        s.Bind(1, std::string(kWordLists[l].name)).Bind(2, versions[l]);
        int64_t last = 0;
        while (items->size() < kMaxEditText && s.Step()) {
            *items += std::string("&") + kWordLists[l].stem + s.Text(1) + "[1]=" + s.Text(2);
            last = s.Int(0);
        }
        if (s.Failed())
            return false;
        if (last)
            *items += std::string("&") + kWordLists[l].stem + WIRE_WORDLIST_VERSION "[1]=" + std::to_string(last);
    }
    return true;
}

bool ImportPhrases(CServerDb& db, const std::string& path)
{
    FILE* f = fopen(path.c_str(), "r");
    if (!f) {
        fprintf(stderr, "lexitrope2-server: cannot read the phrase file %s\n", path.c_str());
        return false;
    }
    if (!db.Begin()) {
        fclose(f);
        return false;
    }
    char line[1024];
    int added = 0, lineNo = 0;
    bool ok = true;
    while (ok && fgets(line, sizeof(line), f)) {
        ++lineNo;
        line[strcspn(line, "\r\n")] = 0;
        if (!line[0] || line[0] == '#' || !strncmp(line, "category ", 9))
            continue;
        char* bar1 = strchr(line, '|');
        char* bar2 = bar1 ? strchr(bar1 + 1, '|') : nullptr;
        if (!bar1) {
            fprintf(stderr, "lexitrope2-server: %s:%d: not CATEGORY|phrase|credit\n", path.c_str(), lineNo);
            continue;
        }
        *bar1 = 0;
        if (bar2)
            *bar2 = 0;
        std::string category = line, phrase = bar1 + 1, credit = bar2 ? bar2 + 1 : "";
        if (credit.empty())
            credit = "Lexitrope";
        if (!ServerTextOk(category, WIRE_PHRASE_CATEGORY_MAX) || !ServerTextOk(phrase, WIRE_PHRASE_TEXT_MAX)
            || !ServerTextOk(credit, WIRE_PHRASE_CREATOR_MAX)) {
            fprintf(stderr, "lexitrope2-server: %s:%d: a text is empty, too long or not plain ASCII\n",
                path.c_str(), lineNo);
            continue;
        }
        if (!VP_VerifyPhrase(phrase.c_str()) || phrase.size() > PHRASE_MAX_PHRASE) {
            fprintf(stderr,
                "lexitrope2-server: %s:%d: the phrase does not fit the board (three lines of 20, no word "
                "longer than a line)\n",
                path.c_str(), lineNo);
            continue;
        }
        CServerStmt next(db, "SELECT COALESCE(MAX(id), 0) + 1 FROM phrases");
        int64_t id = next.Step() ? next.Int(0) : kFirstServerId;
        if (id < kFirstServerId)
            id = kFirstServerId;
        CServerStmt ins(db, "INSERT INTO phrases (id, category, phrase, creator) VALUES (?, ?, ?, ?) "
                            "ON CONFLICT DO NOTHING");
        ins.Bind(1, id).Bind(2, category).Bind(3, phrase).Bind(4, credit);
        ok = ins.Run();
        added += ins.Changes();
    }
    fclose(f);
    if (!ok) {
        db.Rollback();
        return false;
    }
    if (!db.Commit())
        return false;
    printf("lexitrope2-server: %d new phrases from %s\n", added, path.c_str());
    return true;
}

void AddEntry(std::string* items, int index, int64_t id, const std::string& category, const std::string& phrase,
    const std::string& creator, bool disabled)
{
    std::string i = "[" + std::to_string(index) + "]=";
    *items += "&" WIRE_FIELD_PHRASE_ID + i + std::to_string(id) + "&" WIRE_FIELD_CATEGORY + i
        + ServerEscape(category) + "&" WIRE_FIELD_PHRASE + i + ServerEscape(phrase) + "&" WIRE_FIELD_CREATOR + i
        + ServerEscape(creator);
    if (disabled)
        *items += "&" WIRE_FIELD_DISABLED + i + "true";
}

void GetPhrases(CServerApp* app, const CServerForm& form, CServerReply* reply)
{
    if (!ServerSecretsEqual(form.Get(WIRE_FIELD_PASSWORD), app->Settings().m_sGetPassword)) {
        reply->Error("badpassword");
        return;
    }
    int64_t start = 0, limit = 0, versions[3] = { 0, 0, 0 };
    bool badRange = (form.Has(WIRE_FIELD_START) && (!form.GetInt(WIRE_FIELD_START, &start) || start < 0))
        || (form.Has(WIRE_FIELD_LIMIT) && (!form.GetInt(WIRE_FIELD_LIMIT, &limit) || limit < 0));
    for (int l = 0; l < (int)std::size(kWordLists); ++l) {
        std::string key = std::string(kWordLists[l].stem) + WIRE_WORDLIST_LISTVERSION;
        badRange = badRange || (form.Has(key) && (!form.GetInt(key, &versions[l]) || versions[l] < 0));
    }
    if (badRange) {
        reply->Error("badrange", 400);
        return;
    }
    int64_t most = app->Settings().m_nMaxPhrasesPerGet;
    if (limit == 0 || limit > most)
        limit = most;
    CServerDb& db = app->Db();
    CServerRead view(db);
    std::string items;
    if (!AddWordEdits(db, versions, &items)) {
        reply->Error("internal", 500);
        return;
    }
    int index = 0;
    // Phrases retired after the client took them: sent again with their texts, marked disabled.
    CServerStmt retired(db, "SELECT id, category, phrase, creator FROM phrases WHERE disabled = 1 AND id <= ? "
                            "ORDER BY id DESC LIMIT ?");
    retired.Bind(1, start).Bind(2, (int64_t)kMaxRetiredPerGet);
    while (retired.Step())
        AddEntry(&items, ++index, retired.Int(0), retired.Text(1), retired.Text(2), retired.Text(3), true);
    CServerStmt fresh(db, "SELECT id, category, phrase, creator FROM phrases WHERE disabled = 0 AND id > ? "
                          "ORDER BY id LIMIT ?");
    fresh.Bind(1, start).Bind(2, limit);
    while (items.size() < kMaxReplyText && fresh.Step())
        AddEntry(&items, ++index, fresh.Int(0), fresh.Text(1), fresh.Text(2), fresh.Text(3), false);
    if (retired.Failed() || fresh.Failed()) {
        reply->Error("internal", 500);
        return;
    }
    reply->Ok(items.empty() ? "&" : items);
}

void SubmitPhrase(CServerApp* app, const CServerForm& form, CServerReply* reply)
{
    if (!ServerSecretsEqual(form.Get(WIRE_FIELD_PASSWORD), app->Settings().m_sSubmitPassword)) {
        reply->Error("badpassword");
        return;
    }
    const std::string &phrase = form.Get(WIRE_FIELD_PHRASE), &category = form.Get(WIRE_FIELD_CATEGORY),
                      &creator = form.Get(WIRE_FIELD_CREATOR), &guid = form.Get(WIRE_FIELD_SUBMISSION_ID);
    if (!ServerTextOk(phrase, WIRE_PHRASE_TEXT_MAX) || !ServerTextOk(category, WIRE_PHRASE_CATEGORY_MAX)
        || !ServerTextOk(creator, WIRE_PHRASE_CREATOR_MAX)
        || !ServerTextOk(guid, SERVER_SHORT_FIELD_MAX) || !ServerShortFieldOk(form.Get(WIRE_FIELD_INSTALLGUID))) {
        reply->Error("badphrase");
        return;
    }
    CServerDb& db = app->Db();
    if (!db.Begin()) {
        ServerStoreBeginFailed(db, reply);
        return;
    }
    // The queue may send one submission more than once; its id keeps it single.
    CServerStmt ins(db, "INSERT INTO phrase_submissions (guid, phrase, category, creator, installguid, "
                        "received) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING");
    ins.Bind(1, guid).Bind(2, phrase).Bind(3, category).Bind(4, creator).Bind(5, form.Get(WIRE_FIELD_INSTALLGUID))
        .Bind(6, (int64_t)ServerNow());
    if (!ins.Run()) {
        db.Rollback();
        reply->Error("internal", 500);
        return;
    }
    // Submissions wait for the host's review up to a cap; past it new ones are refused.
    bool failed = false;
    if (ins.Changes() == 1 && !ServerStoreAllowWrite(db, "submissions", form.Client(), &failed)) {
        db.Rollback();
        reply->Error(failed ? "internal" : "toomany", failed ? 500 : 200);
        return;
    }
    if (ins.Changes() == 1
        && !ServerStoreTake(db, "phrase_submissions", ServerStoreLimits().m_nMaxSubmissions, 1, &failed)) {
        db.Rollback();
        reply->Error(failed ? "internal" : "full", failed ? 500 : 200);
        return;
    }
    if (!db.Commit()) {
        reply->Error("internal", 500);
        return;
    }
    reply->Ok();
}

} // namespace

bool RegisterPhraseService(CServerApp* app)
{
    CServerDb& db = app->Db();
    if (!db.Schema("CREATE TABLE IF NOT EXISTS phrases (id INTEGER PRIMARY KEY, category TEXT NOT NULL, "
                   "phrase TEXT NOT NULL, creator TEXT NOT NULL, disabled BIGINT NOT NULL DEFAULT 0, "
                   "UNIQUE (category, phrase))")
        || !db.Schema("CREATE TABLE IF NOT EXISTS phrase_submissions (id {id}, guid TEXT UNIQUE, "
                      "phrase TEXT, category TEXT, creator TEXT, installguid TEXT, received BIGINT)")
        || !db.Schema("CREATE TABLE IF NOT EXISTS word_edits (id {autoid}, "
                    "list TEXT NOT NULL CHECK (list IN ('bad', 'add', 'remove')), "
                    "op TEXT NOT NULL CHECK (op IN ('add', 'del')), word TEXT NOT NULL)"))
        return false;
    if (db.IsReadOnly() && (!app->Settings().m_sPhraseFile.empty() || !app->Settings().m_sWordEditFile.empty())) {
        fprintf(stderr, "lexitrope2-server: the store is read-only: nothing can be added from --phrases or --word-edits\n");
        return false;
    }
    if (!app->Settings().m_sPhraseFile.empty() && !ImportPhrases(db, app->Settings().m_sPhraseFile))
        return false;
    if (!app->Settings().m_sWordEditFile.empty() && !ImportWordEdits(db, app->Settings().m_sWordEditFile))
        return false;
    if (app->Settings().m_sGetPassword.empty() || app->Settings().m_sSubmitPassword.empty())
        fprintf(stderr, "lexitrope2-server: the phrase service's passwords are not set; it refuses every request\n");
    CServiceTable& t = app->Table();
    return t.Register(WIRE_PATH_PHRASES, WIRE_ACTION_PHRASE_GET, [app](const CServerForm& f, CServerReply* r) { GetPhrases(app, f, r); })
        && t.Register(WIRE_PATH_PHRASES, WIRE_ACTION_PHRASE_SUBMIT,
            [app](const CServerForm& f, CServerReply* r) { SubmitPhrase(app, f, r); });
}
