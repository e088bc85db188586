// The animation interpreter on a sprite: time and frame delays, the frame actions, the coordinate
// modes, the control states, user values, sounds and the saved record.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/Ani.h"
#include "engine/AniProg.h"
#include "engine/Archiver.h"
#include "engine/SoundTestSupport.h"
#include "engine/Image.h"
#include "engine/ImageSet.h"
#include "engine/Sprite.h"

namespace {

// Frames first..last of a set, with pictures that are never drawn; the set owns them.
class CFrames {
public:
    // Builds a new set and gives the sprite a plain pointer to it, so this object must outlive the
    // sprite's use of its frames.
    void Attach(CKez* kez, CSprite* sprite, int first, int last)
    {
        m_set.reset(new CImageSet(kez, 0, 0));
        m_set->Init("TEST_FRAMES");
        // Each picture goes in under its own number. With 1 to 3 there is no frame 0, so stepping
        // on from 3 leads to 1.
        for (int i = first; i <= last; ++i)
            m_set->AddImage(new CImage(kez, 0, 0), i);
        sprite->SetImage(m_set.get(), first);
    }

private:
    std::unique_ptr<CImageSet> m_set;
};

// One animation command, its numbers in the order AniBytes writes them. The tests fill it by
// position, so moving a field here changes the meaning of each initialiser below. The delay counts
// milliseconds, or updates when ANICMD_FRAMEDELAY is set; an empty sounds string means no sound.
struct Cmd {
    int flags, action, state, coord, image, delay, user, x, y;
    std::string sounds;
};

// Appends the low 16 bits, low byte first. A negative number keeps its two's complement form: -4
// is 0xFFFC and becomes FC FF.
void Put16(std::vector<uint8_t>* v, int x)
{
    v->push_back((uint8_t)(x & 0xFF));
    v->push_back((uint8_t)((x >> 8) & 0xFF));
}

void Put32(std::vector<uint8_t>* v, uint32_t x)
{
    Put16(v, (int)(x & 0xFFFF));
    Put16(v, (int)(x >> 16));
}

// Builds an animation in memory the way CAni::Init reads it: a header of eight 32-bit words, of
// which the fourth is the number of commands, then ten 16-bit words for each command. One command
// without a sound therefore takes 32 + 20 = 52 bytes.
std::vector<uint8_t> AniBytes(const std::vector<Cmd>& cmds)
{
    std::vector<uint8_t> v;
    Put32(&v, 0);
    Put32(&v, 0);
    Put32(&v, 0);
    Put32(&v, (uint32_t)cmds.size());
    Put32(&v, 0);
    Put32(&v, 0);
    Put32(&v, 0);
    Put32(&v, 0);
    for (const Cmd& c : cmds) {
        // The sound flag follows from the name, so a test cannot set one without the other. The
        // name comes after the ten words, ended by a zero byte, and makes its command longer than
        // the others.
        int flags = c.flags | (c.sounds.empty() ? 0 : ANICMD_SOUNDS);
        for (int f : { flags, c.action, c.state, c.coord, c.image, c.delay, c.user, c.x, c.y, 0 })
            Put16(&v, f);
        if (!c.sounds.empty()) {
            v.insert(v.end(), c.sounds.begin(), c.sounds.end());
            v.push_back(0);
        }
    }
    return v;
}

// An engine, a sprite showing frame 1 of frames 1 to 3, and its interpreter.
class AniProgTest : public ::testing::Test {
protected:
    // The sprite must have its frames before the interpreter is attached to it. The engine flags
    // are a parameter so that a derived fixture can choose them before Init runs.
    explicit AniProgTest(DWORD engineFlags = 0)
        : m_kez(true)
        , m_sprite(&m_kez, 1, 0)
        , m_prog(&m_kez, 1, 0)
    {
        m_kez.SetEngineFlags(engineFlags);
        m_frames.Attach(&m_kez, &m_sprite, 1, 3);
        m_prog.Init(&m_sprite);
    }

    // Loads the commands into m_ani and starts the interpreter on them; nothing runs until the
    // first Update. A failed Init leaves only this helper, not the test that called it.
    void Run(const std::vector<Cmd>& cmds)
    {
        std::vector<uint8_t> bytes = AniBytes(cmds);
        ASSERT_EQ(m_ani.Init(m_kez.GetSoundMgr(), bytes.data(), (DWORD)bytes.size(), 0), 1);
        m_prog.SetAni(&m_ani);
    }

