// A theme archive (a .tez in the user folder or given with -theme:): the input up to its first NUL
// byte is the theme's description (its [Skin] section and its [Sprite N] and [Tile N] sections);
// the archive is packed around it with the game's packer, holding the description as SKINS\THEME.QNF
// and, for every name the description gives (the folder, the music track, each image set) that is a
// plain name of letters and digits, small pictures or a short track where the game looks for them.
// The archive is opened beside a main archive as start-up opens a theme archive, the themes are
// read, and every theme that loads is shown and animated. After the NUL: a flag byte (bit 0 Party,
// bit 1 the creation screen, bit 2 a restore, bit 4 switching to the next theme; no screen change,
// which only follows the display layer dropping every surface), then one byte a frame (at most 16),
// the time the frame moves the clock on, in 16 ms steps.
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "engine/rez/RezMgr.h"
#include "game/puzzle/PlayRound.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/SkinMgr.h"
#include "game/kit/User.h"
#include "game/shell/Logics.h"
#include "lib/info/QorInfo.h"
#include "platform/ddraw/PictureFiles.h"
#include "platform/host/SdlWindow.h"
#include "rezpack/RezPack.h"

namespace fs = std::filesystem;

namespace {

host::CSdlWindow* s_pWindow = nullptr;
fuzz::Bytes s_Main; // the main archive the theme archive is opened beside
fuzz::Bytes s_Bmp, s_Wav;
std::string s_sTree, s_sTez;

fuzz::Bytes Bmp(int w, int h)
{
    std::vector<BYTE> rows((size_t)w * h * 3);
    for (size_t i = 0; i < rows.size(); i++)
        rows[i] = (BYTE)(i * 13);
    fuzz::Bytes out;
    picfile::BuildBmpFile(&out, w, h, 24, rows.data(), w * 3, nullptr);
    return out;
}

// A tenth of a second of 8-bit mono silence.
fuzz::Bytes Wav()
{
    fuzz::Bytes w;
    auto text = [&](const char* s) { w.insert(w.end(), s, s + 4); };
    auto le = [&](uint32_t v, int n) {
        for (int i = 0; i < n; i++)
            w.push_back((uint8_t)(v >> (8 * i)));
    };
    const uint32_t samples = 2205;
    text("RIFF");
    le(36 + samples, 4);
    text("WAVE");
    text("fmt ");
    le(16, 4);
    le(1, 2);
    le(1, 2);
    le(22050, 4);
    le(22050, 4);
    le(1, 2);
    le(8, 2);
    text("data");
    le(samples, 4);
    w.insert(w.end(), samples, 128);
    return w;
}

bool PlainName(const char* s)
{
    if (!s || !*s || strlen(s) > 40)
        return false;
    for (; *s; s++)
        if (!isalnum((unsigned char)*s))
            return false;
    return true;
}

std::string Upper(std::string s)
{
    for (char& c : s)
        c = (char)toupper((unsigned char)c);
    return s;
}

void WriteTo(const std::string& path, const uint8_t* data, size_t size)
{
    fs::create_directories(fs::path(path).parent_path());
    FILE* f = fopen(path.c_str(), "wb");
    FUZZ_CHECK(f);
    if (size)
        FUZZ_CHECK(fwrite(data, 1, size, f) == size);
    FUZZ_CHECK(fclose(f) == 0);
}

void WriteTo(const std::string& path, const fuzz::Bytes& b)
{
    WriteTo(path, b.data(), b.size());
}

// The archive's folder tree around the description: what the theme names, where the game looks.
void BuildTree(const char* text, size_t size)
{
    std::error_code ec;
    fs::remove_all(s_sTree, ec);
    WriteTo(s_sTree + "/SKINS/THEME.QNF", reinterpret_cast<const uint8_t*>(text), size);
    CQorInfo info;
    if (!info.LoadFromBuf(text, (long)size))
        return;
    const char* folder = info.GetVal("Skin", nullptr, nullptr, "Folder", nullptr, true);
    if (!PlainName(folder))
        return;
    std::string base = s_sTree + "/SKINS/" + Upper(folder);
    WriteTo(base + "/1.BMP", s_Bmp);
    WriteTo(base + "/2.BMP", s_Bmp);
    const char* music = info.GetVal("Skin", nullptr, nullptr, "MusicFile", nullptr, true);
    if (PlainName(music))
        WriteTo(base + "/" + Upper(music) + ".WAV", s_Wav);
    for (const char* kind : { "Sprite", "Tile" })
        for (int n = 1; n <= CSkinItem::MAX_IMAGES; n++) {
            char type[32];
            snprintf(type, sizeof type, "%s %d", kind, n);
            const char* set = info.GetVal(type, nullptr, nullptr, "ImageSet", nullptr, true);
            if (PlainName(set) && !fs::exists(base + "/" + Upper(set)))
                for (const char* frame : { "/1.BMP", "/2.BMP", "/3.BMP" })
                    WriteTo(base + "/" + Upper(set) + frame, s_Bmp);
        }
}

void Frames(const uint8_t* steps, size_t n)
{
    for (size_t i = 0; i < n && i < 16; i++) {
        g_dwGameTime += (DWORD)steps[i] * 16;
        g_Kez.UpdateObjects(1);
    }
    g_Kez.DrawDynamicObjects();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Mesa's softpipe, as the engine's tests use: the leak checker at exit trips over llvmpipe.
    setenv("GALLIUM_DRIVER", "softpipe", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    s_pWindow = new host::CSdlWindow;
    host::WindowDesc desc = { "theme fuzz", 64, 48, false, true, false };
    FUZZ_CHECK(s_pWindow->Open(desc));
    FUZZ_CHECK(g_Kez.Init(s_pWindow, 64, 48, 32, 0x1680) == 1);
    AddLogics(&g_Kez);
    // The backgrounds a theme is painted into, cut to the part holding the top picture and the first
    // rows of the bottom tiles: painting whole screens would take most of each run.
    FUZZ_CHECK(g_Kez.GetImageMgr()->AddImage(600, 300, "PLAY_SCREENS", 1, 0));
    FUZZ_CHECK(g_Kez.GetImageMgr()->AddImage(600, 300, "CREATE_SCREENS", 1, 0));
    g_User.Clear();
    g_User.Init("Ann");
    // The track is the target's own; the player hears none of it.
    g_User.SetMusicMuted(true);
    // Large enough that the bottom picture tiles the screen in a few hundred copies.
    s_Bmp = Bmp(64, 64);
    s_Wav = Wav();
    std::string dir = fs::path(fuzz::WriteScratchFile("main.txt", nullptr, 0)).parent_path().string();
    const std::string game = "[text]\nid=HELLO\nval=Hello\n";
    WriteTo(dir + "/main/INFO/GAME.QNF", reinterpret_cast<const uint8_t*>(game.data()), game.size());
    std::string error;
    FUZZ_CHECK(RezPackFolder(dir + "/main", "MAIN", &s_Main, &error));
    s_sTree = dir + "/tree";
    s_sTez = dir + "/theme.tez";
    g_dwGameTime = 1000;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* nul = static_cast<const uint8_t*>(memchr(data, 0, size));
    size_t textSize = nul ? (size_t)(nul - data) : size;
    const uint8_t* controls = nul ? nul + 1 : data + size;
    size_t numControls = (size_t)(data + size - controls);
    uint8_t flags = numControls ? controls[0] : 0;
    const uint8_t* steps = numControls ? controls + 1 : controls;
    size_t numSteps = numControls ? numControls - 1 : 0;

    BuildTree(reinterpret_cast<const char*>(data), textSize);
    fuzz::Bytes tez;
    std::string error;
    // A name the packer cannot store leaves no archive, as no theme archive could be made of it.
    if (!RezPackFolder(s_sTree, "THEME", &tez, &error))
        return 0;
    WriteTo(s_sTez, tez);
    FUZZ_CHECK(g_RezMgr.OpenFromMemory(s_Main.data(), (DWORD)s_Main.size()) == 1);
    FUZZ_CHECK(g_RezMgr.OpenAdditional(s_sTez.c_str(), 0));

    Play_SetMode(flags & 1 ? PLAYMODE_PARTY : PLAYMODE_CLASSIC);
    g_bInCreateState = (flags & 2) != 0;
    if (g_SkinMgr.Init() && g_SkinMgr.GetNumItems() > 0) {
        FUZZ_CHECK(g_SkinMgr.GetNumItems() == 1);
        FUZZ_CHECK(g_SkinMgr.ActivateCurItem());
        Frames(steps, numSteps);
        if (flags & 4)
            g_SkinMgr.OnRestore();
        if (flags & 16)
            g_SkinMgr.ActivateNextItem();
        g_SkinMgr.Draw();
        Frames(steps, numSteps);
        g_SkinMgr.DeactivateItems();
    }
    g_SkinMgr.Term();
    g_Kez.UpdateObjects(1);
    g_RezMgr.Close();
    Play_SetMode(PLAYMODE_CLASSIC);
    g_bInCreateState = false;
    return 0;
}
