// The data linter: every picture set, sound, animation, music track, theme, fast-chat menu, font and
// language text the game can ask for is in the built MAIN.REZ (or the language file), as the code's
// own literal names and artgen's listing of the manifest's families say; letter sets have their flip
// frames 1 to 20 without a gap (a gap makes the frame counter wrap and the tile spins for ever); and
// every frame has the size the manifest gives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/rez/RezDir.h"
#include "engine/rez/RezItm.h"
#include "engine/rez/RezMgr.h"
#include "game/shell/StateMgr.h"
#include "support/TestEnv.h"

namespace {

constexpr DWORD TypeCode(const char* t)
{
    return ((DWORD)t[0] << 16) | ((DWORD)t[1] << 8) | (DWORD)t[2];
}

// Opens the built archive once for the whole suite.
class DataLinter : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_pRez = new CRezMgr;
        s_bOpen = s_pRez->Open((std::string(LEX_DATA_DIR) + "/MAIN.REZ").c_str(), 1, 0) != 0;
    }
    static void TearDownTestSuite()
    {
        s_pRez->Close();
        delete s_pRez;
        s_pRez = nullptr;
    }
    static CRezMgr* s_pRez;
    static bool s_bOpen;

    static std::string SetFolder(const std::string& name)
    {
        size_t u = name.find('_');
        std::string head = name.substr(0, u), rest = name.substr(u + 1);
        std::replace(rest.begin(), rest.end(), '_', '\\');
        return head == "SKINS" ? "SKINS\\" + rest : head + "\\IMAGES\\" + rest;
    }
    static CRezItm* Item(const std::string& path, const char* type)
    {
        return s_pRez->GetRootDir()->GetRezFromPath(path.c_str(), TypeCode(type));
    }
    // A picture's size from its PNG header; false when the item is not a PNG.
    static bool PngSize(CRezItm* item, int* w, int* h)
    {
        BYTE* d = item->Load();
        bool ok = d && item->GetSize() >= 24 && memcmp(d + 1, "PNG", 3) == 0;
        if (ok) {
            *w = (d[16] << 24) | (d[17] << 16) | (d[18] << 8) | d[19];
            *h = (d[20] << 24) | (d[21] << 16) | (d[22] << 8) | d[23];
        }
        item->UnLoad();
        return ok;
    }
    // What a name the code asks for can be: a picture set, a sound, an animation or a music track.
    static bool NameIsInArchive(const std::string& name)
    {
        size_t u = name.find('_');
        if (u == std::string::npos)
            return false;
        std::string head = name.substr(0, u), rest = name.substr(u + 1);
        CRezDir* set = s_pRez->GetRootDir()->GetDirFromPath(SetFolder(name).c_str());
        if (set && set->GetFirstType() && set->GetFirstItem(set->GetFirstType()))
            return true;
        // A sound, or the stem of a numbered family the code completes ("GAME_STARRATING" + n).
        for (const char* type : { "WAV", "OGG" })
            for (const char* suffix : { "", "0", "1" })
                if (Item(head + "\\SOUNDS\\" + rest + suffix, type))
                    return true;
        if (Item(head + "\\ANIS\\" + rest, "ANI"))
            return true;
        if (head == "MUSIC" && (Item("MUSIC\\" + rest, "OGG") || Item("MUSIC\\" + rest, "WAV")))
            return true;
        // A folder path written with underscores ("GAME_IMAGES_MESSAGEBOXES").
        std::string path = name;
        std::replace(path.begin(), path.end(), '_', '\\');
        return s_pRez->GetRootDir()->GetDirFromPath(path.c_str()) != nullptr;
    }
};

CRezMgr* DataLinter::s_pRez = nullptr;
bool DataLinter::s_bOpen = false;

struct Listing {
    std::string sKind, sName, sSize, sFrames;
};

std::vector<Listing> ReadListing()
{
    std::vector<Listing> out;
    std::ifstream in(std::string(LEX_BINARY_DIR) + "/art/sets.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        Listing l;
        ls >> l.sKind >> l.sName >> l.sSize >> l.sFrames;
        out.push_back(l);
    }
    return out;
}

std::vector<int> Frames(const std::string& s)
{
    std::vector<int> out;
    std::stringstream ss(s);
    std::string f;
    while (std::getline(ss, f, ','))
        out.push_back(atoi(f.c_str()));
    return out;
}

