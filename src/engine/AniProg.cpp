// The animation interpreter: delays, the commands' effects on the sprite, the control states, and
// the interpreter's record in the engine state file.
#include "engine/AniProg.h"

#include <cstring>

#include "core/kit/LittleEndian.h"
#include "engine/Ani.h"
#include "engine/AniMgr.h"
#include "engine/Archiver.h"
#include "engine/ImageSet.h"
#include "engine/Kez.h"
#include "engine/Sprite.h"

// Runs one animation's command list on one sprite. SetAni picks the list and puts it at command 0;
// each Update then counts down the current delay or, once it is over, lets Execute change the
// sprite, start a sound, set the next delay and choose the next command. Init must supply the
// sprite and SetAni a list, or Update does nothing and returns -1. The interpreter deletes
// neither, and both must outlive its use of them. Update hands back a command's user value from
// one of two slots, which keep the waiting command's value apart from the next one's.
CAniProg::CAniProg(CKez* kez, DWORD id, DWORD flags)
    : CKezObj(kez, id, flags)
    , m_pSprite(nullptr)
    , m_pAni(nullptr)
    , m_pCmd(nullptr)
    , m_nCmdIndex(0)
    , m_dwDelay(0)
    , m_bDelayIsTime(1)
    , m_bStopped(1)
    , m_bConsumeUser(0)
    , m_nUser(0)
    , m_nHeldUser(0)
    , m_fDelayFactor(1.0f)
{
}

CAniProg::~CAniProg()
{
    Term();
}

int CAniProg::Init(CSprite* sprite)
{
    m_pSprite = sprite;
    m_bStopped = 1;
    m_pAni = nullptr;
    m_pCmd = nullptr;
    m_fDelayFactor = 1.0f;
    m_bDelayIsTime = 1;
    m_bConsumeUser = m_pKez ? (m_pKez->GetFlags() & KEZFLAG_ANIPROG) != 0 : 0;
    return 1;
}

void CAniProg::Term()
{
    m_pSprite = nullptr;
    m_pAni = nullptr;
    m_pCmd = nullptr;
}

void CAniProg::SetAni(CAni* ani)
{
    // Every command step relies on command 0; the parser never makes a list without one.
    m_pAni = ani && ani->GetCommand(0) ? ani : nullptr;
    if (!m_pAni)
        return;
    m_nCmdIndex = 0;
    m_pCmd = m_pAni->GetCommand(0);
    // With no delay pending, the next Update runs command 0 at once.
    m_dwDelay = 0;
    m_bStopped = 0;
    m_nUser = m_nHeldUser = m_pCmd->GetUser();
    m_fDelayFactor = m_pAni->GetTimeDelayAdjust();
}

// With resetDelay 0 the current wait is kept, which lets a restart command last its own delay
// before command 0 runs.
void CAniProg::ResetAni(int resetDelay)
{
    if (!m_pAni)
        return;
    m_nCmdIndex = 0;
    m_pCmd = m_pAni->GetCommand(0);
    m_bStopped = 0;
    m_nUser = m_nHeldUser = m_pCmd->GetUser();
    m_fDelayFactor = 1.0f;
    if (resetDelay)
        m_dwDelay = 0;
}

// Drops any pending delay, unlike AdvanceCommand, so the chosen command runs on the next Update.
// An index outside the list, negative ones included, falls back to 0.
void CAniProg::SetCommand(int index)
{
    if (!m_pAni)
        return;
    if (!m_pAni->GetCommand(index))
        index = 0;
    m_nCmdIndex = index;
    m_pCmd = m_pAni->GetCommand(index);
    m_bStopped = 0;
    m_dwDelay = 0;
    m_nHeldUser = m_nUser;
    m_nUser = m_pCmd->GetUser();
}

// Leaves m_dwDelay alone, so the delay Execute has just set still passes before the new command
// runs. The last command wraps to the first: with three commands, index 2 goes to 0. A stop
// command is never left this way.
void CAniProg::AdvanceCommand()
{
    if (!m_pAni || !m_pCmd || (unsigned int)(m_pCmd->GetState() & 0xFFFF) == ANISTATE_STOP)
        return;
    m_nCmdIndex = m_nCmdIndex + 1 < m_pAni->GetNumCommands() ? m_nCmdIndex + 1 : 0;
    m_pCmd = m_pAni->GetCommand(m_nCmdIndex);
    m_nHeldUser = m_nUser;
    m_nUser = m_pCmd->GetUser();
}

