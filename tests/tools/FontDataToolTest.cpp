// The built data carries the game's fonts inside MAIN.REZ under "FONTS\", where game.qnf's font
// families point, and their licences in the resources folder's licences/.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/rez/RezMgr.h"
#include "lib/font/QorFont.h"
#include "lib/font/QorText.h"
#include "lib/info/QorInfo.h"
#include "lib/rez/QorRezWrapRezMgr.h"
#include "support/TestEnv.h"

// One reader over the open archive serves the whole test: first for raw font bytes, then for
// game.qnf, then for the fonts the text object builds from that file. Each ASSERT ends the test at
// once, because the steps after it use what it checked.
TEST(FontDataTool, TheFontFamiliesLoadFromTheMainArchive)
{
    CRezMgr rezMgr;
    ASSERT_NE(rezMgr.Open((std::string(LEX_DATA_DIR) + "/MAIN.REZ").c_str(), 1, 0), 0);
    CQorRezWrapRezMgr rez(&rezMgr);
    std::vector<uint8_t> system, licence;
    // The packed bold face is compared with the installed one, so this font must exist at this
    // path on the machine running the test.
    ASSERT_TRUE(lextest::ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", &system));
    void* data = nullptr;
    long size = -1;
    ASSERT_TRUE(rez.Get("FONTS\\DEJAVUSANS-BOLD.TTF", &data, &size, nullptr, nullptr));
    // Building a vector from the pointer range compares length as well as bytes, and copies them,
    // so the buffer can be freed next.
    EXPECT_EQ(std::vector<uint8_t>((uint8_t*)data, (uint8_t*)data + size), system);
    delete[](char*) data;
    for (const char* name : { "DejaVu.txt", "ComicNeue.txt", "LeckerliOne.txt" }) {
        ASSERT_TRUE(lextest::ReadFile(std::string(LEX_DATA_DIR) + "/licences/" + name, &licence)) << name;
        EXPECT_GT(licence.size(), 100u) << name;
    }

    CQorInfo info;
    ASSERT_TRUE(info.Load("info\\game.qnf", &rez));
    ASSERT_TRUE(CQorFont::InitFreeTypeLibrary());
    {
        // The inner scope destroys the text object, which was given the reader, before the archive
        // closes.
        CQorText text;
        ASSERT_TRUE(text.Init(&info, &rez, nullptr, true));
        // Six family names share three faces; Chat, Tahoma and Arial resolve to the same face as
        // Primary.
        const struct {
            const char* family;
            const char* face;
        } kFaces[] = { { "Primary", "DejaVu Sans" }, { "Comic", "Comic Neue" }, { "Cartoon", "Leckerli One" },
            { "Chat", "DejaVu Sans" }, { "Tahoma", "DejaVu Sans" }, { "Arial", "DejaVu Sans" } };
        for (const auto& f : kFaces) {
            CQorTextFont* font = text.GetFont(f.family);
            ASSERT_NE(font, nullptr) << f.family;
            EXPECT_STREQ(font->m_pFont->GetFamilyName(), f.face) << f.family;
        }
        ASSERT_NE(text.GetDefaultFont(), nullptr);
        EXPECT_STREQ(text.GetDefaultFont()->m_sName, "Primary");
        int r[4] = { 0, 0, 300, 40 };
        EXPECT_TRUE(text.Draw(nullptr, nullptr, nullptr, "Lexitrope 2", r[0], r[1], r[2], r[3], "PRIMARY", 0,
            1300, 0, 255, 0, 0, 0, 0, 0, 3092 | 0x40, 0));
        EXPECT_GT(r[2] - r[0], 40);
    }
    rezMgr.Close();
}
