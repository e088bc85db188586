// The built data carries the information files: copies in the resources folder's info/ and the same
// files inside MAIN.REZ under "info\", where start-up's second try finds them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/rez/RezMgr.h"
#include "lib/info/QorInfo.h"
#include "lib/rez/QorRezWrapRezMgr.h"
#include "support/TestEnv.h"

TEST(InfoDataTool, FilesLandInTheResourcesFolderAndTheMainArchive)
{
    CRezMgr rezMgr;
    ASSERT_NE(rezMgr.Open((std::string(LEX_DATA_DIR) + "/MAIN.REZ").c_str(), 1, 0), 0);
    CQorRezWrapRezMgr rez(&rezMgr);
    for (const char* name :
        { "startup.qnf", "game.qnf", "build.qnf", "config.qnf", "language.qnf", "lang-english.qnf" }) {
        std::vector<uint8_t> source, copy;
        ASSERT_TRUE(lextest::ReadFile(std::string(LEX_SOURCE_DIR) + "/data/info/" + name, &source)) << name;
        ASSERT_TRUE(lextest::ReadFile(std::string(LEX_DATA_DIR) + "/info/" + name, &copy)) << name;
        EXPECT_EQ(copy, source) << name;

        void* data = nullptr;
        long size = -1;
        ASSERT_TRUE(rez.Get((std::string("info\\") + name).c_str(), &data, &size, nullptr, nullptr)) << name;
        EXPECT_EQ(std::vector<uint8_t>((uint8_t*)data, (uint8_t*)data + size), source) << name;
        delete[](char*) data;
    }
    CQorInfo info;
    ASSERT_TRUE(info.Load("info\\lang-english.qnf", &rez));
    EXPECT_STREQ(info.GetVal("string", "ID", "GAME_TITLE", "val", nullptr, true), "Lexitrope 2");
    rezMgr.Close();
}