// Looks at the frame as it stands after the command's own action. With a first index of 1 and a
// last of 8, ADVANCEATLASTMINUS1 holds at 7. Only the comparison with the command's own image
// works without an image set.
bool CAniProg::FrameConditionHolds(unsigned int state) const
{
    int frame = m_pSprite->GetImageIndex();
    if (state == ANISTATE_ADVANCEATIMAGE)
        return frame == m_pCmd->GetImage();
    CImageSet* set = m_pSprite->GetImageSet();
    if (!set)
        return false;
    switch (state) {
    case ANISTATE_ADVANCEATFIRST:
        return frame == set->GetFirstImageIndex();
    case ANISTATE_ADVANCEATLAST:
        return frame == set->GetLastImageIndex();
    case ANISTATE_ADVANCEATFIRSTPLUS1:
        return frame == set->GetFirstImageIndex() + 1;
    case ANISTATE_ADVANCEATLASTMINUS1:
        return frame == set->GetLastImageIndex() - 1;
    default:
        return false;
    }
}

// Uses the command and sprite unchecked, relying on the test in Update. The delay must be set
// before the control state is handled, since a jump clears it while an advance or restart keeps
// it.
void CAniProg::Execute()
{
    CAniCmd* cmd = m_pCmd;
    CSprite* sprite = m_pSprite;
    switch (cmd->GetAction()) {
    case 1:
        sprite->IncImage();
        break;
    case 2:
        sprite->DecImage();
        break;
    case 3:
        sprite->SetImage(cmd->GetImage());
        break;
    case 4:
        sprite->SetFirstImage();
        break;
    case 5:
        sprite->SetLastImage();
        break;
    case 6:
        sprite->AddImage(cmd->GetImage());
        break;
    case 7:
        sprite->SubImage(cmd->GetImage());
        break;
    default:
        break;
    }

    // Removes the offset left by the command before, so an adjustment lasts only until the next
    // command runs.
    sprite->ClearAdj();
    switch (cmd->GetCoord()) {
    case 1:
        sprite->SetAdj(cmd->GetX(), cmd->GetY());
        break;
    case 2:
        // A mirrored sprite moves the other way along x: an X of 5 becomes -5, while Y is
        // unchanged.
        sprite->AddPos(sprite->IsDrawFlagSet(DRAWFLAG_MIRROR) ? -cmd->GetX() : cmd->GetX(), cmd->GetY());
        break;
    case 3:
        sprite->SetX(cmd->GetX());
        sprite->SetY(cmd->GetY());
        break;
    default:
        break;
    }

    if (cmd->GetNumSounds() > 0) {
        // Being invisible silences the sound only if the command or the sprite asks for that.
        bool muted
            = !sprite->IsVisible() && (cmd->IsVisibleSound() || sprite->IsFlagSet(DYNFLAG_SOUNDSIFVISIBLE));
        if (!muted) {
            // The position is read after the move above, so the panning follows the sprite's new
            // place.
            if (cmd->IsDirectionalSound())
                cmd->PlayDirectionalSound(sprite->GetX());
            else
                cmd->PlaySound();
        }
    }

    // A negative delay read as unsigned waits practically for ever, as stored animations expect.
    m_dwDelay = (DWORD)cmd->GetDelay();
    m_bDelayIsTime = cmd->IsTimeDelay();
    if (m_fDelayFactor != 1.0f) {
        float scaled = (float)cmd->GetDelay() * m_fDelayFactor;
        // Converting a negative float to an unsigned type is undefined, so such a delay becomes 0.
        // Fractions are cut off: 25 at a factor of 0.5 gives 12.
        m_dwDelay = scaled < 0.0f ? 0 : (DWORD)scaled;
    }

    // The mask makes -1 and 65535 the same state, whichever way the 16-bit value was widened.
    unsigned int state = (unsigned int)(cmd->GetState() & 0xFFFF);
    switch (state) {
    case ANISTATE_ADVANCE:
        AdvanceCommand();
        break;
    case ANISTATE_ADVANCEATIMAGE:
    case ANISTATE_ADVANCEATFIRST:
    case ANISTATE_ADVANCEATLAST:
    case ANISTATE_ADVANCEATFIRSTPLUS1:
    case ANISTATE_ADVANCEATLASTMINUS1:
        // While the condition fails, the same command runs again after each delay, so one command
        // can step through frames until the wanted one shows.
        if (FrameConditionHolds(state))
            AdvanceCommand();
        break;
    case ANISTATE_JUMPTO1:
        // This clears the delay set above. In a list of one command, index 1 does not exist and
        // command 0 is taken.
        SetCommand(1);
        break;
    case ANISTATE_RESTART:
        ResetAni(0);
        break;
    case ANISTATE_STOP:
        m_bStopped = 1;
        break;
    default:
        break;
    }
}

