// phrasedb: makes the phrase database the game ships ("Lexitrope2.dat") from the game's own phrase
// source, through the game's own phrase library and file writer, so every shipped phrase has passed
// the same board check the game applies.
//
// The source is plain text. Blank lines and lines starting with "#" are skipped. Fifteen lines
// "category N NAME" (N from 1 to 15) name the game's categories; every other line is one phrase:
// "CATEGORY|phrase" or "CATEGORY|phrase|credit". Any line that is refused is reported with its number
// and nothing is written.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/web/QorEncrypt.h"
#include "game/puzzle/PhraseMgr.h"

namespace {

// Turns the text source into a saved phrase database, or into a list of refused lines. Reading
// comes first: PhraseSource gathers the category names, holds the phrase lines back until the
// whole text is read, then keeps those whose category is known. The main routine then offers each
// kept phrase to the phrase manager and reports refusals through the same error counter, so one
// run shows the faults of both stages. The file is saved only when that counter is still zero and
// at least one phrase went in.
const int kCategories = 15;
// The phrase-creation screen draws these two with pictures of their own, so their names are fixed.
const char* const kFixedCategories[][2] = { { "7", "MILESTONES" }, { "11", "PLANTS AND TREES" } };

int Usage()
{
    fprintf(stderr,
        "usage: phrasedb [--key KEY_FILE] PHRASE_SOURCE OUT_FILE\n"
        "  KEY_FILE defaults to " QOR_ENCRYPT_KEY_FILE " in the folder of OUT_FILE\n");
    return 2;
}

std::string Trim(const std::string& s)
{
    // Text made only of blanks finds no first character and comes back empty. Past that test
    // find_last_not_of must succeed, so end + 1 cannot wrap.
    size_t begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return "";
    size_t end = s.find_last_not_of(" \t\r\n");
    return s.substr(begin, end - begin + 1);
}

std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
    return s;
}

// Lower case is refused here rather than converted, while phrase lines have their category raised
// to upper case before the lookup. A name stored in lower case would therefore match no phrase.
bool IsCategoryName(const std::string& name)
{
    if (name.empty() || name.size() > PHRASE_MAX_CATEGORY)
        return false;
    for (char c : name)
        if (!(c >= 'A' && c <= 'Z') && c != ' ')
            return false;
    return true;
}

// Accepts character codes 32 to 126. The cast to unsigned matters where char is signed, because
// bytes above 127 would otherwise compare as negative numbers. Empty text passes, so a phrase
// without a credit is accepted.
bool IsPrintable(const std::string& s)
{
    for (char c : s)
        if ((unsigned char)c < 32 || (unsigned char)c > 126)
            return false;
    return true;
}

struct SourceLine {
    int nLine;
    std::string sCategory, sPhrase, sCredit;
};

class PhraseSource {
public:
    bool Read(const char* path);
    const std::vector<SourceLine>& Phrases() const { return m_aryPhrases; }
    int Errors() const { return m_nErrors; }
    // Reports and counts but does not stop the caller, which has to skip the line itself. One line
    // can raise the count more than once.
    void Error(int line, const char* what, const std::string& detail)
    {
        fprintf(stderr, "%s:%d: %s: %s\n", m_sPath.c_str(), line, what, detail.c_str());
        ++m_nErrors;
    }

private:
    void ReadCategory(int line, const std::string& text);

    std::string m_sPath;
    std::map<int, std::string> m_mapCategories; // number -> name
    std::vector<SourceLine> m_aryPhrases;
    int m_nErrors = 0;
};

void PhraseSource::ReadCategory(int line, const std::string& text)
{
    char* end = nullptr;
    // strtol leaves end at the first character after the number. For "7 MILESTONES" that gives 7
    // and, once trimmed, MILESTONES. If no digits are found end stays at the start of the text,
    // which the next test refuses.
    long number = strtol(text.c_str(), &end, 10);
    std::string name = Trim(end);
    if (end == text.c_str() || number < 1 || number > kCategories || !IsCategoryName(name)) {
        Error(line, "not a category line (category N NAME, N from 1 to 15, NAME upper case)", text);
        return;
    }
    for (const auto& entry : m_mapCategories)
        if (entry.second == name)
            Error(line, "category named twice", name);
    // emplace keeps the first name when a number comes again, so the later line is reported
    // without replacing it.
    if (!m_mapCategories.emplace((int)number, name).second)
        Error(line, "category number given twice", std::to_string(number));
}

