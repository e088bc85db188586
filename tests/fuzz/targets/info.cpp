// An information file (startup.qnf, game.qnf, the language files and those a theme brings): parsed as
// the game parses them, every value read through each typed getter, then handed to the text registry,
// which loads the "[font]" entries from the archive and lays out a line in each font it got.
#include <cstring>

#include "FuzzSupport.h"
#include "lib/font/QorFont.h"
#include "lib/font/QorText.h"
#include "lib/info/QorInfo.h"
#include "platform/host/ImageKit.h"

namespace {

fuzz::MemRez* s_pRez = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CQorFont::InitFreeTypeLibrary();
    s_pRez = new fuzz::MemRez;
    // The fonts the shipped information files name, as the archive holds them.
    fuzz::Bytes font = fuzz::ReadFile(fuzz::FontPath());
    s_pRez->items["FONTS\\DEJAVUSANS.TTF"] = font;
    s_pRez->items["FONTS\\PRIMARY.TTF"] = font;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CQorInfo info;
    if (!info.LoadFromBuf((const char*)data, (long)size))
        return 0;
    int elems = 0;
    for (CQorInfoType* t = info.GetFirstType(); t; t = t->Next()) {
        FUZZ_CHECK(t->GetTypeName());
        for (CQorInfoElem* e = t->GetFirstElem(); e && elems < 2000; e = e->Next(), ++elems) {
            for (CQorInfoElemParam* p = e->GetFirstParam(); p; p = p->Next()) {
                const char* name = p->GetName();
                FUZZ_CHECK(name);
                e->GetVal(name, nullptr);
                e->GetValInt(name, 0);
                e->GetValLong(name, 0);
                e->GetValUnsignedInt(name, 0);
                e->GetValUnsignedLong(name, 0);
                e->GetValInt64(name, 0);
                e->GetValFloat(name, 0);
                e->GetValDouble(name, 0);
                e->GetValBool(name, false);
            }
        }
        info.GetVal(t->GetTypeName(), "id", "HELLO", "val", nullptr, true);
    }
    CQorText text;
    if (text.Init(&info, s_pRez, "/usr/share/fonts/truetype/dejavu", true)) {
        CxImage image(48, 24, 24);
        int fonts = 0;
        for (CQorInfoElem* e = info.GetType("font") ? info.GetType("font")->GetFirstElem() : nullptr;
             e && fonts < 4; e = e->Next()) {
            const char* name = e->GetVal("name", nullptr);
            if (!name || !text.GetFont(name))
                continue;
            ++fonts;
            int l = 0, t = 0, r = 48, b = 24;
            text.Draw(&image, "Wg Ay", l, t, r, b, name, 0, 12 * 64, 0xFFFFFF, 255, 1, 1, 0, 128, 0, 0, 0);
        }
        text.Term();
    }
    return 0;
}