std::map<std::string, std::string> LanguageTexts()
{
    std::map<std::string, std::string> texts;
    std::ifstream in(std::string(LEX_SOURCE_DIR) + "/data/info/lang-english.qnf");
    std::string line, id;
    while (std::getline(in, line)) {
        if (line.rfind("ID=", 0) == 0)
            id = line.substr(3);
        else if (line.rfind("val=", 0) == 0 && !id.empty())
            texts[id] = line.substr(4);
    }
    return texts;
}

// The string literals of the game's sources that look like asset names, with comments dropped.
// A literal with "%c" is a family filled with one character: it goes into families as a pattern.
// Scanned by hand: std::regex over every source
// line is slow enough to time out on a loaded machine.
std::set<std::string> CodeLiterals(std::set<std::string>* textKeys, std::set<std::string>* families)
{
    // The folders every screen shares, then each screen's own folder, named by the screen table, so
    // a new screen's pictures are linted as soon as it has its row.
    std::vector<std::string> kPrefixes = { "GAME_", "SKINS_", "MUSIC_" };
    for (UINT id = 0; id < 256; id++) {
        std::string name = CStateMgr::GetStateName(id);
        if (name != "Unknown")
            kPrefixes.push_back(name + "_");
    }
    static const std::string kTextCall = "QorInfoLoadString(\"";
    std::set<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(LEX_SOURCE_DIR) + "/src")) {
        std::string ext = e.path().extension().string();
        if (ext != ".cpp" && ext != ".h")
            continue;
        std::ifstream in(e.path());
        std::string line;
        while (std::getline(in, line)) {
            size_t c = line.find("//");
            std::string code = c == std::string::npos ? line : line.substr(0, c);
            for (size_t at = code.find(kTextCall); at != std::string::npos; at = code.find(kTextCall, at + 1)) {
                size_t from = at + kTextCall.size(), to = code.find('"', from);
                if (to != std::string::npos)
                    textKeys->insert(code.substr(from, to - from));
            }
            for (size_t q = code.find('"'); q != std::string::npos; q = code.find('"', q + 1)) {
                size_t end = code.find('"', q + 1);
                if (end == std::string::npos)
                    break;
                std::string lit = code.substr(q + 1, end - q - 1);
                q = end;
                bool asset = false;
                for (const std::string& p : kPrefixes)
                    asset = asset || (lit.rfind(p, 0) == 0 && lit.size() > p.size());
                for (char ch : lit)
                    asset = asset && ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '%' || ch == 'c' || ch == 'i' || ch == 's');
                // A literal ending in '_' is a folder the code matches names against, not a name.
                if (!asset || lit.back() == '_')
                    continue;
                size_t p = lit.find('%');
                if (p == std::string::npos) {
                    if (lit.find_first_of("cis") == std::string::npos)
                        names.insert(lit);
                } else if (lit.compare(p, 2, "%c") == 0) {
                    families->insert(lit);
                }
            }
        }
    }
    return names;
}

} // namespace

TEST_F(DataLinter, EveryListedPictureIsInTheArchiveAtItsSize)
{
    ASSERT_TRUE(s_bOpen);
    std::vector<Listing> listing = ReadListing();
    ASSERT_GT(listing.size(), 400u) << "artgen's listing build/art/sets.txt is missing or short";
    std::vector<std::string> missing, wrongSize, todo;
    for (const Listing& l : listing) {
        if (l.sKind == "todo") {
            todo.push_back(l.sName + " (" + l.sSize + ")");
            continue;
        }
        int w = 0, h = 0;
        sscanf(l.sSize.c_str(), "%dx%d", &w, &h);
        std::vector<std::string> paths;
        if (l.sKind == "picture") {
            std::string p = l.sName;
            std::replace(p.begin(), p.end(), '/', '\\');
            paths.push_back(p);
        } else {
            for (int f : Frames(l.sFrames))
                paths.push_back(SetFolder(l.sName) + "\\" + std::to_string(f));
        }
        for (const std::string& p : paths) {
            CRezItm* item = Item(p, "PNG");
            int pw = 0, ph = 0;
            if (!item)
                missing.push_back(p);
            else if (!PngSize(item, &pw, &ph) || pw != w || ph != h)
                wrongSize.push_back(p + " is " + std::to_string(pw) + "x" + std::to_string(ph) + ", not " + l.sSize);
        }
    }
    for (const std::string& t : todo)
        printf("still to draw: %s\n", t.c_str());
    EXPECT_TRUE(missing.empty()) << missing.size() << " pictures missing, the first " << missing[0];
    EXPECT_TRUE(wrongSize.empty()) << wrongSize.size() << " wrong sizes, the first " << wrongSize[0];
}