bool PhraseSource::Read(const char* path)
{
    m_sPath = path;
    FILE* file = fopen(path, "r");
    if (file == nullptr) {
        fprintf(stderr, "phrasedb: cannot open %s\n", path);
        return false;
    }
    // Phrases wait here because a category line may stand below phrases that use it.
    std::vector<SourceLine> pending;
    std::string text;
    int line = 0;
    int c;
    bool more = true;
    while (more) {
        c = fgetc(file);
        if (c != '\n' && c != EOF) {
            text += (char)c;
            continue;
        }
        more = c != EOF;
        // A file that ends in a newline leaves no text at the end and adds no extra line number. A
        // last line without a newline is still handled, and the loop then stops because more is
        // false.
        if (!more && text.empty())
            break;
        ++line;
        std::string trimmed = Trim(text);
        text.clear();
        if (trimmed.empty() || trimmed[0] == '#')
            continue;
        if (trimmed.compare(0, 9, "category ") == 0) {
            ReadCategory(line, trimmed.substr(9));
            continue;
        }
        size_t bar = trimmed.find('|');
        if (bar == std::string::npos) {
            Error(line, "not a phrase line (CATEGORY|phrase|credit)", trimmed);
            continue;
        }
        // A missing second bar means no credit. For "PLANTS AND TREES|OAK TREE|me" the bars are at
        // 16 and 25, so the phrase is the 8 characters from 17. Further bars stay in the credit.
        size_t bar2 = trimmed.find('|', bar + 1);
        SourceLine entry;
        entry.nLine = line;
        entry.sCategory = Trim(trimmed.substr(0, bar));
        entry.sPhrase
            = Trim(trimmed.substr(bar + 1, bar2 == std::string::npos ? std::string::npos : bar2 - bar - 1));
        entry.sCredit = bar2 == std::string::npos ? "" : Trim(trimmed.substr(bar2 + 1));
        pending.push_back(entry);
    }
    fclose(file);

    // These checks concern the source as a whole, so they carry the number of the last line read.
    if ((int)m_mapCategories.size() != kCategories)
        Error(line, "the source must name all fifteen categories",
            std::to_string(m_mapCategories.size()) + " named");
    for (const auto& fixed : kFixedCategories) {
        auto found = m_mapCategories.find(atoi(fixed[0]));
        if (found == m_mapCategories.end() || found->second != fixed[1])
            Error(line, "a category has a fixed name",
                std::string("category ") + fixed[0] + " must be " + fixed[1]);
    }
    std::set<std::string> names;
    for (const auto& entry : m_mapCategories)
        names.insert(entry.second);
    for (SourceLine& entry : pending) {
        entry.sCategory = Upper(entry.sCategory);
        if (names.count(entry.sCategory) == 0)
            Error(entry.nLine, "not one of the game's fifteen categories", entry.sCategory);
        else
            m_aryPhrases.push_back(entry);
    }
    // True means only that the file could be opened and was read through. Refused lines show in
    // Errors(), which the caller must check before it writes.
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const char* keyPath = nullptr;
    std::vector<const char*> args;
    for (int i = 1; i < argc; ++i) {
        // A "--key" that comes last has no value, falls through to the next test because of its
        // dash, and gives the usage text.
        if (strcmp(argv[i], "--key") == 0 && i + 1 < argc)
            keyPath = argv[++i];
        else if (argv[i][0] == '-')
            return Usage();
        else
            args.push_back(argv[i]);
    }
    if (args.size() != 2)
        return Usage();
    const char* sourcePath = args[0];
    const char* outPath = args[1];

    std::string defaultKey;
    if (keyPath == nullptr) {
        std::string out = outPath;
        // For "build/out.dat" the folder part kept is "build/", slash included. Without a slash it
        // is empty and the key file is looked for in the current folder.
        size_t slash = out.rfind('/');
        defaultKey
            = (slash == std::string::npos ? std::string() : out.substr(0, slash + 1)) + QOR_ENCRYPT_KEY_FILE;
        // keyPath points into defaultKey, which is declared outside this block so that the text
        // outlives it.
        keyPath = defaultKey.c_str();
    }
    if (!QorEncryptLoadKeyFile(keyPath))
        return 1;

    PhraseSource source;
    if (!source.Read(sourcePath))
        return 1;

    // The library checks every phrase as the game does; the source's order gives the ids.
    std::unique_ptr<CPhraseMgr> mgr(new CPhraseMgr);
    mgr->Init();
    std::map<std::string, int> seen; // stored text -> line
    DWORD id = 1;
    for (const SourceLine& entry : source.Phrases()) {
        if (entry.sCredit.size() > PHRASE_MAX_CREDIT || !IsPrintable(entry.sCredit)) {
            source.Error(entry.nLine, "credit longer than 50 characters or not plain text", entry.sCredit);
            continue;
        }
        if (entry.sPhrase.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")
            == std::string::npos) {
            source.Error(entry.nLine, "phrase has no letter", entry.sPhrase);
            continue;
        }
        // This and the tests before it come ahead of AddPhrase so that the message can name the
        // exact reason. What the library refuses after them gets the general message below.
        if (!VP_VerifyPhrase(entry.sPhrase.c_str()) || entry.sPhrase.size() > PHRASE_MAX_PHRASE) {
            source.Error(entry.nLine,
                "phrase does not fit the board (three lines of 20, 60 characters at most)", entry.sPhrase);
            continue;
        }
        CPhrase* phrase = mgr->AddPhrase(id, entry.sCategory.c_str(), entry.sPhrase.c_str(),
            entry.sCredit.empty() ? nullptr : entry.sCredit.c_str(), 0);
        if (phrase == nullptr) {
            source.Error(entry.nLine, "the library refused the phrase (full?)", entry.sPhrase);
            continue;
        }
        // The key is the text as the library stored it, so two source spellings that it stores
        // alike count as a repeat.
        auto previous = seen.emplace(phrase->GetPhrase(), entry.nLine);
        if (!previous.second) {
            source.Error(entry.nLine, "phrase repeated",
                entry.sPhrase + " (first on line " + std::to_string(previous.first->second) + ")");
            // RemovePhraseAt takes a position, worked out here as the distance from the first
            // phrase in the manager's array. The id is not advanced for a removed phrase, so the
            // next one takes the same number.
            mgr->RemovePhraseAt((int)(phrase - mgr->GetPhraseAt(0)));
            continue;
        }
        ++id;
    }
    if (source.Errors() > 0) {
        fprintf(stderr, "phrasedb: %d line(s) refused; %s not written\n", source.Errors(), outPath);
        return 1;
    }
    if (mgr->GetNumValidPhrases() == 0) {
        fprintf(stderr, "phrasedb: %s holds no phrase; %s not written\n", sourcePath, outPath);
        return 1;
    }
    // The shipped copy is not the player's own database, so it is not marked custom.
    if (!mgr->SavePhrasesToFile(outPath, false, false))
        return 1;
    printf("phrasedb: %d phrases written to %s\n", mgr->GetNumValidPhrases(), outPath);
    return 0;
}
