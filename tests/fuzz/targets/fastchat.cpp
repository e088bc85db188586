// The Party chat's fast-chat menus, as the archive holds them: the input up to its first NUL byte is
// the root menu (DATA\FASTCHAT\ROOT.QNF); each part after a NUL is one more menu file, its first line
// the file's name (letters and digits; a part with any other name is left out) and the rest its
// text. The files are opened over a main archive as a folder, the tree is read as a Party game reads
// it, every phrase is looked up by its number, and the menus are opened and walked with the pointer
// the way a player opens them, sub-menus and their delayed opening included.
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "engine/rez/RezMgr.h"
#include "game/online/FastChatMgr.h"
#include "game/shell/Logics.h"
#include "game/kit/ShellGlobals.h"
#include "lib/font/QorFont.h"
#include "lib/font/QorText.h"
#include "lib/info/QorInfo.h"
#include "platform/host/SdlWindow.h"
#include "rezpack/RezPack.h"

namespace fs = std::filesystem;

namespace {

host::CSdlWindow* s_pWindow = nullptr;
fuzz::MemRez* s_pFonts = nullptr;
CQorInfo* s_pFontInfo = nullptr;
fuzz::Bytes s_Main;
std::string s_sTree;
int s_nMoves = 0;

const char kFonts[] = "[font]\nname=Primary\nfile=FONTS\\\\PRIMARY.TTF\ndefault=true\n";

void AddPicture(const char* set, int frame, int w, int h)
{
    FUZZ_CHECK(g_Kez.GetImageMgr()->AddImage(w, h, set, frame, 0));
}

bool PlainName(const std::string& s)
{
    if (s.empty() || s.size() > 40)
        return false;
    for (char c : s)
        if (!isalnum((unsigned char)c))
            return false;
    return true;
}

void WriteTo(const std::string& path, const char* data, size_t size)
{
    fs::create_directories(fs::path(path).parent_path());
    FILE* f = fopen(path.c_str(), "wb");
    FUZZ_CHECK(f);
    if (size)
        FUZZ_CHECK(fwrite(data, 1, size, f) == size);
    FUZZ_CHECK(fclose(f) == 0);
}

void Frame()
{
    g_dwGameTime += 40;
    g_FastChatMgr.Update();
    g_Kez.UpdateObjects(1);
}

// Every phrase below menu with a number above 0 (the only numbers a receiver looks up) comes back by
// it (the first of that number in the tree).
void CheckPhrases(const CFastChatMenu& menu, int depth)
{
    FUZZ_CHECK(depth <= 64);
    FUZZ_CHECK(menu.GetNumItems() >= 0 && menu.GetNumItems() <= FASTCHAT_MAX_ITEMS);
    for (int i = 0; i < menu.GetNumItems(); i++) {
        CFastChatItem* item = menu.GetItemAt(i);
        FUZZ_CHECK(item);
        if (item->GetType() == FASTCHAT_ITEM_MENU)
            CheckPhrases(*static_cast<CFastChatMenu*>(item), depth + 1);
        else if (static_cast<CFastChatString*>(item)->GetID() > 0)
            FUZZ_CHECK(g_FastChatMgr.GetChatStringFromID(static_cast<CFastChatString*>(item)->GetID()));
    }
}

// The pointer over each entry of an open menu in turn, into each sub-menu it opens.
void Walk(CFastChatMenu& menu, int depth)
{
    for (int i = 0; i < menu.GetNumItems() && s_nMoves < 200; i++) {
        CFastChatItem* item = menu.GetItemAt(i);
        const tagRECT& screen = menu.GetScreenRect();
        int x = screen.left + (item->m_Rect.left + item->m_Rect.right) / 2;
        int y = screen.top + (item->m_Rect.top + item->m_Rect.bottom) / 2;
        ++s_nMoves;
        g_FastChatMgr.OnMouseMove(0, x, y);
        for (int f = 0; f < 5; f++)
            Frame();
        if (item->GetType() == FASTCHAT_ITEM_MENU && depth < 10) {
            CFastChatMenu* sub = static_cast<CFastChatMenu*>(item);
            if (sub->IsActive())
                Walk(*sub, depth + 1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Mesa's softpipe, as the engine's tests use: the leak checker at exit trips over llvmpipe.
    setenv("GALLIUM_DRIVER", "softpipe", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    s_pWindow = new host::CSdlWindow;
    host::WindowDesc desc = { "fast chat fuzz", 64, 48, false, true, false };
    FUZZ_CHECK(s_pWindow->Open(desc));
    FUZZ_CHECK(g_Kez.Init(s_pWindow, 64, 48, 32, 0x1680) == 1);
    AddLogics(&g_Kez);
    CQorFont::InitFreeTypeLibrary();
    s_pFonts = new fuzz::MemRez;
    s_pFonts->items["FONTS\\PRIMARY.TTF"] = fuzz::ReadFile(fuzz::FontPath());
    s_pFontInfo = new CQorInfo;
    s_pFontInfo->LoadFromBuf(kFonts, (long)strlen(kFonts));
    FUZZ_CHECK(g_QorText.Init(s_pFontInfo, s_pFonts, nullptr, true));
    // The menus' pictures as the game's art has them: each width's top, row and bottom frames and
    // its highlight, the sub-menu arrow, and the set the menus' own pictures are made in.
    const int widths[] = { 152, 202, 302, 452 };
    const char* sets[] = { "GAME_LAYOUTS_PARTY_FASTCHAT_SMALL", "GAME_LAYOUTS_PARTY_FASTCHAT_MEDIUM",
        "GAME_LAYOUTS_PARTY_FASTCHAT_LARGE", "GAME_LAYOUTS_PARTY_FASTCHAT_JUMBO" };
    for (int i = 0; i < 4; i++) {
        AddPicture(sets[i], 1, widths[i], 12);
        AddPicture(sets[i], 2, widths[i], 32);
        AddPicture(sets[i], 3, widths[i], 12);
        AddPicture(sets[i], 4, widths[i] - 20, 30);
    }
    AddPicture("GAME_LAYOUTS_PARTY_FASTCHAT_ARROW", 1, 8, 12);
    AddPicture("GAME_LAYOUTS_PARTY_FASTCHAT_ROOT", 1000, 4, 4);
    std::string dir = fs::path(fuzz::WriteScratchFile("main.txt", nullptr, 0)).parent_path().string();
    const std::string game = "[text]\nid=HELLO\nval=Hello\n";
    WriteTo(dir + "/main/INFO/GAME.QNF", game.data(), game.size());
    std::string error;
    FUZZ_CHECK(RezPackFolder(dir + "/main", "MAIN", &s_Main, &error));
    s_sTree = dir + "/menus";
    g_dwGameTime = 1000;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::error_code ec;
    fs::remove_all(s_sTree, ec);
    std::string folder = s_sTree + "/DATA/FASTCHAT/";
    const char* p = reinterpret_cast<const char*>(data);
    const char* end = p + size;
    const char* nul = static_cast<const char*>(memchr(p, 0, size));
    WriteTo(folder + "ROOT.QNF", p, (size_t)((nul ? nul : end) - p));
    while (nul) {
        const char* part = nul + 1;
        nul = static_cast<const char*>(memchr(part, 0, (size_t)(end - part)));
        const char* partEnd = nul ? nul : end;
        const char* line = static_cast<const char*>(memchr(part, '\n', (size_t)(partEnd - part)));
        if (!line)
            continue;
        std::string name(part, line);
        if (!PlainName(name))
            continue;
        for (char& c : name)
            c = (char)toupper((unsigned char)c);
        if (!fs::exists(folder + name + ".QNF"))
            WriteTo(folder + name + ".QNF", line + 1, (size_t)(partEnd - line - 1));
    }
    FUZZ_CHECK(g_RezMgr.OpenFromMemory(s_Main.data(), (DWORD)s_Main.size()) == 1);
    FUZZ_CHECK(g_RezMgr.OpenAdditional(s_sTree.c_str(), 1));

    if (g_FastChatMgr.Init()) {
        CFastChatMenu& root = g_FastChatMgr.GetRoot();
        CheckPhrases(root, 0);
        for (int id : { -1, 0, 1, 99001 })
            g_FastChatMgr.GetChatStringFromID(id);
        s_nMoves = 0;
        if (g_FastChatMgr.ActivateRootMenu(300, 400)) {
            Frame();
            Walk(root, 0);
            g_FastChatMgr.OnScreenChange();
            if (root.GetNumItems() > 0) {
                const tagRECT& r = root.GetItemAt(0)->m_Rect;
                g_FastChatMgr.OnLButtonDown(0, root.GetScreenRect().left + (r.left + r.right) / 2,
                    root.GetScreenRect().top + (r.top + r.bottom) / 2);
            }
            g_FastChatMgr.OnLButtonDown(0, -5, -5);
            Frame();
        }
        g_FastChatMgr.CloseAllMenus();
        Frame();
    }
    g_FastChatMgr.Term();
    g_Kez.UpdateObjects(1);
    // The menus' pictures are made in the root set by their ids; the next input starts without them.
    g_Kez.GetImageMgr()->RemoveImageSet("GAME_LAYOUTS_PARTY_FASTCHAT_ROOT");
    AddPicture("GAME_LAYOUTS_PARTY_FASTCHAT_ROOT", 1000, 4, 4);
    g_RezMgr.Close();
    return 0;
}