    // The order of the members matters: the mixer is there before the engine and outlives it, and
    // the engine exists before the sprite and the interpreter that receive its address. The
    // frames, declared last, are destroyed first, while the engine still stands.
    dstest::ScopedMixer m_mixer;
    CSoundTestKez m_kez;
    CSprite m_sprite;
    CAniProg m_prog;
    CAni m_ani;
    CFrames m_frames;
};

} // namespace

TEST_F(AniProgTest, ThreeTimedCommandsStepTheFramesWithoutCarryingTime)
{
    Run({ { 0, 1, 0, 0, 0, 100, 0, 0, 0, "" }, { 0, 1, 0, 0, 0, 100, 0, 0, 0, "" },
        { 0, 1, 0, 0, 0, 100, 0, 0, 0, "" } });
    EXPECT_FALSE(m_prog.IsFinished());
    // 40 ms a frame: the summed time reaches 100 on every third update after a change (120 ms), and
    // the 20 ms beyond are dropped.
    const int frames40[] = { 2, 2, 2, 3, 3, 3, 1, 1, 1, 2 };
    // If the spare 20 ms were carried over, the second wait would end one update earlier (20 + 40
    // + 40 = 100) and update 5 would already show frame 1.
    for (int i = 0; i < 10; ++i) {
        m_prog.Update(40);
        EXPECT_EQ(m_sprite.GetImageIndex(), frames40[i]) << "update " << i;
    }
    m_prog.SetAni(&m_ani);
    m_sprite.SetImage(1);
    // A step of exactly 100 ms is enough to end a delay of 100, so now the frame changes on each
    // update.
    const int frames100[] = { 2, 3, 1, 2 };
    for (int f : frames100) {
        m_prog.Update(100);
        EXPECT_EQ(m_sprite.GetImageIndex(), f);
    }
}

TEST_F(AniProgTest, AFrameDelayOfTwoRunsTheNextCommandOnTheThirdUpdate)
{
    Run({ { ANICMD_FRAMEDELAY, 1, 0, 0, 0, 2, 0, 0, 0, "" },
        { ANICMD_FRAMEDELAY, 1, 0, 0, 0, 2, 0, 0, 0, "" } });
    const int frames[] = { 2, 2, 2, 3, 3, 3, 1 };
    for (int i = 0; i < 7; ++i) {
        // 1000 ms would end a delay of 2 ms at once. That frame 2 stays for three updates shows
        // that updates are counted here, not time.
        m_prog.Update(1000);
        EXPECT_EQ(m_sprite.GetImageIndex(), frames[i]) << "update " << i;
    }
}

TEST_F(AniProgTest, StateNineStopsAndTheStopCommandsDelayRunsOut)
{
    Run({ { 0, 1, 0, 0, 0, 0, 5, 0, 0, "" }, { 0, 1, 9, 0, 0, 50, 6, 0, 0, "" } });
    EXPECT_EQ(m_prog.Update(10), 6) << "command 0 has no delay: the next command's value";
    EXPECT_EQ(m_sprite.GetImageIndex(), 2);
    EXPECT_EQ(m_prog.Update(10), 6);
    EXPECT_EQ(m_sprite.GetImageIndex(), 3);
    EXPECT_TRUE(m_prog.IsStopped());
    EXPECT_FALSE(m_prog.IsFinished()) << "the stop command's own 50 ms are still running";
    // Four updates bring the stop command to 40 of its 50 ms; the fifth reaches 50 and finishes
    // it.
    for (int i = 0; i < 4; ++i)
        m_prog.Update(10);
    EXPECT_FALSE(m_prog.IsFinished());
    m_prog.Update(10);
    EXPECT_TRUE(m_prog.IsFinished());
    // Once finished, further updates change neither the frame nor the command, but still return
    // the stop command's user value.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(m_prog.Update(10), 6);
        EXPECT_EQ(m_sprite.GetImageIndex(), 3);
        EXPECT_EQ(m_prog.GetCommandIndex(), 1);
    }
    m_prog.SetCommand(0);
    m_prog.Update(10);
    EXPECT_EQ(m_sprite.GetImageIndex(), 1) << "SetCommand starts it again";
}

