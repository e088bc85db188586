// The sound buffers of the sound-buffer manager: one loaded sound (CDirectSoundBuffer) and the play
// instances that let it overlap itself, each a DirectSound buffer with its volume, pan, frequency
// and looping settings. The instances share the sound's samples; only the channel is duplicated.
#pragma once
#include <cstdio>

#include "std/BaseList.h"
#include "platform/dsound/DSoundTypes.h"

class CDirectSoundMgr;
class CDirectSoundBuffer;
class CDirectSoundBufferBase;
class CDirectSoundBufferInst;
class macDirectSoundBuffer;

class CDirectSoundBufferBase : public CBaseListItem {
public:
    // Reads the buffer's caps and, where it has the controls, its pan, volume and frequency.
    CDirectSoundBufferBase(macDirectSoundBuffer* dsb, CDirectSoundMgr* mgr);
    virtual ~CDirectSoundBufferBase();
    CDirectSoundBufferBase(const CDirectSoundBufferBase&) = delete;
    CDirectSoundBufferBase& operator=(const CDirectSoundBufferBase&) = delete;

    // Every operation below answers 0 and does nothing while the manager is not initialised.

    // Stops and rewinds to the start.
    int Stop();
    int IsPlaying();
    int IsBufferLost();
    int IsBufferInHardware() const { return (m_dwCapsFlags & DSBCAPS_LOCHARDWARE) != 0; }
    void SetLooping(bool bLoop);
    bool GetLooping() const { return (m_dwPlayFlags & DSBPLAY_LOOPING) != 0; }

    // Volumes: hundredths of a decibel (0 full, -10000 silent) or percent 0..100.
    int SetVolumeDB(LONG v);
    int SetVolume(int percent);
    LONG GetVolumeDB();
    int GetVolume();
    // Pans: hundredths of a decibel (-10000 left .. 10000 right) or percent -100..100.
    int SetPanDB(LONG p);
    int SetPan(int percent);
    LONG GetPanDB();
    int GetPan();
    // Hz; needs the frequency control and frequency changes enabled in the manager.
    int SetFrequency(DWORD hz);
    DWORD GetFrequency() const { return m_dwCurFreq; }
    DWORD GetOrigFrequency() const { return m_dwBaseFreq; }
    // Plays at the base frequency plus percent of it.
    int AdjustFrequency(int percent);
    void SetDuration();
    LONG GetDuration() const { return m_lDuration; }
    int Restore();
    int OnRestore();

    int Unlock(void* p1, DWORD bytes1, void* p2, DWORD bytes2);
    int GetCurrentPosition(DWORD* play, DWORD* write);
    int SetCurrentPosition(DWORD pos);
    int GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written);

    // A linear fade of the volume to percent over ms; 0 ms sets it at once.
    int FadeVolume(int percent, unsigned int ms, int stopWhenDone);
    // Sets the pan to from, then slides it linearly to to over ms.
    int SlidePan(int from, int to, unsigned int ms, int stopWhenDone);

    DWORD GetBufferSize() const { return m_dwBufferSize; }
    void SetBufferSize(DWORD size) { m_dwBufferSize = size; }
    void* GetUserPtr() const { return m_pUserPtr; }
    void SetUserPtr(void* p) { m_pUserPtr = p; }
    DWORD GetAvgBytesPerSec() const { return m_dwCurAvgBytesPerSec; }
    void SetAvgBytesPerSec(DWORD n) { m_dwCurAvgBytesPerSec = n; }
    DWORD GetOrigAvgBytesPerSec() const { return m_dwBaseAvgBytesPerSec; }
    void SetOrigAvgBytesPerSec(DWORD n) { m_dwBaseAvgBytesPerSec = n; }
    DWORD GetCapsFlags() const { return m_dwCapsFlags; }
    DWORD GetPlayFlags() const { return m_dwPlayFlags; }
    LONG GetRecordedVolume() const { return m_lVolume; }
    LONG GetRecordedPan() const { return m_lPan; }
    macDirectSoundBuffer* GetDirectSoundBuffer() const { return m_pDSB; }
    CDirectSoundMgr* GetMgr() const { return m_pMgr; }

