// fastchatgen: turns the readable fast-chat menu file (data/fastchat/menus.txt) into the information
// items of the Party chat's cascading menus, one DATA\FASTCHAT\<FILE>.QNF per menu, with the [Info]
// block, the sub-menus' files and the phrases with their ids.
//   fastchatgen MENUS OUTDIR
// A menu starts with "menu FILE ID WIDTH Name shown in the parent"; "sub FILE" adds a sub-menu and
// "say ID text" a phrase. Ids are unique across the tree, not 0 and below 99001 (the chat-off and
// chat-on notices use those); a menu holds at most 26 entries.
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "synth/RecipeFile.h"
#include "core/host/AtomicFile.h"

namespace {

// One menu and its entries in file order. subs refers to other menus by their sFile, and nLine
// lets the final check point at the menu that names a lacking one.
struct Menu {
    std::string sFile, sName;
    int nId = 0, nWidth = 0, nLine = 0;
    std::vector<std::string> subs;
    std::vector<std::pair<int, std::string>> says;
};

// Returns false in every case, so a caller can report and leave in one statement.
bool Fail(const char* path, int line, const std::string& what)
{
    fprintf(stderr, "fastchatgen: %s:%d: %s\n", path, line, what.c_str());
    return false;
}

// Works in two steps: entries are checked line by line, and links between menus only after the
// last line, because a menu may name a sub-menu that is written further down. The first fault ends
// the reading.
bool Read(const char* path, std::vector<Menu>* menus)
{
    std::ifstream in(path);
    if (!in)
        return Fail(path, 0, "cannot read the file");
    std::string raw;
    int n = 0;
    // Phrase ids of all menus together, so an id used again in another menu is refused too. Menu
    // ids are compared with one another separately.
    std::set<int> ids;
    while (std::getline(in, raw)) {
        ++n;
        if (raw.empty() || raw[0] == '#')
            continue;
        std::istringstream ls(raw);
        std::string word;
        ls >> word;
        std::string rest;
        if (word == "menu") {
            Menu m;
            m.nLine = n;
            // A number that can't be read leaves 0 behind and stops the later reads, so the range
            // check below refuses the line.
            ls >> m.sFile >> m.nId >> m.nWidth;
            std::getline(ls, rest);
            m.sName = rest.substr(rest.find_first_not_of(' ') == std::string::npos ? 0 : rest.find_first_not_of(' '));
            if (m.sFile.empty() || m.nId <= 0 || m.nWidth < 1 || m.nWidth > 4 || m.sName.empty() || m.sName.size() > 47)
                return Fail(path, n, "a menu needs FILE, an id above 0, a width 1 to 4 and a name of 1 to 47 characters");
            for (const Menu& o : *menus)
                if (o.nId == m.nId || o.sFile == m.sFile)
                    return Fail(path, n, "menu id or file used twice: " + m.sFile);
            menus->push_back(m);
        } else if (word == "sub" || word == "say") {
            if (menus->empty())
                return Fail(path, n, "an entry before the first menu");
            // Entries belong to the most recent menu line. The reference lasts for this line only,
            // since a later push_back can move the menus.
            Menu& m = menus->back();
            // Tested before adding and over both kinds together: 20 sub-menus leave room for 6
            // phrases, and a 27th entry is refused.
            if (m.subs.size() + m.says.size() >= 26)
                return Fail(path, n, "a menu holds at most 26 entries");
            if (word == "sub") {
                std::string file;
                ls >> file;
                // The output writes all sub-menus ahead of all phrases; with this rule the order
                // in the source is also the order in the result.
                if (!m.says.empty())
                    return Fail(path, n, "sub-menus come before the phrases");
                m.subs.push_back(file);
                continue;
            }
            int id = 0;
            ls >> id;
            std::getline(ls, rest);
            size_t a = rest.find_first_not_of(' ');
            std::string text = a == std::string::npos ? "" : rest.substr(a);
            // insert runs only once the range test has passed, and its second value is false when
            // the id is already in the set.
            if (id <= 0 || id >= 99001 || !ids.insert(id).second)
                return Fail(path, n, "a phrase id must be unique and between 1 and 99000");
            // Length is counted in bytes, so a character that takes several bytes in UTF-8 uses up
            // more of the 127.
            if (text.empty() || text.size() > 127 || text.find('#') != std::string::npos)
                return Fail(path, n, "a phrase needs a text of 1 to 127 characters without '#'");
            m.says.push_back({ id, text });
        } else {
            return Fail(path, n, "a line starts with menu, sub or say, not " + word);
        }
    }
    if (menus->empty() || menus->front().sFile != "Root")
        return Fail(path, 1, "the first menu is Root");
    // Names are compared exactly, including upper and lower case.
    for (const Menu& m : *menus)
        for (const std::string& s : m.subs) {
            bool found = false;
            for (const Menu& o : *menus)
                found = found || o.sFile == s;
            if (!found)
                return Fail(path, m.nLine, "the sub-menu " + s + " is not written");
        }
    return true;
}

} // namespace

// Nothing is written until the whole source has passed its checks. A write failure stops the run,
// and menus written before it stay.
int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: fastchatgen MENUS OUTDIR\n");
        return 2;
    }
    std::vector<Menu> menus;
    if (!Read(argv[1], &menus))
        return 1;
    for (const Menu& m : menus) {
        // Only the file on disk gets the upper-case name; the File= lines keep the spelling of the
        // source.
        std::string upper = m.sFile;
        for (char& c : upper)
            c = (char)toupper((unsigned char)c);
        std::string path = std::string(argv[2]) + "/DATA/FASTCHAT/" + upper + ".QNF";
        std::ostringstream q;
        q << "# Fast-chat menu " << m.sFile << ", made by fastchatgen from data/fastchat/menus.txt.\n";
        q << "[Info]\nID=" << m.nId << "\nName=" << m.sName << "\nWidthID=" << m.nWidth << "\nNumSubMenus=" << m.subs.size()
          << "\nNumStrings=" << m.says.size() << "\n";
        // Sections are numbered from 1 and run up to the NumSubMenus and NumStrings counts given
        // in [Info], so counts and loops must change together.
        for (size_t i = 0; i < m.subs.size(); ++i)
            q << "\n[SubMenu " << i + 1 << "]\nFile=" << m.subs[i] << "\n";
        for (size_t i = 0; i < m.says.size(); ++i)
            q << "\n[String " << i + 1 << "]\nID=" << m.says[i].first << "\nText=" << m.says[i].second << "\n";
        std::string text = q.str();
        if (!MakeParentDirs(path) || !host::WriteFileAtomic(path, text, "fastchatgen", &host::kBuildOutput)) {
            fprintf(stderr, "fastchatgen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    printf("fastchatgen: %zu menus\n", menus.size());
    return 0;
}