TEST_F(AniProgTest, StateSevenLoopsBackToCommandOneAndStateEightKeepsItsDelay)
{
    Run({ { 0, 0, 0, 3, 0, 0, 0, 77, 0, "" }, { 0, 1, 0, 0, 0, 0, 0, 0, 0, "" },
        { 0, 1, 7, 0, 0, 0, 0, 0, 0, "" } });
    m_prog.Update(10);
    EXPECT_EQ(m_sprite.GetX(), 77);
    // Command 0 is the one that places the sprite at 77, so clearing X makes a second run of it
    // visible.
    m_sprite.SetX(0);
    const int index[] = { 2, 1, 2, 1, 2, 1 };
    // Command 1 is next at this point. Running it moves the index to 2; running command 2, with
    // state 7, sends it back to 1.
    for (int i : index) {
        m_prog.Update(10);
        EXPECT_EQ(m_prog.GetCommandIndex(), i);
    }
    EXPECT_EQ(m_sprite.GetX(), 0) << "command 0 never ran again";

    CAni restart;
    std::vector<uint8_t> bytes
        = AniBytes({ { 0, 1, 0, 0, 0, 0, 0, 0, 0, "" }, { 0, 1, 8, 0, 0, 30, 0, 0, 0, "" } });
    // These commands name no sound, so no sound manager is passed.
    ASSERT_EQ(restart.Init(nullptr, bytes.data(), (DWORD)bytes.size(), 0), 1);
    m_sprite.SetImage(1);
    m_prog.SetAni(&restart);
    m_prog.Update(10);
    m_prog.Update(10);
    EXPECT_EQ(m_sprite.GetImageIndex(), 3);
    EXPECT_EQ(m_prog.GetCommandIndex(), 0);
    EXPECT_EQ(m_prog.GetDelay(), 30u) << "the restart keeps the delay";
    // Two updates make 20 of the 30 ms, so the frame holds; the third ends the delay and command 0
    // steps from frame 3 round to 1.
    m_prog.Update(10);
    m_prog.Update(10);
    EXPECT_EQ(m_sprite.GetImageIndex(), 3);
    m_prog.Update(10);
    EXPECT_EQ(m_sprite.GetImageIndex(), 1);
}

TEST_F(AniProgTest, CoordinateModes)
{
    Run({ { 0, 0, 0, 2, 0, 0, 0, 5, 2, "" }, { 0, 0, 0, 1, 0, 0, 0, -4, 9, "" },
        { 0, 0, 0, 3, 0, 0, 0, 300, 40, "" }, { 0, 0, 0, 0, 0, 0, 0, 1, 1, "" } });
    m_sprite.SetX(100);
    m_sprite.SetY(50);
    m_sprite.SetDrawFlag(DRAWFLAG_MIRROR);
    m_prog.Update(10);
    // Only X is turned round by the mirror flag: 100 - 5 = 95, while Y goes down as usual, 50 + 2
    // = 52.
    EXPECT_EQ(m_sprite.GetX(), 95) << "mode 2 on a mirrored sprite moves it left";
    EXPECT_EQ(m_sprite.GetY(), 52);
    m_prog.Update(10);
    // Mode 1 sets the adjustment and leaves the position alone. The sprite is still mirrored, yet
    // -4 keeps its sign.
    EXPECT_EQ(m_sprite.GetAdjX(), -4);
    EXPECT_EQ(m_sprite.GetAdjY(), 9);
    EXPECT_EQ(m_sprite.GetX(), 95);
    m_prog.Update(10);
    EXPECT_EQ(m_sprite.GetAdjX(), 0) << "every command clears the adjustment";
    EXPECT_EQ(m_sprite.GetX(), 300);
    EXPECT_EQ(m_sprite.GetY(), 40);
    m_prog.Update(10);
    EXPECT_EQ(m_sprite.GetX(), 300) << "mode 0 leaves the position";
    m_sprite.ClearDrawFlag(DRAWFLAG_MIRROR);
    // After the last command the first runs again. Without the mirror flag its 5 is added: 300 + 5
    // = 305.
    m_prog.Update(10);
    EXPECT_EQ(m_sprite.GetX(), 305);
}