TEST_F(DataLinter, EveryNameTheCodeAsksForIsThere)
{
    ASSERT_TRUE(s_bOpen);
    std::set<std::string> textKeys, families;
    std::set<std::string> names = CodeLiterals(&textKeys, &families);
    // A character family is a letter family (A to Z) when it has an A, else a digit family (0 to 9).
    for (const std::string& f : families) {
        size_t p = f.find("%c");
        auto with = [&](char ch) { return f.substr(0, p) + ch + f.substr(p + 2); };
        bool letters = NameIsInArchive(with('A'));
        for (char ch = letters ? 'A' : '0'; ch <= (letters ? 'Z' : '9'); ++ch)
            names.insert(with(ch));
    }
    ASSERT_FALSE(names.empty());
    std::map<std::string, std::string> texts = LanguageTexts();
    // Literals that are not archive items: language texts and build keys read by the same names.
    std::ifstream build(std::string(LEX_SOURCE_DIR) + "/data/info/build.qnf");
    std::set<std::string> buildKeys;
    for (std::string line; std::getline(build, line);)
        if (line.find('=') != std::string::npos)
            buildKeys.insert(line.substr(0, line.find('=')));
    // Names the code asks for that the game leaves out on purpose: the create screen looks for the
    // play screen's own music, which exists only while the play screen's folder is loaded, so
    // nothing plays there.
    static const std::set<std::string> kDormant = { "PLAY_MUSIC" };
    std::vector<std::string> missing;
    for (const std::string& n : names)
        if (!NameIsInArchive(n) && !texts.count(n) && !buildKeys.count(n) && !kDormant.count(n))
            missing.push_back(n);
    std::string list;
    for (const std::string& m : missing)
        list += " " + m;
    EXPECT_TRUE(missing.empty()) << "the code asks for names the data lacks:" << list;
    std::string textList;
    for (const std::string& k : textKeys)
        if (!texts.count(k))
            textList += " " + k;
    EXPECT_TRUE(textList.empty()) << "language texts the code reads but lang-english.qnf lacks:" << textList;
}

TEST_F(DataLinter, LetterSetsFlipThroughFramesOneToTwentyWithoutAGap)
{
    ASSERT_TRUE(s_bOpen);
    for (char c = 'A'; c <= 'Z'; ++c) {
        std::string set = SetFolder(std::string("GAME_LETTERS_BIG_LETTER") + c);
        for (int f = 1; f <= 20; ++f)
            EXPECT_NE(Item(set + "\\" + std::to_string(f), "PNG"), nullptr) << set << " frame " << f;
        EXPECT_EQ(Item(set + "\\21", "PNG"), nullptr) << set << " has a frame past 20";
    }
    for (int d = 0; d <= 9; ++d)
        for (int f = 1; f <= 30; ++f)
            EXPECT_NE(Item(SetFolder("GAME_LETTERS_NUMBERS_NUMBER" + std::to_string(d)) + "\\" + std::to_string(f), "PNG"),
                nullptr)
                << "digit " << d << " frame " << f;
}