// A frame delay of 3 takes three calls to count down, and the fourth runs the command. A time
// delay of 50 with 20 elapsed per call goes to 30, then 10, and the third call runs the command;
// the surplus time is not carried over.
int CAniProg::Update(DWORD elapsed)
{
    if (!m_pAni || !m_pCmd || !m_pSprite)
        return -1;
    int* handed = nullptr;
    if (m_dwDelay) {
        if (!m_bDelayIsTime) {
            --m_dwDelay;
            handed = &m_nHeldUser;
        } else if (m_dwDelay > elapsed) {
            m_dwDelay -= elapsed;
            handed = &m_nHeldUser;
        } else {
            m_dwDelay = 0;
        }
    }
    if (!handed) {
        m_nHeldUser = m_nUser;
        if (m_bStopped) {
            handed = &m_nUser;
        } else {
            Execute();
            // After an advance from a command with user value 5 to one with 7, a set delay returns
            // 5 from the held slot, while no delay returns 7 at once.
            handed = m_dwDelay ? &m_nHeldUser : &m_nUser;
        }
    }
    int value = *handed;
    // Zeroes the slot just read, so later calls get 0 from it until it is filled again.
    if (m_bConsumeUser)
        *handed = 0;
    return value;
}

int CAniProg::Save(CArchiver* archiver)
{
    if (!archiver)
        return 0;
    BYTE record[ANIPROG_SAVE_SIZE];
    // Zeroing first also ends the name, as strncpy below adds no terminator when it copies its
    // full 127 characters.
    memset(record, 0, sizeof(record));
    DWORD factor = 0;
    static_assert(sizeof(factor) == sizeof(m_fDelayFactor), "the delay factor is saved as one word");
    // Copies the float's bits, so the factor comes back exactly, without rounding.
    memcpy(&factor, &m_fDelayFactor, sizeof(factor));
    const DWORD words[8] = { (DWORD)m_nCmdIndex, m_dwDelay, (DWORD)m_bDelayIsTime, (DWORD)m_bStopped,
        (DWORD)m_bConsumeUser, (DWORD)m_nUser, (DWORD)m_nHeldUser, factor };
    // Word i lands at byte 4 * i, so m_nUser, word 5, sits at 20, where Load reads it. Both orders
    // must change together.
    for (int i = 0; i < 8; ++i)
        PutInt32(record + 4 * i, words[i]);
    if (m_pAni && m_pKez && m_pKez->GetAniMgr()) {
        // The name stands in for the pointer, which would mean nothing in a later run.
        CString name = m_pKez->GetAniMgr()->GetAniName(m_pAni);
        strncpy((char*)record + 32, name, 127);
    }
    return archiver->Write(record, sizeof(record));
}

int CAniProg::Load(CArchiver* archiver)
{
    if (!archiver)
        return 0;
    BYTE record[ANIPROG_SAVE_SIZE];
    // A failed read returns before any field is changed.
    if (!archiver->Read(record, sizeof(record)))
        return 0;
    m_nCmdIndex = (int)GetUInt32(record);
    m_dwDelay = GetUInt32(record + 4);
    m_bDelayIsTime = (int)GetUInt32(record + 8);
    m_bStopped = (int)GetUInt32(record + 12);
    m_bConsumeUser = (int)GetUInt32(record + 16);
    m_nUser = (int)GetUInt32(record + 20);
    m_nHeldUser = (int)GetUInt32(record + 24);
    DWORD factor = GetUInt32(record + 28);
    memcpy(&m_fDelayFactor, &factor, sizeof(factor));
    char name[129];
    memcpy(name, record + 32, 128);
    name[128] = 0;
    CAniMgr* anis = m_pKez ? m_pKez->GetAniMgr() : nullptr;
    // The animation must already be registered under its saved name; otherwise there is no list
    // and Update returns -1.
    CAni* ani = name[0] && anis ? anis->GetAni(name) : nullptr;
    m_pAni = ani && ani->GetCommand(0) ? ani : nullptr;
    m_pCmd = nullptr;
    // SetCommand also checks the saved index, falling back to command 0 if the list has no such
    // entry.
    if (m_pAni)
        SetCommand(m_nCmdIndex);
    return 1;
}

int CAniProg::Archive(CArchiver* archiver, int phase, DWORD, LONG)
{
    if (!archiver)
        return 0;
    // Phases without a case answer 1, so they do not count as failures.
    switch (phase) {
    case 3:
        return PreSave(archiver);
    case 4:
        return Save(archiver);
    case 7:
        return Load(archiver);
    case 8:
        return PostLoad(archiver);
    default:
        return 1;
    }
}