TEST_F(AniProgTest, FrameActionsAndFrameConditions)
{
    struct Case {
        int action, image, from, to;
    };
    // The image number is the frame to show for action 3 and the number of steps for 6 and 7. Five
    // steps up from 1 give 3 and five down from 3 give 1; with three frames, stopping at the end
    // and wrapping round lead to the same result. Action 42 leaves the frame as it is.
    const Case cases[] = {
        { 1, 0, 3, 1 },
        { 2, 0, 1, 3 },
        { 2, 0, 3, 2 },
        { 3, 2, 1, 2 },
        { 4, 0, 3, 1 },
        { 5, 0, 1, 3 },
        { 6, 1, 1, 2 },
        { 6, 5, 1, 3 },
        { 7, 1, 3, 2 },
        { 7, 5, 3, 1 },
        { 0, 0, 2, 2 },
        { 42, 0, 2, 2 },
    };
    for (const Case& c : cases) {
        CAni one;
        // State 6 stays on its command, and one update is made, so each row sees its action
        // exactly once.
        std::vector<uint8_t> bytes = AniBytes({ { 0, c.action, 6, 0, c.image, 0, 0, 0, 0, "" } });
        ASSERT_EQ(one.Init(nullptr, bytes.data(), (DWORD)bytes.size(), 0), 1);
        m_sprite.SetImage(c.from);
        m_prog.SetAni(&one);
        m_prog.Update(10);
        EXPECT_EQ(m_sprite.GetImageIndex(), c.to) << "action " << c.action << " from " << c.from;
    }
    // Step up to the last frame, then go on: action 1 with control state 3.
    Run({ { 0, 1, 3, 0, 0, 0, 0, 0, 0, "" }, { 0, 0, 9, 3, 0, 0, 0, 11, 0, "" } });
    m_sprite.SetImage(1);
    m_prog.Update(10);
    EXPECT_EQ(m_prog.GetCommandIndex(), 0);
    // The state is judged after the action: this update starts on frame 2, steps to 3 and goes on
    // to command 1 at once.
    m_prog.Update(10);
    EXPECT_EQ(m_sprite.GetImageIndex(), 3);
    EXPECT_EQ(m_prog.GetCommandIndex(), 1);
    struct StateCase {
        int state, image, frame;
        bool advances;
    };
    // Action 0 keeps the frame, so only the state decides. State 1 goes on at frame 2 because that
    // is its image number, and stays at 3; state 2 goes on at the first frame; state 5 goes on at
    // 2 but not at the last. States 6 and 100 stay.
    const StateCase states[] = { { 1, 2, 2, true }, { 1, 2, 3, false }, { 2, 0, 1, true }, { 2, 0, 2, false },
        { 4, 0, 2, true }, { 5, 0, 2, true }, { 5, 0, 3, false }, { 6, 0, 3, false }, { 100, 0, 3, false } };
    for (const StateCase& s : states) {
        CAni one;
        std::vector<uint8_t> bytes
            = AniBytes({ { 0, 0, s.state, 0, s.image, 0, 0, 0, 0, "" }, { 0, 0, 6, 0, 0, 0, 0, 0, 0, "" } });
        ASSERT_EQ(one.Init(nullptr, bytes.data(), (DWORD)bytes.size(), 0), 1);
        m_sprite.SetImage(s.frame);
        m_prog.SetAni(&one);
        m_prog.Update(10);
        EXPECT_EQ(m_prog.GetCommandIndex(), s.advances ? 1 : 0) << "state " << s.state << " at " << s.frame;
    }
}

TEST_F(AniProgTest, ANegativeDelayWaitsPracticallyForEver)
{
    Run({ { 0, 1, 0, 0, 0, -1, 0, 0, 0, "" }, { 0, 1, 0, 0, 0, 0, 0, 0, 0, "" } });
    m_prog.Update(10);
    // The 16-bit -1 is widened with its sign and then read as unsigned, giving 4294967295 ms. The
    // hundred updates below add up to only 100000000 ms.
    EXPECT_EQ(m_prog.GetDelay(), 0xFFFFFFFFu);
    for (int i = 0; i < 100; ++i)
        m_prog.Update(1000000);
    EXPECT_EQ(m_sprite.GetImageIndex(), 2);
}

