// The choosers as the game uses them: the player's typed path checked before the chooser closes,
// cancelling, the type choices and their filter, save and folder choosers, and the title screen's
// picture question. The chooser dialog is played by the dialog host's scripted player.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/clicks/NavServices.h"
#include "platform/host/DialogHost.h"
#include "platform/host/fake/ScriptedDialogs.h"
#include "platform/host/FileChooser.h"
#include "support/TestEnv.h"

namespace {

// A home folder of the test's own, with a few files.
class NavServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* home = getenv("HOME");
        m_bHadHome = home != nullptr;
        m_sOldHome = home ? home : "";
        m_sHome = lextest::MakeTempDir("lex-nav");
        setenv("HOME", m_sHome.c_str(), 1);
        ASSERT_TRUE(lextest::WriteFile(m_sHome + "/pack.pez", "p"));
        ASSERT_TRUE(lextest::WriteFile(m_sHome + "/picture.png", "p"));
        ASSERT_TRUE(lextest::WriteFile(m_sHome + "/pez", "p"));
        ASSERT_EQ(mkdir((m_sHome + "/sub").c_str(), 0755), 0);
    }
    void TearDown() override
    {
        if (m_bHadHome)
            setenv("HOME", m_sOldHome.c_str(), 1);
        else
            unsetenv("HOME");
        lextest::RemoveTree(m_sHome);
    }
    std::string MessageShown() const { return m_sMessage; }

    host::ScriptedDialogs m_dialogs;
    std::string m_sHome;
    std::string m_sMessage;
    bool m_bHadHome;
    std::string m_sOldHome;
};

FileTypeEntry Entry(const char* ext, const char* text)
{
    FileTypeEntry e;
    memcpy(e.m_szExtension, ext, 4);
    snprintf(e.m_szPopupText, sizeof(e.m_szPopupText), "%s", text);
    return e;
}

} // namespace

TEST_F(NavServices, CancellingLeavesNoPictureFileAndAChosenFileGivesItsFullPath)
{
    m_dialogs.Hit(2);
    strcpy(g_sAddPictureFile, "stale");
    EXPECT_FALSE(DoAddPictureDialog());
    EXPECT_STREQ(g_sAddPictureFile, "");
    ASSERT_EQ(m_dialogs.GetShown().size(), 1u);
    EXPECT_EQ(m_dialogs.GetShown()[0].sTitle, "Select a Picture File to Add");
    EXPECT_EQ(m_dialogs.GetShown()[0].TextOf(host::kChooserPath), m_sHome + "/"); // starts at home
    EXPECT_EQ(m_dialogs.GetShown()[0].ValueOf(host::kChooserAllTypes), -1); // no type choices

    // A missing file and a folder keep it open; then the file is taken, relative to the folder.
    m_dialogs.Type(host::kChooserPath, m_sHome + "/missing.png");
    m_dialogs.Hit(1);
    m_dialogs.Type(host::kChooserPath, "~/sub/");
    m_dialogs.Hit(1);
    m_dialogs.Type(host::kChooserPath, "picture.png");
    m_dialogs.Hit(1);
    EXPECT_TRUE(DoAddPictureDialog());
    EXPECT_EQ(std::string(g_sAddPictureFile), m_sHome + "/picture.png");
    EXPECT_EQ(m_dialogs.GetPendingSteps(), 0u);

    // The player closes the window: nothing chosen.
    EXPECT_FALSE(DoAddPictureDialog());
    EXPECT_EQ(m_dialogs.GetUnfinished(), 1);
    m_dialogs.FailNextOpen();
    EXPECT_FALSE(DoAddPictureDialog());
}

