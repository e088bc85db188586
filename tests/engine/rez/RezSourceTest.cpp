// Archive sources: disk folders read as archives, archive files read on demand, and archives read
// whole from the resources folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/rez/RezBytes.h"
#include "engine/rez/RezDir.h"
#include "engine/rez/RezFileDirectoryEmulation.h"
#include "engine/rez/RezMgr.h"
#include "std/LogHook.h"
#include "platform/host/HostPaths.h"
#include "support/TestEnv.h"

using namespace reztest;

namespace {

struct TempDir {
    std::string path = lextest::MakeTempDir("rezsrc");
    ~TempDir() { lextest::RemoveTree(path); }
    void File(const std::string& rel, const std::string& data) const
    {
        ASSERT_TRUE(lextest::WriteFile(path + "/" + rel, data));
    }
    void Dir(const std::string& rel) const { ASSERT_EQ(mkdir((path + "/" + rel).c_str(), 0755), 0); }
    void Write(const std::string& rel, const Bytes& b) const
    {
        ASSERT_TRUE(lextest::WriteFile(path + "/" + rel, b.Data(), b.Size()));
    }
};

std::string Loaded(CRezItm* item)
{
    if (!item || !item->Load())
        return "(none)";
    std::string s((const char*)item->Load(), item->GetSize());
    item->UnLoad();
    return s;
}

// An open manager over an empty main archive, ready for folders and files to be merged.
struct EmptyMain {
    Bytes image = Header("", 0, 0, 168);
    CRezMgr mgr;
    EmptyMain() { EXPECT_EQ(mgr.OpenFromMemory(image.Data(), image.Length()), 1); }
};

int g_nLogLines;
bool CountLog(CQorLog*, const char*, va_list)
{
    g_nLogLines++;
    return true;
}

} // namespace

TEST(RezSource, FolderWalkTurnsFoldersAndFilesIntoTheTree)
{
    TempDir t;
    t.Dir("images");
    t.File("images/Back.pcx", "picture!");
    t.File("images/noext", "raw");
    t.File("images/notes.markdown", "too long an extension");
    t.File("README.txt", "read me");
    t.File("later.txt", "never read before it goes");
    EmptyMain m;
    g_nLogLines = 0;
    QorLog_SetWriter(CountLog);
    QorLog_SetAppLog(reinterpret_cast<CQorLog*>(&g_nLogLines));
    ASSERT_EQ(m.mgr.OpenAdditional(t.path.c_str(), 0), 1);
    QorLog_SetAppLog(nullptr);
    QorLog_SetWriter(nullptr);
    EXPECT_EQ(g_nLogLines, 1); // the over-long extension

    CRezDir* images = m.mgr.GetDirFromPath("images");
    ASSERT_NE(images, nullptr);
    EXPECT_STREQ(images->GetDirName(), "IMAGES");
    CRezItm* back = images->GetRez("BACK", CRezMgr::StrToType("PCX"));
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->GetName(), "BACK");
    EXPECT_EQ(back->GetSize(), 8u);
    EXPECT_EQ(back->GetPos(), 0u);
    EXPECT_EQ(Loaded(back), "picture!");
    EXPECT_EQ(Loaded(m.mgr.GetRezFromDosPath("IMAGES\\back.PCX")), "picture!");
    CRezItm* noext = images->GetRez("NOEXT", 0);
    ASSERT_NE(noext, nullptr);
    EXPECT_EQ(Loaded(noext), "raw");
    // The over-long extension is skipped, not cut to four letters or typed 0.
    EXPECT_EQ(images->GetRez("NOTES", 0), nullptr);
    EXPECT_EQ(images->GetRez("NOTES", CRezMgr::StrToType("MARK")), nullptr);
    EXPECT_EQ(Loaded(m.mgr.GetRezFromDosPath("readme.txt")), "read me");
    // Reading in pieces goes to the loose file at offsets inside it.
    char buf[4];
    EXPECT_EQ(back->Read(buf, 4, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "ure!");

    // A file that vanished after the walk leaves its item in the tree, failing to load.
    unlink((t.path + "/later.txt").c_str());
    CRezItm* gone = m.mgr.GetRezFromDosPath("later.txt");
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->Load(), nullptr);
}