protected:
    friend class CDirectSoundMgr;
    friend class CDirectSoundBuffer;

    bool Ready() const;

    macDirectSoundBuffer* m_pDSB; // released by the manager, never by the destructor
    CDirectSoundMgr* m_pMgr;
    DWORD m_dwPlayFlags;
    DWORD m_dwBaseFreq;
    LONG m_lPan;
    LONG m_lVolume;
    DWORD m_dwCurFreq;
    LONG m_lDuration; // ms
    DWORD m_dwBufferSize;
    void* m_pUserPtr;
    DWORD m_dwBaseAvgBytesPerSec;
    DWORD m_dwCurAvgBytesPerSec;
    DWORD m_dwCapsFlags;
};

// Links an instance into its sound's instance list.
class CInstBufItem : public CBaseListItem {
public:
    CInstBufItem()
        : m_pInst(nullptr)
    {
    }
    CDirectSoundBufferInst* GetInst() const { return m_pInst; }
    CInstBufItem* Next() const { return static_cast<CInstBufItem*>(m_pNext); }

    CDirectSoundBufferInst* m_pInst;
};

// A sound's instances, least recently started first.
class CInstBufList : public CBaseList {
public:
    CInstBufItem* GetFirst() const { return static_cast<CInstBufItem*>(m_pFirst); }
};

class CDirectSoundBufferInst : public CDirectSoundBufferBase {
public:
    // The sound's own first instance.
    CDirectSoundBufferInst(macDirectSoundBuffer* dsb, CDirectSoundMgr* mgr);
    // A further instance of owner: takes its sizes, rates and user pointer.
    CDirectSoundBufferInst(macDirectSoundBuffer* dsb, CDirectSoundMgr* mgr, CDirectSoundBuffer* owner);
    ~CDirectSoundBufferInst() override;

    int Play();
    // Volume and pan in percent, the frequency as percent more than the sound's own; 1 only when
    // every step succeeded.
    int Play(int volume, int pan, int freqPercent, bool loop);
    int Lock(DWORD offset, DWORD bytes, void** p1, DWORD* bytes1, void** p2, DWORD* bytes2, DWORD flags);
    void SetFree(int flag) { m_bFree = flag; }
    // Free for a new play: marked free and not playing.
    bool GetFree();
    CInstBufItem* GetItemInst() { return &m_InstItem; }
    CDirectSoundBuffer* GetOwner() const { return m_pOwner; }

protected:
    CInstBufItem m_InstItem;
    int m_bFree;
    CDirectSoundBuffer* m_pOwner;
};

class CDirectSoundBuffer : public CDirectSoundBufferInst {
public:
    CDirectSoundBuffer(macDirectSoundBuffer* dsb, CDirectSoundMgr* mgr);
    // Deletes any duplicate instance still left.
    ~CDirectSoundBuffer() override;

    // Plays a free instance, making one when all are busy.
    int PlayInst(int volume, int pan, int freqPercent, bool loop);
    int PlayInst();
    // The least recently started free instance, reset to the sound's own settings, or null.
    CDirectSoundBufferInst* GetFreeInst();
    // A new instance over a duplicate of the sound's buffer, first in the list; null on failure.
    CDirectSoundBufferInst* CreateInst(int free);
    // Stops, releases and deletes a duplicate instance; the sound itself is only unlinked.
    void DestroyInst(CDirectSoundBufferInst* inst);
    void StopAllInst();
    int GetNumInst() const;

    // Writes samples into the buffer from position 0; with convert16To8 the source is signed
    // 16-bit and size counts the 8-bit bytes written.
    int CopyData(const BYTE* samples, DWORD size, bool convert16To8);
    static void CopyData16To8(BYTE* dest, const BYTE* src, DWORD destBytes);
    // Reads size bytes of samples from a file, after seeking to offset unless it is 0xFFFFFFFF.
    int ReadData(FILE* file, DWORD size, DWORD offset);

    CInstBufList* GetInstList() { return &m_InstList; }
    CDirectSoundBuffer* Next() const { return static_cast<CDirectSoundBuffer*>(m_pNext); }

protected:
    CInstBufList m_InstList;
};