TEST_F(AniProgTest, UserValuesFollowTheCommandInForce)
{
    Run({ { 0, 0, 0, 0, 0, 20, 3, 0, 0, "" }, { 0, 0, 0, 0, 0, 20, 4, 0, 0, "" } });
    EXPECT_EQ(m_prog.Update(10), 3) << "command 0 ran and waits: the held value";
    EXPECT_EQ(m_prog.Update(10), 3) << "still waiting: the held value";
    // This update completes the 20 ms, so command 1 runs and its value takes over.
    EXPECT_EQ(m_prog.Update(10), 4);
    CAniProg none(&m_kez, 2, 0);
    none.Init(&m_sprite);
    // With no animation set the answer is -1, which differs from a command's user value of 0.
    EXPECT_EQ(none.Update(10), -1);
}

// The same fixture with KEZFLAG_ANIPROG set on the engine, which changes what Update returns while
// a command waits.
class AniProgConsumeTest : public AniProgTest {
protected:
    AniProgConsumeTest()
        : AniProgTest(KEZFLAG_ANIPROG)
    {
    }
};

TEST_F(AniProgConsumeTest, EachUserValueIsHandedBackOnce)
{
    Run({ { 0, 0, 0, 0, 0, 30, 3, 0, 0, "" }, { 0, 0, 6, 0, 0, 30, 4, 0, 0, "" } });
    // The value 3 comes back when command 0 runs, then 0 while its 30 ms pass; the fourth update
    // reaches 30 and runs command 1. Without the flag the waiting updates would repeat 3.
    EXPECT_EQ(m_prog.Update(10), 3);
    EXPECT_EQ(m_prog.Update(10), 0);
    EXPECT_EQ(m_prog.Update(10), 0);
    EXPECT_EQ(m_prog.Update(10), 4);
    EXPECT_EQ(m_prog.Update(10), 0);
}

TEST_F(AniProgTest, SoundsPlayUnlessTheSpriteIsHiddenAndMustBeSeen)
{
    std::vector<uint8_t> wav = soundtest::Wav(200, 20000);
    CSound* click = new CSound(&m_kez, 0, 0);
    ASSERT_EQ(click->Init(wav.data(), (DWORD)wav.size()), 1);
    // Registered under the name the three commands carry, before Run passes the sound manager to
    // Init.
    m_kez.GetSoundMgr()->AddSound(click, "GAME_CLICK");
    Run({ { ANICMD_VISIBLESOUND, 0, 0, 0, 0, 0, 0, 0, 0, "GAME_CLICK" },
        { 0, 0, 0, 0, 0, 0, 0, 0, 0, "GAME_CLICK" },
        { ANICMD_DIRECTIONAL, 0, 6, 0, 0, 0, 0, 0, 0, "GAME_CLICK" } });
    ASSERT_FALSE(m_sprite.IsVisible()) << "never drawn";
    m_prog.Update(10);
    EXPECT_EQ(soundtest::PlayingInstances(click), 0) << "flag 8 needs a visible sprite";
    m_prog.Update(10);
    EXPECT_EQ(soundtest::PlayingInstances(click), 1);
    m_prog.Update(10);
    EXPECT_EQ(soundtest::PlayingInstances(click), 1)
        << "a directional play centres on the world's main plane, "
           "which this game never has";
    // Silences the instance command 1 started, which the last count would otherwise still find.
    // Going back to that same command, which played before, leaves the object flag as the only
    // difference.
    click->Stop();
    m_sprite.SetFlag(DYNFLAG_SOUNDSIFVISIBLE);
    m_prog.SetCommand(1);
    m_prog.Update(10);
    EXPECT_EQ(soundtest::PlayingInstances(click), 0) << "object flag 0x2000000 mutes a hidden sprite too";
}

