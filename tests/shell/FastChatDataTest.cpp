// The fast-chat menus as the game ships them: built from the archive's information files, every line
// of data/fastchat/menus.txt comes back by its number with its own text, every menu is within its
// caps, and numbers that name nothing give nothing. A menu file that lists too much (more entries than
// a menu holds, a line longer than a chat line, a count that lies) is cut to what fits.
#include "FrontEndTestEnv.h"

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "engine/ImageMgr.h"
#include "engine/rez/RezMgr.h"
#include "game/online/FastChatMgr.h"
#include "lib/font/QorFont.h"
#include "lib/font/QorText.h"
#include "support/TestEnv.h"

namespace {

class FastChatData : public frontendtest::BuiltDataTest {
protected:
    void TearDown() override
    {
        g_FastChatMgr.Term();
        frontendtest::BuiltDataTest::TearDown();
    }
    // Every menu below root, depth first, with its items.
    static void Walk(const CFastChatMenu& menu, int* menus, int* strings)
    {
        ++*menus;
        EXPECT_LE(menu.GetNumItems(), FASTCHAT_MAX_ITEMS) << menu.GetName();
        EXPECT_LE((int)strlen(menu.GetName()), CFastChatMenu::MAX_NAME);
        for (int i = 0; i < menu.GetNumItems(); i++) {
            CFastChatItem* item = menu.GetItemAt(i);
            if (item->GetType() == FASTCHAT_ITEM_MENU)
                Walk(*static_cast<CFastChatMenu*>(item), menus, strings);
            else {
                ++*strings;
                EXPECT_LE((int)strlen(static_cast<CFastChatString*>(item)->GetText()), CFastChatString::MAX_CHARS);
            }
        }
    }
};

TEST_F(FastChatData, EveryShippedLineComesBackByItsNumber)
{
    ASSERT_TRUE(g_FastChatMgr.Init());
    std::map<int, std::string> says;
    int menusInSource = 0;
    std::ifstream source(std::string(LEX_SOURCE_DIR) + "/data/fastchat/menus.txt");
    ASSERT_TRUE(source.good());
    for (std::string line; std::getline(source, line);) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "menu")
            ++menusInSource;
        if (word != "say")
            continue;
        int id = 0;
        in >> id;
        std::string text;
        std::getline(in >> std::ws, text);
        says[id] = text;
    }
    ASSERT_GT(says.size(), 20u);
    for (const auto& s : says) {
        const char* text = g_FastChatMgr.GetChatStringFromID(s.first);
        ASSERT_NE(nullptr, text) << s.first;
        EXPECT_EQ(s.second, text) << s.first;
    }
    int menus = 0, strings = 0;
    Walk(g_FastChatMgr.GetRoot(), &menus, &strings);
    EXPECT_EQ(menusInSource, menus);
    EXPECT_EQ((int)says.size(), strings);
    for (int id : { 0, -1, 99001, 100 })
        EXPECT_EQ(nullptr, g_FastChatMgr.GetChatStringFromID(id)) << id;
}

// Each line reads whole: a menu whose lines are longer than its file's width is drawn wider, so no
// row cuts its text ("About the ga", "Nice to see you agai"), measured with the font the rows use.
TEST_F(FastChatData, EveryShippedLineReadsWholeInItsMenu)
{
    // The rows' font, as the game ships it (from the system's fonts package).
    ASSERT_TRUE(CQorFont::InitFreeTypeLibrary());
    ASSERT_TRUE(g_QorText.Init(nullptr, nullptr, nullptr, false));
    ASSERT_NE(nullptr,
        g_QorText.LoadFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "Primary", false, 0, true, false, 3000));
    ASSERT_TRUE(g_FastChatMgr.Init());
    std::vector<const CFastChatMenu*> menus { &g_FastChatMgr.GetRoot() };
    bool widened = false;
    for (size_t m = 0; m < menus.size(); m++) {
        const CFastChatMenu* menu = menus[m];
        EXPECT_TRUE(menu->ItemsFit(menu->GetWidthID())) << menu->GetName();
        ASSERT_NE(nullptr, menu->GetMenuImage());
        for (int i = 0; i < menu->GetNumItems(); i++)
            if (menu->GetItemAt(i)->GetType() == FASTCHAT_ITEM_MENU)
                menus.push_back(static_cast<const CFastChatMenu*>(menu->GetItemAt(i)));
        // The widths stay the smallest that hold the lines: the narrower one does not.
        if (menu->GetWidthID() > 1 && !menu->ItemsFit(menu->GetWidthID() - 1))
            widened = true;
    }
    EXPECT_GT(menus.size(), 1u);
    EXPECT_TRUE(widened);
    g_FastChatMgr.Term();
    g_QorText.Term();
    CQorFont::TermFreeTypeLibrary();
}