TEST(RezSource, AtMostFourLooseFilesStayOpen)
{
    TempDir t;
    for (int i = 1; i <= 5; i++)
        t.File("f" + std::to_string(i) + ".bin", "data" + std::to_string(i));
    EmptyMain m;
    ASSERT_EQ(m.mgr.OpenAdditional(t.path.c_str(), 0), 1);
    std::vector<CRezFileSingleFile*> files;
    for (int i = 1; i <= 5; i++) {
        CRezItm* item = m.mgr.GetRezFromDosPath(("f" + std::to_string(i) + ".bin").c_str());
        ASSERT_NE(item, nullptr);
        char buf[5];
        ASSERT_EQ(item->Read(buf, 5, 0), 5u);
        EXPECT_EQ(std::string(buf, 5), "data" + std::to_string(i));
        files.push_back(static_cast<CRezFileSingleFile*>(item->GetRezFile()));
        if (i == 4) {
            // Reading an open file again does not make it the newest.
            ASSERT_EQ(m.mgr.GetRezFromDosPath("f1.bin")->Read(buf, 1, 0), 1u);
        }
    }
    EXPECT_FALSE(files[0]->IsOpen());
    for (int i = 1; i < 5; i++)
        EXPECT_TRUE(files[i]->IsOpen()) << i;
    EXPECT_EQ(files[0]->GetFolder()->GetNumOpen(), 4);
    // The closed one opens again on demand, closing the oldest of the others.
    char buf[5];
    EXPECT_EQ(m.mgr.GetRezFromDosPath("f1.bin")->Read(buf, 5, 0), 5u);
    EXPECT_FALSE(files[1]->IsOpen());
    EXPECT_EQ(files[0]->GetFolder()->GetNumOpen(), 4);
}

TEST(RezSource, ThemesAddWhileOptionalArchivesReplace)
{
    Bytes main = SimpleArchive({ { "OK", CRezMgr::StrToType("PCX"), "main" } }, "GAME");
    TempDir theme, extra;
    theme.Dir("game");
    theme.File("game/ok.pcx", "theme");
    theme.File("game/more.pcx", "more");
    extra.Dir("Game");
    extra.File("Game/OK.pcx", "extra");
    CRezMgr mgr;
    ASSERT_EQ(mgr.OpenFromMemory(main.Data(), main.Length()), 1);
    ASSERT_EQ(mgr.OpenAdditional(theme.path.c_str(), 0), 1);
    EXPECT_EQ(Loaded(mgr.GetRezFromPath("GAME_OK", CRezMgr::StrToType("PCX"))), "main");
    EXPECT_EQ(Loaded(mgr.GetRezFromPath("GAME_MORE", CRezMgr::StrToType("PCX"))), "more");
    ASSERT_EQ(mgr.OpenAdditional(extra.path.c_str(), 1), 1);
    EXPECT_EQ(Loaded(mgr.GetRezFromPath("GAME_OK", CRezMgr::StrToType("PCX"))), "extra");
    EXPECT_EQ(mgr.GetNumSources(), 3);
}

TEST(RezSource, FolderWalkDoesNotFollowALinkIntoALoop)
{
    TempDir t;
    t.Dir("a");
    t.File("a/x.txt", "x");
    ASSERT_EQ(symlink("..", (t.path + "/a/up").c_str()), 0);
    ASSERT_EQ(symlink(t.path.c_str(), (t.path + "/a/self").c_str()), 0);
    EmptyMain m;
    ASSERT_EQ(m.mgr.OpenAdditional(t.path.c_str(), 0), 1);
    EXPECT_NE(m.mgr.GetRezFromDosPath("a\\x.txt"), nullptr);
    // The links are directories in the tree, but nothing is read below them.
    CRezDir* up = m.mgr.GetDirFromPath("A_UP");
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->GetFirstSubDir(), nullptr);
    EXPECT_EQ(up->GetFirstType(), nullptr);
}

TEST(RezSource, FolderOrFileAsTheMainArchive)
{
    TempDir t;
    t.Dir("folder");
    t.File("folder/a.txt", "alpha");
    Bytes image = SimpleArchive({ { "B", CRezMgr::StrToType("TXT"), "beta" } });
    t.Write("arch.rez", image);

    CRezMgr mgr;
    ASSERT_EQ(mgr.Open((t.path + "/folder").c_str(), 1, 0), 1);
    EXPECT_EQ(Loaded(mgr.GetRezFromDosPath("a.txt")), "alpha");
    EXPECT_EQ(mgr.Reset(), 1);
    EXPECT_EQ(Loaded(mgr.GetRezFromDosPath("a.txt")), "alpha");
    mgr.Close();

    ASSERT_EQ(mgr.Open((t.path + "/arch.rez").c_str(), 1, 0), 1);
    EXPECT_EQ(Loaded(mgr.GetRezFromDosPath("b.txt")), "beta");
    mgr.Close();
    EXPECT_EQ(mgr.Open((t.path + "/arch.rez").c_str(), 0, 0), 0); // only read-only opens

    // A file source never creates: both flags together are refused without touching the disk.
    CRezFile file(&mgr);
    EXPECT_EQ(file.Open((t.path + "/new.rez").c_str(), 1, 1), 0);
    struct stat st;
    EXPECT_NE(stat((t.path + "/new.rez").c_str(), &st), 0);
}