TEST_F(DataLinter, ThemesFontsMenusAndAnimationsResolve)
{
    ASSERT_TRUE(s_bOpen);
    // Each theme description names a folder with its top band and tile, its music and its sprites.
    CRezDir* skins = s_pRez->GetRootDir()->GetDirFromPath("SKINS");
    ASSERT_NE(skins, nullptr);
    int themes = 0;
    bool classic = false;
    for (const auto& e : std::filesystem::directory_iterator(std::string(LEX_SOURCE_DIR) + "/data/themes")) {
        if (e.path().extension() != ".qnf")
            continue;
        ++themes;
        std::ifstream in(e.path());
        std::string line, folder, music;
        std::vector<std::string> sets;
        while (std::getline(in, line)) {
            if (line.rfind("Folder=", 0) == 0)
                folder = line.substr(7);
            else if (line.rfind("MusicFile=", 0) == 0)
                music = line.substr(10);
            else if (line.rfind("ImageSet=", 0) == 0)
                sets.push_back(line.substr(9));
            else if (line == "Name=Classic")
                classic = true;
        }
        std::string theme = e.path().stem().string();
        std::transform(theme.begin(), theme.end(), theme.begin(), ::toupper);
        EXPECT_NE(Item("SKINS\\" + theme, "QNF"), nullptr) << theme;
        EXPECT_NE(Item("SKINS\\" + folder + "\\1", "PNG"), nullptr) << theme << " top band";
        EXPECT_NE(Item("SKINS\\" + folder + "\\2", "PNG"), nullptr) << theme << " bottom tile";
        EXPECT_NE(Item("SKINS\\" + folder + "\\" + music, "OGG"), nullptr) << theme << " music";
        for (const std::string& s : sets)
            EXPECT_NE(Item("SKINS\\" + folder + "\\" + s + "\\1", "PNG"), nullptr) << theme << " sprite " << s;
    }
    EXPECT_GE(themes, 4);
    EXPECT_TRUE(classic) << "no theme is named Classic";
    // Every font file the information files name is packed.
    std::ifstream game(std::string(LEX_SOURCE_DIR) + "/data/info/game.qnf");
    for (std::string line; std::getline(game, line);) {
        if (line.rfind("file=", 0) != 0)
            continue;
        std::string path = line.substr(5);
        path.erase(std::remove(path.begin(), path.end(), '\\'), path.end());
        std::string dir = path.substr(0, 5), file = path.substr(5);
        std::string stem = file.substr(0, file.rfind('.')), ext = file.substr(file.rfind('.') + 1);
        EXPECT_NE(Item(dir + "\\" + stem, ext.c_str()), nullptr) << line;
    }
    // Each fast-chat menu has its information item and a picture frame of its size.
    std::ifstream menus(std::string(LEX_SOURCE_DIR) + "/data/fastchat/menus.txt");
    static const int kWidths[5] = { 0, 152, 202, 302, 452 };
    struct MenuSize {
        std::string file;
        int id, width, entries;
    };
    std::vector<MenuSize> sizes;
    for (std::string line; std::getline(menus, line);) {
        std::istringstream ls(line);
        std::string word;
        ls >> word;
        if (word == "menu") {
            MenuSize m { "", 0, 0, 0 };
            ls >> m.file >> m.id >> m.width;
            sizes.push_back(m);
        } else if ((word == "sub" || word == "say") && !sizes.empty()) {
            ++sizes.back().entries;
        }
    }
    ASSERT_FALSE(sizes.empty());
    for (const MenuSize& m : sizes) {
        std::string file = m.file;
        std::transform(file.begin(), file.end(), file.begin(), ::toupper);
        EXPECT_NE(Item("DATA\\FASTCHAT\\" + file, "QNF"), nullptr) << m.file;
        CRezItm* picture = Item("GAME\\IMAGES\\LAYOUTS\\PARTY\\FASTCHAT\\ROOT\\" + std::to_string(m.id), "PNG");
        int w = 0, h = 0;
        ASSERT_NE(picture, nullptr) << m.file;
        ASSERT_TRUE(PngSize(picture, &w, &h));
        EXPECT_EQ(w, kWidths[m.width]) << m.file;
        EXPECT_EQ(h, m.entries * 32 + 24) << m.file;
    }
    for (const char* ani : { "CYCLE25", "CYCLE50", "CYCLE100", "CYCLE200", "NUMBERSPIN" })
        EXPECT_NE(Item(std::string("GAME\\ANIS\\") + ani, "ANI"), nullptr) << ani;
}

TEST(DataPhrases, TheGamesOwnPhrasesFillAllFifteenCategories)
{
    // The shipped source: at least 2,000 phrases, every category well stocked, none twice.
    std::ifstream in(std::string(LEX_SOURCE_DIR) + "/data/phrases/phrases.txt");
    std::map<std::string, int> perCategory;
    std::set<std::string> seen;
    int total = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#' || line.rfind("category ", 0) == 0)
            continue;
        size_t bar = line.find('|');
        ASSERT_NE(bar, std::string::npos) << line;
        std::string phrase = line.substr(bar + 1, line.find('|', bar + 1) - bar - 1), key;
        for (char c : phrase)
            if (isalpha((unsigned char)c))
                key += (char)tolower((unsigned char)c);
        EXPECT_TRUE(seen.insert(key).second) << "twice: " << phrase;
        ++perCategory[line.substr(0, bar)];
        ++total;
    }
    EXPECT_GE(total, 2000);
    EXPECT_EQ(perCategory.size(), 15u);
    for (const auto& c : perCategory)
        EXPECT_GE(c.second, 100) << c.first;
}