TEST_F(FastChatData, AMenuThatListsTooMuchIsCutToWhatFits)
{
    // Over the shipped root: 30 lines where a menu holds 26, one of 200 characters, and a count that
    // claims 40.
    std::string dir = lextest::MakeTempDir("fastchat");
    std::string folder = dir + "/DATA/FASTCHAT";
    ASSERT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
    std::ostringstream q;
    q << "[Info]\nID=1\nName=" << std::string(60, 'N') << "\nWidthID=2\nNumSubMenus=0\nNumStrings=40\n";
    for (int i = 1; i <= 30; i++)
        q << "\n[String " << i << "]\nID=" << 900 + i << "\nText=" << (i == 2 ? std::string(200, 'w') : "line " + std::to_string(i)) << "\n";
    ASSERT_TRUE(lextest::WriteFile(folder + "/ROOT.QNF", q.str()));
    ASSERT_NE(0, g_RezMgr.OpenAdditional(dir.c_str(), 1));

    ASSERT_TRUE(g_FastChatMgr.Init());
    const CFastChatMenu& root = g_FastChatMgr.GetRoot();
    EXPECT_EQ(FASTCHAT_MAX_ITEMS, root.GetNumItems());
    EXPECT_EQ(CFastChatMenu::MAX_NAME, (int)strlen(root.GetName()));
    EXPECT_EQ(std::string(CFastChatString::MAX_CHARS, 'w'), g_FastChatMgr.GetChatStringFromID(902));
    EXPECT_STREQ("line 26", g_FastChatMgr.GetChatStringFromID(926));
    EXPECT_EQ(nullptr, g_FastChatMgr.GetChatStringFromID(927));
    lextest::RemoveTree(dir);
}

TEST_F(FastChatData, AMenuThatNamesItselfIsLeftOut)
{
    // The root names a menu that names the root back (in other letters), then the root itself.
    std::string dir = lextest::MakeTempDir("fastchat");
    std::string folder = dir + "/DATA/FASTCHAT";
    ASSERT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
    ASSERT_TRUE(lextest::WriteFile(folder + "/ROOT.QNF",
        std::string("[Info]\nID=1\nName=Quick\nWidthID=2\nNumSubMenus=2\nNumStrings=1\n[SubMenu 1]\nFile=Other\n"
                    "[SubMenu 2]\nFile=Root\n[String 1]\nID=901\nText=top line\n")));
    ASSERT_TRUE(lextest::WriteFile(folder + "/OTHER.QNF",
        std::string("[Info]\nID=2\nName=Other\nWidthID=2\nNumSubMenus=1\nNumStrings=1\n[SubMenu 1]\nFile=rOOt\n"
                    "[String 1]\nID=902\nText=inner line\n")));
    ASSERT_NE(0, g_RezMgr.OpenAdditional(dir.c_str(), 1));

    ASSERT_TRUE(g_FastChatMgr.Init());
    const CFastChatMenu& root = g_FastChatMgr.GetRoot();
    ASSERT_EQ(2, root.GetNumItems());
    ASSERT_EQ(FASTCHAT_ITEM_MENU, root.GetItemAt(0)->GetType());
    const CFastChatMenu* other = static_cast<const CFastChatMenu*>(root.GetItemAt(0));
    ASSERT_EQ(1, other->GetNumItems());
    EXPECT_EQ(FASTCHAT_ITEM_STRING, other->GetItemAt(0)->GetType());
    EXPECT_EQ(FASTCHAT_ITEM_STRING, root.GetItemAt(1)->GetType());
    EXPECT_STREQ("inner line", g_FastChatMgr.GetChatStringFromID(902));
    EXPECT_STREQ("top line", g_FastChatMgr.GetChatStringFromID(901));
    lextest::RemoveTree(dir);
}

} // namespace
