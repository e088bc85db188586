// The platform layer and the engine working as one: a folder of pictures, a sound and an animation
// is packed by rezpack, the archive is opened and loaded into a started engine, and a registered
// logic walks an animated sprite across the pages for 100 frames on a fixed clock and seed. The
// frames come out the same on every run, the sound reaches SDL's disk audio output, and under a
// private X server a photograph of the window shows the sprite.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/Ani.h"
#include "engine/AniMgr.h"
#include "engine/DynamicMgr.h"
#include "engine/ImageMgr.h"
#include "engine/ImageSet.h"
#include "engine/Kez.h"
#include "engine/LogicMgr.h"
#include "engine/Sound.h"
#include "engine/SoundMgr.h"
#include "engine/Sprite.h"
#include "engine/rez/RezDir.h"
#include "engine/rez/RezMgr.h"
#include "std/HostClock.h"
#include "platform/host/fake/FakeClock.h"
#include "std/HostRandom.h"
#include "platform/host/SdlWindow.h"
#include "platform/dsound/DirectSoundStream.h"
#include "platform/dsound/DSoundTestSupport.h"
#include "support/TestEnv.h"
#include "support/XServer.h"

extern char** environ;

namespace {

const int kWidth = 1024, kHeight = 768;
const DWORD kWindowed = 0x1680; // the game's windowed start
const int kFrames = 100;
const int kSpriteSize = 24;
const char* kTitle = "engine e2e test";

// The colours of the walker's three frames, red, green and blue in that order.
const uint8_t kFrameColours[3][3] = { { 230, 40, 30 }, { 40, 200, 60 }, { 30, 60, 220 } };

void Put16(std::vector<uint8_t>* v, uint32_t x)
{
    v->push_back((uint8_t)(x & 0xFF));
    v->push_back((uint8_t)((x >> 8) & 0xFF));
}

void Put32(std::vector<uint8_t>* v, uint32_t x)
{
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// A 24-bit bottom-up BMP of one colour with a magenta (colour-key) border a pixel wide.
std::vector<uint8_t> Bmp(const uint8_t rgb[3])
{
    const int w = kSpriteSize, h = kSpriteSize;
    const int stride = (w * 3 + 3) & ~3;
    std::vector<uint8_t> v;
    v.push_back('B');
    v.push_back('M');
    Put32(&v, (uint32_t)(54 + stride * h));
    Put32(&v, 0);
    Put32(&v, 54);
    Put32(&v, 40);
    Put32(&v, (uint32_t)w);
    Put32(&v, (uint32_t)h);
    Put16(&v, 1);
    Put16(&v, 24);
    Put32(&v, 0);
    Put32(&v, (uint32_t)(stride * h));
    Put32(&v, 2835);
    Put32(&v, 2835);
    Put32(&v, 0);
    Put32(&v, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            v.push_back(border ? 255 : rgb[2]);
            v.push_back(border ? 0 : rgb[1]);
            v.push_back(border ? 255 : rgb[0]);
        }
        for (int p = w * 3; p < stride; ++p)
            v.push_back(0);
    }
    return v;
}

// A 16-bit mono square wave.
std::vector<uint8_t> StepWav()
{
    std::vector<uint8_t> samples;
    for (int i = 0; i < 22050 / 4; ++i)
        Put16(&samples, (uint32_t)(uint16_t)((i / 25) % 2 ? 9000 : -9000));
    std::vector<uint8_t> v;
    for (char c : std::string("RIFF"))
        v.push_back((uint8_t)c);
    Put32(&v, (uint32_t)(4 + 24 + 8 + samples.size()));
    for (char c : std::string("WAVEfmt "))
        v.push_back((uint8_t)c);
    Put32(&v, 16);
    Put16(&v, 1);
    Put16(&v, 1);
    Put32(&v, 22050);
    Put32(&v, 44100);
    Put16(&v, 2);
    Put16(&v, 16);
    for (char c : std::string("data"))
        v.push_back((uint8_t)c);
    Put32(&v, (uint32_t)samples.size());
    v.insert(v.end(), samples.begin(), samples.end());
    return v;
}

// Next frame every 100 ms; the first command also plays the step sound.
std::vector<uint8_t> WalkAni()
{
    std::vector<uint8_t> v;
    Put32(&v, 0);
    Put32(&v, 0);
    Put32(&v, 0);
    Put32(&v, 3);
    Put32(&v, 4);
    Put32(&v, 0);
    Put32(&v, 0);
    Put32(&v, 0);
    for (char c : std::string("WALK"))
        v.push_back((uint8_t)c);
    for (int i = 0; i < 3; ++i) {
        Put16(&v, i == 0 ? ANICMD_SOUNDS : 0);
        for (int f : { 1, 0, 0, 0, 100, 0, 0, 0, 0 })
            Put16(&v, (uint32_t)f);
        if (i == 0) {
            for (char c : std::string("GAME_STEP"))
                v.push_back((uint8_t)c);
            v.push_back(0);
        }
    }
    return v;
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    ASSERT_TRUE(lextest::WriteFile(path, bytes.data(), bytes.size())) << path;
}

// Runs a program to its end with its output, errors too, in *out; its exit status, -1 when it did
// not run.
int RunTool(const std::vector<std::string>& args, std::string* out)
{
    return lextest::RunTool(args, out, lextest::ErrorOutput::kWithOutput);
}

// The folder the game's data would come from, packed into MAIN.REZ by the packer itself.
std::string PackArchive(const std::string& dir)
{
    std::string src = dir + "/src";
    for (const char* sub : { "", "/GAME", "/GAME/PICS", "/GAME/PICS/WALKER", "/GAME/SOUNDS", "/GAME/ANIS" })
        mkdir((src + sub).c_str(), 0755);
    for (int i = 0; i < 3; ++i)
        Write(src + "/GAME/PICS/WALKER/FRAME" + std::to_string(i + 1) + ".BMP", Bmp(kFrameColours[i]));
    Write(src + "/GAME/SOUNDS/STEP.WAV", StepWav());
    Write(src + "/GAME/ANIS/WALK.ANI", WalkAni());
    std::string out;
    std::string rez = dir + "/MAIN.REZ";
    EXPECT_EQ(RunTool({ LEX_REZPACK_EXE, src, rez }, &out), 0) << out;
    return rez;
}

// The walker: starts its animation, then moves right and a random step up or down every frame.
int WalkerLogic(CDynamic* object)
{
    CSprite* sprite = static_cast<CSprite*>(object);
    CLogic* logic = object->GetLogic();
    if (logic->GetState() == 0) {
        sprite->SetImage("GAME_WALKER");
        sprite->SetAni("GAME_WALK", 0);
        logic->SetState(1);
    }
    sprite->AddPos(6, (int)host::RandomBelow(5) - 2);
    sprite->UpdateAni();
    return 1;
}

// The game window on SDL's current driver, keeping a copy of the frame it presents when asked.
class CCapturingWindow : public host::CSdlWindow {
public:
    void Swap() override
    {
        if (!m_bCapture) {
            host::CSdlWindow::Swap();
            return;
        }
        int w = 0, h = 0;
        GetDrawableSize(&w, &h);
        m_nWidth = w;
        m_nHeight = h;
        m_frame.assign((size_t)w * h * 4, 0);
        ReadPixels(0, 0, w, h, m_frame.data());
        host::CSdlWindow::Swap();
    }
    // Red, green and blue of a pixel of the last frame.
    void Pixel(int x, int y, uint8_t rgb[3]) const
    {
        const uint8_t* p = m_frame.data() + ((size_t)y * m_nWidth + x) * 4;
        memcpy(rgb, p, 3);
    }
    uint64_t Checksum() const
    {
        uint64_t h = 1469598103934665603ull;
        for (uint8_t b : m_frame)
            h = (h ^ b) * 1099511628211ull;
        return h;
    }
    bool m_bCapture = false; // only the frame that is checked is read back
    int m_nWidth = 0, m_nHeight = 0;
    std::vector<uint8_t> m_frame;
};

struct RunResult {
    uint64_t checksum = 0;
    int x = 0, y = 0, frame = -1;
    int pan600 = 0, pan900 = 0; // pans of directional plays centred at 500, in decibel hundredths
    int refPan29 = 0, refPan100 = 0; // the same pans set by hand
};

// The pan a directional play left on the sound's newest instance.
LONG NewestPan(CSound* sound)
{
    CInstBufItem* last = sound->GetBuffer()->GetInstList()->GetFirst();
    while (last && last->Next())
        last = last->Next();
    return last ? last->GetInst()->GetPanDB() : 0;
}

// One whole run: start the engine on the window, load the archive's folders, walk for the frames
// (100 unless told). With an audio file the run ends only once the disk driver has written some of
// the step sound into it.
void RunScene(CCapturingWindow* window, const std::string& rezPath, RunResult* result,
    const std::string& audioFile = "", int frames = kFrames)
{
    host::FakeClock clock(10000);
    host::RandomSeed(20261218);
    CRezMgr rez;
    ASSERT_EQ(rez.Open(rezPath.c_str(), 1, 0), 1);
    CKez kez;
    ASSERT_EQ(kez.Init(window, kWidth, kHeight, 32, kWindowed), 1) << "error " << kez.GetInitError();
    ASSERT_NE(kez.GetDirectSoundMgr(), nullptr) << "no sound device";
    EXPECT_EQ(kez.GetSoundMgr()->AddSounds(rez.GetDirFromPath("GAME/SOUNDS"), "GAME", "_"), 1);
    EXPECT_EQ(kez.GetAniMgr()->AddAnis(rez.GetDirFromPath("GAME/ANIS"), "GAME", "_"), 1);
    // Magenta is transparent, as the game sets it at start-up.
    kez.GetImageMgr()->SetSourceColorKeyForBitDepth(255, 0, 255);
    EXPECT_EQ(kez.GetImageMgr()->AddImageSets(rez.GetDirFromPath("GAME/PICS"), "GAME", "_"), 1);
    ASSERT_NE(kez.GetImageMgr()->GetImageSet("GAME_WALKER"), nullptr);
    ASSERT_NE(kez.GetLogicMgr()->AddLogic(WalkerLogic, "WALKER", 0), nullptr);
    CSprite* walker = kez.GetDynamicMgr()->AddSprite(7, 100, 300, 10, "WALKER", 0);
    ASSERT_NE(walker, nullptr);
    for (int i = 0; i < frames; ++i) {
        window->m_bCapture = i == frames - 1;
        clock.Advance(25);
        kez.UpdateObjects(1);
        kez.DrawFixedObjects();
        kez.DrawDynamicObjects();
        kez.FullSwap();
        kez.GetSoundMgr()->UpdateEffects();
    }
    result->checksum = window->Checksum();
    result->x = walker->GetX();
    result->y = walker->GetY();
    result->frame = walker->GetImageIndex();

    // Directional plays with the distances the 1024-pixel view page gives.
    CSound* step = kez.GetSoundMgr()->GetSound("GAME_STEP");
    ASSERT_NE(step, nullptr);
    step->PlayDirectional(600, 500, 0, 0);
    result->pan600 = NewestPan(step);
    step->PlayDirectional(900, 500, 0, 0);
    result->pan900 = NewestPan(step);
    step->GetBuffer()->SetPan(29);
    result->refPan29 = step->GetBuffer()->GetPanDB();
    step->GetBuffer()->SetPan(100);
    result->refPan100 = step->GetBuffer()->GetPanDB();

    if (!audioFile.empty()) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(lextest::kPatienceMs);
        std::vector<uint8_t> heard;
        while (std::chrono::steady_clock::now() < until) {
            if (lextest::ReadFile(audioFile, &heard)
                && std::any_of(heard.begin(), heard.end(), [](uint8_t b) { return b != 0; }))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    kez.Term();
}

// Starts only the named test of this binary in a process of its own, with one variable set; its
// output comes through *fd.
pid_t StartChild(const char* test, const char* variable, const std::string& value, int* fd)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    setenv(variable, value.c_str(), 1);
    // The sanitized child checks for leaks when it ends; the system libraries' own are known.
    setenv("LSAN_OPTIONS", "suppressions=" LEX_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0", 0);
    pid_t pid = lextest::Spawn({ "/proc/self/exe", std::string("--gtest_filter=") + test }, fds[1],
        lextest::ErrorOutput::kWithOutput);
    unsetenv(variable);
    close(fds[1]);
    *fd = fds[0];
    return pid;
}

// Collects a started child's output and its exit status (-1 when it did not run or was killed).
int FinishChild(pid_t pid, int fd, std::string* out)
{
    char buf[4096];
    ssize_t n;
    out->clear();
    while ((n = read(fd, buf, sizeof(buf))) > 0)
        out->append(buf, (size_t)n);
    close(fd);
    if (pid < 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunChild(const char* test, const char* variable, const std::string& value, std::string* out)
{
    return lextest::RunTestInChild(test, variable, value, out, lextest::ErrorOutput::kWithOutput);
}

std::string Hex(uint64_t v)
{
    char buf[32];
    snprintf(buf, sizeof(buf), "%016llx", (unsigned long long)v);
    return buf;
}

// The engine draws with Mesa's softpipe here: the leak checker ending a sanitized process now and
// then crashes on the thread-local blocks of the LLVM library behind llvmpipe.
void UseSoftpipe()
{
    setenv("GALLIUM_DRIVER", "softpipe", 0);
}

} // namespace

TEST(EngineE2E, APackedArchiveRunsTheSameEveryTimeAndIsHeard)
{
    UseSoftpipe();
    if (const char* childRez = getenv("LEX_ENGINE_E2E_REZ")) {
        // A second process: the same run, its checksum reported to the parent.
        CCapturingWindow window;
        host::WindowDesc desc = { kTitle, kWidth, kHeight, false, true, false };
        ASSERT_TRUE(window.Open(desc));
        RunResult r;
        RunScene(&window, childRez, &r);
        printf("CHECKSUM=%s\n", Hex(r.checksum).c_str());
        return;
    }
    std::string dir = lextest::MakeTempDir("enginee2e");
    std::string rezPath = PackArchive(dir);
    std::string audio = dir + "/audio.raw";
    // The same run in another process, at the same time as this one.
    int childFd = -1;
    pid_t child = StartChild(
        "EngineE2E.APackedArchiveRunsTheSameEveryTimeAndIsHeard", "LEX_ENGINE_E2E_REZ", rezPath, &childFd);
    ASSERT_GT(child, 0);
    RunResult first;
    {
        dstest::ScopedEnv env;
        env.Set("SDL_AUDIODRIVER", "disk");
        env.Set("SDL_DISKAUDIOFILE", audio.c_str());
        // A little slower than the device could go, so the file stays small while the frames run.
        env.Set("SDL_DISKAUDIODELAY", "2");
        CCapturingWindow window;
        host::WindowDesc desc = { kTitle, kWidth, kHeight, false, true, false };
        ASSERT_TRUE(window.Open(desc));
        RunScene(&window, rezPath, &first, audio);

        // The walker took 100 steps of 6 pixels to the right, and its picture is there.
        EXPECT_EQ(first.x, 100 + 6 * kFrames);
        ASSERT_GE(first.frame, 1);
        ASSERT_LE(first.frame, 3);
        uint8_t rgb[3];
        window.Pixel(first.x, first.y, rgb);
        EXPECT_EQ(0, memcmp(rgb, kFrameColours[first.frame - 1], 3))
            << "at the walker " << (int)rgb[0] << "," << (int)rgb[1] << "," << (int)rgb[2];
        window.Pixel(first.x - kSpriteSize / 2, first.y - kSpriteSize / 2, rgb);
        EXPECT_EQ(0, rgb[0] | rgb[1] | rgb[2]) << "the colour-key border is not drawn";
        window.Pixel(100, 300, rgb);
        EXPECT_EQ(0, rgb[0] | rgb[1] | rgb[2]) << "nothing left behind where it started";
        EXPECT_EQ(first.pan600, first.refPan29) << "x = 600 from 500 pans 29";
        EXPECT_EQ(first.pan900, first.refPan100) << "x = 900 from 500 pans fully right";
    }
    std::vector<uint8_t> heard;
    ASSERT_TRUE(lextest::ReadFile(audio, &heard));
    size_t loud = 0;
    for (size_t i = 0; i + 1 < heard.size(); i += 2)
        loud += (int16_t)(heard[i] | heard[i + 1] << 8) != 0;
    EXPECT_GT(loud, 1000u) << "the step sound is in the disk driver's output (" << heard.size() << " bytes)";

    std::string out;
    EXPECT_EQ(FinishChild(child, childFd, &out), 0) << out;
    EXPECT_NE(out.find("CHECKSUM=" + Hex(first.checksum)), std::string::npos)
        << "another run, in a process of its own, draws the same frame; this one drew " << Hex(first.checksum)
        << "\n"
        << out;
    lextest::RemoveTree(dir);
}

// Under a private X server the game window, photographed from outside the process, shows the
// walker where the engine put it.
TEST(EngineE2E, TheWindowShowsTheSprite)
{
    UseSoftpipe();
    const char* rezPath = getenv("LEX_ENGINE_E2E_WINDOW");
    if (!rezPath) {
        // SDL keeps the video driver it started with for the whole process, so the window is
        // made in a process of its own: this binary again, running only this test.
        std::string ignored;
        if (RunTool({ "sh", "-c", "command -v Xvfb import xdotool" }, &ignored) != 0)
            GTEST_SKIP() << "Xvfb, ImageMagick's import or xdotool is not installed";
        std::string dir = lextest::MakeTempDir("enginee2ewin");
        std::string rez = PackArchive(dir);
        std::string out;
        int rc = RunChild("EngineE2E.TheWindowShowsTheSprite", "LEX_ENGINE_E2E_WINDOW", rez, &out);
        EXPECT_EQ(rc, 0) << out;
        EXPECT_NE(out.find("[       OK ]"), std::string::npos) << out;
        lextest::RemoveTree(dir);
        return;
    }
    const int screenW = 1280, screenH = 1024;
    lextest::XServer server;
    ASSERT_TRUE(server.Start(screenW, screenH)) << server.Error();
    server.UseInThisProcess();

    RunResult r;
    {
        CCapturingWindow window;
        host::WindowDesc desc = { kTitle, kWidth, kHeight, false, false, true };
        ASSERT_TRUE(window.Open(desc));
        // Fewer frames than the headless run: every frame costs a software-rendered present.
        RunScene(&window, rezPath, &r, "", 20);
        // The window keeps showing the last frame while it is photographed.
        lextest::WindowPlace g;
        for (int tries = 0; tries < 100 && g.x < 0; ++tries)
            if (!server.FindWindow(kTitle, &g) || g.x < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const int wx = g.x, wy = g.y;
        ASSERT_GE(wx, 0) << "the window was not found";
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(server.Photograph(&rgb)) << "import did not photograph the whole screen";
        auto at = [&](int x, int y) { return &rgb[((size_t)(wy + y) * screenW + (wx + x)) * 3]; };
        ASSERT_GE(r.frame, 1);
        EXPECT_EQ(0, memcmp(at(r.x, r.y), kFrameColours[r.frame - 1], 3)) << "the walker is on the screen";
        EXPECT_EQ(0, memcmp(at(r.x - 5, r.y + 5), kFrameColours[r.frame - 1], 3));
        const uint8_t black[3] = { 0, 0, 0 };
        EXPECT_EQ(0, memcmp(at(r.x - kSpriteSize, r.y), black, 3)) << "and nothing beside it";
        // A copy of the photograph for whoever wants to look at it.
        if (const char* keep = getenv("LEX_ENGINE_E2E_SHOT"))
            server.KeepPhotograph(keep);
    }
}
