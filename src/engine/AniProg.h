// The animation interpreter every sprite carries: it runs one animation's commands on its sprite,
// stepping frames, nudging the position, playing the commands' sounds and waiting their delays in
// milliseconds or frames, and hands the current command's user value back to the sprite's logic.
#pragma once
#include "engine/KezObj.h"

class CAni;
class CAniCmd;
class CArchiver;
class CSprite;

// Control states: what a command does after its delay.
enum {
    ANISTATE_ADVANCE = 0,
    ANISTATE_ADVANCEATIMAGE = 1, // when the frame number is the command's image
    ANISTATE_ADVANCEATFIRST = 2,
    ANISTATE_ADVANCEATLAST = 3,
    ANISTATE_ADVANCEATFIRSTPLUS1 = 4,
    ANISTATE_ADVANCEATLASTMINUS1 = 5,
    ANISTATE_REPEAT = 6,
    ANISTATE_JUMPTO1 = 7,
    ANISTATE_RESTART = 8, // command 0, the delay kept
    ANISTATE_STOP = 9,
};

// The size of the interpreter's record in the engine state file.
const unsigned long ANIPROG_SAVE_SIZE = 8 * 4 + 128;

class CAniProg : public CKezObj {
public:
    CAniProg(CKez* kez, DWORD id, DWORD flags);
    ~CAniProg() override;

    bool IsValid() override { return m_pSprite != nullptr; }
    using CKezObj::Init;
    // Binds the sprite; stopped and without animation until SetAni.
    int Init(CSprite* sprite);
    void Term() override;

    // Starts the animation at its first command; an animation has at least one.
    void SetAni(CAni* ani);
    void ResetAni(int resetDelay);
    void SetCommand(int index);
    void AdvanceCommand();
    // Runs the interpreter for elapsed milliseconds; the user value of the command in force, -1
    // without an animation.
    int Update(DWORD elapsed);
    bool IsFinished() const { return m_bStopped && m_dwDelay == 0; }
    bool HasAni() const { return m_pAni != nullptr; }

    CAni* GetAni() const { return m_pAni; }
    CAniCmd* GetCommand() const { return m_pCmd; }
    int GetCommandIndex() const { return m_nCmdIndex; }
    DWORD GetDelay() const { return m_dwDelay; }
    int IsStopped() const { return m_bStopped; }
    CSprite* GetSprite() const { return m_pSprite; }

    // The engine state file: eight little-endian words and the animation's registered name.
    int Save(CArchiver* archiver);
    int Load(CArchiver* archiver);
    int PreSave(CArchiver* archiver) { return archiver != nullptr; }
    int PostLoad(CArchiver* archiver) { return archiver != nullptr; }
    int Archive(CArchiver* archiver, int phase, DWORD a, LONG b);

protected:
    // The current command's frame step, position change and sound, then its delay and control state.
    void Execute();
    // Whether a conditional control state's frame test holds.
    bool FrameConditionHolds(unsigned int state) const;

    CSprite* m_pSprite;
    CAni* m_pAni; // owned by the animation manager
    CAniCmd* m_pCmd;
    int m_nCmdIndex;
    DWORD m_dwDelay; // milliseconds or frames
    int m_bDelayIsTime;
    int m_bStopped;
    int m_bConsumeUser; // each user value is handed back once
    int m_nUser;
    int m_nHeldUser;
    float m_fDelayFactor;
};