TEST_F(NavServices, APickedTypeShowsOnlyFilesEndingInItsFourCharacters)
{
    FileTypeEntry entries[] = { Entry(".png", "PNG pictures"), Entry(".pez", "Phrase packs") };
    FileTypeList list = { 2, entries };
    FSSpec spec;
    strcpy(spec.m_szPath, "untouched");

    m_dialogs.Hit(host::kChooserAllTypes + 2); // "Phrase packs"
    m_dialogs.Type(host::kChooserPath, "picture.png");
    m_dialogs.Hit(1); // refused: not a .pez
    m_dialogs.Type(host::kChooserPath, "pez"); // shorter than four characters after the folder: no match
    m_dialogs.Hit(1);
    m_dialogs.Hit(2);
    EXPECT_FALSE(SelectFileName(0, &spec, "Open", &list));
    EXPECT_STREQ(spec.m_szPath, "untouched");
    ASSERT_EQ(m_dialogs.GetShown().size(), 1u);
    EXPECT_EQ(m_dialogs.GetShown()[0].TextOf(host::kChooserAllTypes + 1), "PNG pictures");
    EXPECT_EQ(m_dialogs.GetShown()[0].ValueOf(host::kChooserAllTypes), 1); // all files at first

    m_dialogs.Hit(host::kChooserAllTypes + 2);
    m_dialogs.Type(host::kChooserPath, "pack.pez");
    m_dialogs.Hit(1);
    EXPECT_TRUE(SelectFileName(0, &spec, "Open", &list));
    EXPECT_EQ(std::string(spec.m_szPath), m_sHome + "/pack.pez");

    m_dialogs.Hit(host::kChooserAllTypes + 2);
    m_dialogs.Hit(host::kChooserAllTypes); // back to all files
    m_dialogs.Type(host::kChooserPath, "picture.png");
    m_dialogs.Hit(1);
    EXPECT_TRUE(SelectFileName(0, &spec, "Open", &list));

    // Outside an open chooser there is no active list: everything shows.
    EXPECT_TRUE(NavFilterProc("/x/a.txt", false));
}

TEST_F(NavServices, SaveAndFolderChoosers)
{
    FSSpec spec;
    m_dialogs.Type(host::kChooserPath, "nofolder/new.sav");
    m_dialogs.Hit(1); // no such folder
    m_dialogs.Type(host::kChooserPath, "sub");
    m_dialogs.Hit(1); // a folder is no file name
    m_dialogs.Type(host::kChooserPath, "sub/new.sav");
    m_dialogs.Hit(1);
    EXPECT_TRUE(SelectFileName(1, &spec, "Save", nullptr));
    EXPECT_EQ(std::string(spec.m_szPath), m_sHome + "/sub/new.sav");

    m_dialogs.Type(host::kChooserPath, "~/nothing");
    m_dialogs.Hit(1);
    m_dialogs.Type(host::kChooserPath, "~/sub/");
    m_dialogs.Hit(1);
    EXPECT_TRUE(SelectDirectoryName("Choose a folder", &spec));
    EXPECT_EQ(std::string(spec.m_szPath), m_sHome + "/sub");
    EXPECT_EQ(m_dialogs.GetShown().back().sTitle, "Choose a folder");
}

TEST(FileChooser, ResolveMakesTheTypedPathAbsolute)
{
    const char* home = getenv("HOME");
    std::string h = home ? home : "";
    struct {
        const char* typed;
        std::string expect;
    } cases[] = {
        { "", "" },
        { "   ", "" },
        { "~", h },
        { "~/a/b/", h + "/a/b" },
        { "~x", "/base/~x" },
        { "rel/file", "/base/rel/file" },
        { "  /abs/path/  ", "/abs/path" },
        { "/", "/" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::FileChooser::Resolve(c.typed, "/base"), c.expect) << c.typed;
}

TEST(BlockMove, CopiesOverlappingAreasAndNothingForNoLength)
{
    char buf[] = "abcdef";
    BlockMove(buf, buf + 2, 4);
    EXPECT_STREQ(buf, "ababcd");
    BlockMove(buf + 1, buf, 0);
    BlockMove(buf + 1, buf, -3);
    EXPECT_STREQ(buf, "ababcd");
}
