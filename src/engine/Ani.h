// Animations: short command lists, stored as ANI items in the archive, that drive one sprite. Each
// command changes the sprite's frame, moves or offsets it, may play one of its sounds, then waits a
// number of milliseconds or frames and decides whether to go on. CAni is one parsed list, CAniCmd
// one command of it.
#pragma once
#include "platform/win/Array.h"
#include "platform/win/Object.h"
#include "platform/win/WinTypes.h"

class CRezItm;
class CSound;
class CSoundMgr;

// Archive type code of animation items.
const DWORD REZTYPE_ANI = 0x414E49;

// The fixed parts of the layout: the item header and a command record without its sound names.
const DWORD ANI_HEADER_SIZE = 32;
const DWORD ANI_RECORD_SIZE = 20;
// The longest sound name a command may give, without its terminator.
const int ANI_MAX_SOUND_NAME = 127;

// Command flags.
enum {
    ANICMD_FRAMEDELAY = 0x1, // the delay counts frames, else milliseconds
    ANICMD_SOUNDS = 0x2, // sound names follow the record
    ANICMD_DIRECTIONAL = 0x4, // the sound is panned by the sprite's position
    ANICMD_VISIBLESOUND = 0x8, // the sound plays only while the sprite is visible
};

class CAniCmd : public CObject {
public:
    CAniCmd();
    ~CAniCmd();
    CAniCmd(const CAniCmd&) = delete;
    CAniCmd& operator=(const CAniCmd&) = delete;

    // Reads one record from the available bytes, with its sound names when it has them; 0 when the
    // record or its names run past them, or a name is longer than ANI_MAX_SOUND_NAME.
    int Init(CSoundMgr* soundMgr, const BYTE* record, DWORD available);
    // Splits a sound-name text of at most length bytes and looks each name up; 0 for an over-long
    // name.
    int InitSounds(CSoundMgr* soundMgr, const char* text, DWORD length);
    void Term();

    // One of the command's sounds, chosen at random; null when it has none.
    CSound* GetSound();
    int PlaySound();
    int PlayDirectionalSound(int x);
    // 15 random bits from the game's seedable source.
    static int GetRandomNumber();

    int GetAction() const { return m_nAction; }
    int GetState() const { return m_nState; }
    int GetCoord() const { return m_nCoord; }
    int GetImage() const { return m_nImage; }
    int GetDelay() const { return m_nDelay; }
    int GetUser() const { return m_nUser; }
    int GetX() const { return m_nX; }
    int GetY() const { return m_nY; }
    WORD GetFlags() const { return m_wFlags; }
    bool IsFrameDelay() const { return (m_wFlags & ANICMD_FRAMEDELAY) != 0; }
    bool IsTimeDelay() const { return !IsFrameDelay(); }
    bool IsDirectionalSound() const { return (m_wFlags & ANICMD_DIRECTIONAL) != 0; }
    bool IsVisibleSound() const { return (m_wFlags & ANICMD_VISIBLESOUND) != 0; }
    int GetNumSounds() const { return m_nNumSounds; }
    CSound* GetSoundAt(int i) const { return i >= 0 && i < m_nNumSounds ? m_ppSounds[i] : nullptr; }
    // Milliseconds the command is expected to last, a frame taken as 22 ms.
    int GetEstimatedTime() const;
    // The size of the record parsed last, with its sound names.
    static DWORD GetSizeOf() { return ANI_RECORD_SIZE + s_strlen; }

    // The length, with its terminator, of the sound-name text of the record parsed last.
    static DWORD s_strlen;

protected:
    WORD m_wFlags;
    int m_nAction;
    int m_nState;
    int m_nCoord;
    int m_nImage;
    int m_nDelay;
    int m_nUser;
    int m_nX;
    int m_nY;
    WORD m_wReserved;
    int m_nNumSounds;
    CSound** m_ppSounds; // entries are null for names that are not registered
};

class CAni : public CObject {
public:
    CAni();
    ~CAni();
    CAni(const CAni&) = delete;
    CAni& operator=(const CAni&) = delete;

    // Parses an ANI item of size bytes; the animation keeps no pointer into the data. 0 for a list
    // without commands or one whose name, counts or records run past the data.
    int Init(CSoundMgr* soundMgr, const BYTE* data, DWORD size, DWORD flags);
    // An archive item of type ANI.
    int Init(CSoundMgr* soundMgr, CRezItm* item, DWORD flags);
    // A file holding one ANI item.
    int Init(CSoundMgr* soundMgr, const char* path, DWORD flags);
    void Term();

    int GetNumCommands() const { return m_arrCmds.GetSize(); }
    CAniCmd* GetCommand(int i) const { return i >= 0 && i < m_arrCmds.GetSize() ? m_arrCmds[i] : nullptr; }
    DWORD GetFlags() const { return m_dwFlags; }
    // Null when the item gave no name.
    const char* GetName() const { return m_pszName; }
    float GetTimeDelayAdjust() const { return m_fDelayFactor; }
    int GetEstimatedTime() const { return m_nEstimatedTime; }

protected:
    DWORD m_dwFlags;
    CArray<CAniCmd*, CAniCmd*> m_arrCmds; // owns the commands
    char* m_pszName;
    float m_fDelayFactor;
    int m_nEstimatedTime;
};