TEST(RezSource, ThemeArchiveFilesAreReadOnDemand)
{
    TempDir t;
    std::string big(10000, 'z');
    Bytes theme = SimpleArchive(
        { { "SKIN", CRezMgr::StrToType("QNF"), "[skin]" }, { "BIG", CRezMgr::StrToType("WAV"), big } },
        "SKINS");
    t.Write("mine.tez", theme);
    EmptyMain m;
    ASSERT_EQ(m.mgr.OpenAdditional((t.path + "/mine.tez").c_str(), 0), 1);
    EXPECT_EQ(Loaded(m.mgr.GetRezFromPath("SKINS_SKIN", CRezMgr::StrToType("QNF"))), "[skin]");
    CRezItm* item = m.mgr.GetRezFromPath("SKINS_BIG", CRezMgr::StrToType("WAV"));
    ASSERT_NE(item, nullptr);
    std::string pieces;
    char buf[4096];
    while (DWORD n = item->Read(buf, sizeof(buf), REZ_READ_CURRENT))
        pieces.append(buf, n);
    EXPECT_EQ(pieces, big);

    // A file shorter than a header, and a missing file, are refused.
    t.File("short.tez", "tiny");
    EXPECT_EQ(m.mgr.OpenAdditional((t.path + "/short.tez").c_str(), 0), 0);
    EXPECT_EQ(m.mgr.OpenAdditional((t.path + "/missing.tez").c_str(), 0), 0);
    // Without a main archive nothing is merged.
    CRezMgr closed;
    EXPECT_EQ(closed.OpenAdditional((t.path + "/mine.tez").c_str(), 0), 0);
}

TEST(RezSource, ArchivesFromTheResourcesFolder)
{
    TempDir res;
    res.Write("MAIN.REZ", SimpleArchive({ { "A", CRezMgr::StrToType("TXT"), "main" } }, "INFO"));
    res.Write("EXTRA.REZ", SimpleArchive({ { "A", CRezMgr::StrToType("TXT"), "extra" } }, "INFO"));
    res.Dir("themefolder");
    res.File("themefolder/t.txt", "theme");
    host::SetResourcesDir(res.path.c_str());
    void* module = &res; // any non-null handle

    CRezMgr mgr;
    EXPECT_EQ(mgr.OpenFromResource(nullptr, "MAIN"), 0);
    EXPECT_EQ(mgr.OpenFromResource(module, nullptr), 0);
    EXPECT_EQ(mgr.OpenFromResource(module, "NOSUCH"), 0);
    ASSERT_EQ(mgr.OpenFromResource(module, "MAIN"), 1);
    EXPECT_EQ(Loaded(mgr.GetRezFromDosPath("info\\a.txt")), "main");
    EXPECT_EQ(mgr.OpenAdditionalFromResource(module, "PARTNER", 1), 0);
    ASSERT_EQ(mgr.OpenAdditionalFromResource(module, "EXTRA", 1), 1);
    EXPECT_EQ(Loaded(mgr.GetRezFromDosPath("info\\a.txt")), "extra");
    // The archives' pages given back are read again from their files, the items unchanged.
    mgr.ReleaseMappedPages();
    EXPECT_EQ(Loaded(mgr.GetRezFromDosPath("info\\a.txt")), "extra");
    // A bare name is looked for in the resources folder.
    ASSERT_EQ(mgr.OpenAdditional("themefolder", 0), 1);
    EXPECT_EQ(Loaded(mgr.GetRezFromDosPath("t.txt")), "theme");
    EXPECT_EQ(mgr.OpenAdditional("nothing-here", 0), 0);
    // The images mapped or read whole belong to the manager and go at Close (the leak checker
    // watches).
    mgr.Close();
    host::SetResourcesDir(nullptr);
}