TEST_F(AniProgTest, TheSavedRecordRestartsTheSavedCommand)
{
    std::vector<uint8_t> bytes = AniBytes({ { 0, 1, 0, 0, 0, 100, 1, 0, 0, "" },
        { 0, 1, 0, 0, 0, 100, 2, 0, 0, "" }, { 0, 1, 0, 0, 0, 100, 3, 0, 0, "" } });
    CAni* ani = new CAni;
    ASSERT_EQ(ani->Init(nullptr, bytes.data(), (DWORD)bytes.size(), 0), 1);
    m_kez.GetAniMgr()->AddAni(ani, "GAME_WAVE");
    m_prog.SetAni(ani);
    m_prog.Update(10);
    m_prog.Update(100);
    // The index already names the next command while a delay runs: the second update ended command
    // 0's wait and ran command 1, whose own 100 ms have only begun.
    ASSERT_EQ(m_prog.GetCommandIndex(), 2);

    std::string dir = lextest::MakeTempDir("aniprog");
    std::string path = dir + "/state.bin";
    CFileArchiver out;
    out.Init(path.c_str(), 0, 0);
    ASSERT_EQ(out.Open(), 1);
    EXPECT_EQ(m_prog.Archive(&out, 3, 0, 0), 1);
    EXPECT_EQ(m_prog.Archive(&out, 4, 0, 0), 1);
    // Both calls succeed, but together they write just one record.
    EXPECT_EQ(out.GetPosition(), ANIPROG_SAVE_SIZE);
    out.Close();

    CAniProg loaded(&m_kez, 3, 0);
    loaded.Init(&m_sprite);
    CFileArchiver in;
    in.Init(path.c_str(), 1, 0);
    ASSERT_EQ(in.Open(), 1);
    EXPECT_EQ(loaded.Archive(&in, 7, 0, 0), 1);
    in.Close();
    // The record finds its animation by name through the engine's manager, so the loaded
    // interpreter shares the registered object.
    EXPECT_EQ(loaded.GetAni(), ani);
    EXPECT_EQ(loaded.GetCommandIndex(), 2);
    EXPECT_EQ(loaded.GetDelay(), 0u) << "the saved command starts again at once";

    // A name that is no longer registered loads with no animation.
    m_kez.GetAniMgr()->RemoveAnis("GAME", "_");
    CAniProg orphan(&m_kez, 4, 0);
    orphan.Init(&m_sprite);
    CFileArchiver again;
    again.Init(path.c_str(), 1, 0);
    ASSERT_EQ(again.Open(), 1);
    EXPECT_EQ(orphan.Load(&again), 1);
    again.Close();
    EXPECT_FALSE(orphan.HasAni());
    EXPECT_EQ(orphan.Update(10), -1);
    // Without an archiver the same request that succeeded above returns 0.
    EXPECT_EQ(orphan.Archive(nullptr, 4, 0, 0), 0);
    lextest::RemoveTree(dir);
}

// The sprite's Init is given a logic; this one does nothing, so the animation moves only when the
// test calls UpdateAni.
static int IdleLogic(CDynamic*)
{
    return 1;
}

TEST_F(AniProgTest, ASpriteRunsAnAnimationByNameOnTheFrameTime)
{
    std::vector<uint8_t> bytes
        = AniBytes({ { 0, 1, 0, 0, 0, 100, 0, 0, 0, "" }, { 0, 1, 9, 0, 0, 100, 0, 0, 0, "" } });
    CAni* ani = new CAni;
    ASSERT_EQ(ani->Init(nullptr, bytes.data(), (DWORD)bytes.size(), 0), 1);
    m_kez.GetAniMgr()->AddAni(ani, "GAME_WAVE");
    CLogic* idle = m_kez.GetLogicMgr()->AddLogic(IdleLogic, "IDLE", 0);
    ASSERT_EQ(m_sprite.Init(10, 10, 1, idle), 1);
    EXPECT_FALSE(m_sprite.HasAni());
    // An unknown name is refused and leaves the sprite without an animation, hence the -1 that
    // follows.
    EXPECT_EQ(m_sprite.SetAni("GAME_NONE", 1), 0);
    EXPECT_EQ(m_sprite.UpdateAni(), -1);
    ASSERT_EQ(m_sprite.SetAni("GAME_WAVE", 1), 1);
    EXPECT_TRUE(m_sprite.HasAni());
    EXPECT_EQ(m_sprite.GetImageIndex(), 2) << "the first command ran at once";
    // UpdateAni takes no time of its own; it reads this static. At 60 ms a call the first makes 60
    // of 100 and the second 120, which runs command 1. Two more calls run out that stop command's
    // delay.
    CKezObj::s_timeDelta = 60;
    m_sprite.UpdateAni();
    EXPECT_EQ(m_sprite.GetImageIndex(), 2);
    m_sprite.UpdateAni();
    EXPECT_EQ(m_sprite.GetImageIndex(), 3);
    EXPECT_FALSE(m_sprite.IsAniFinished());
    m_sprite.UpdateAni();
    m_sprite.UpdateAni();
    EXPECT_TRUE(m_sprite.IsAniFinished());
    // The value is shared by all objects in the process, so it is put back for the tests that
    // follow.
    CKezObj::s_timeDelta = 0;
}
