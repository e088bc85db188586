// The engine's sound-buffer manager: makes sound buffers from WAV data, files or decoded samples,
// plays them through overlapping instances, maps percent volumes and pans to decibels, runs volume
// fades and pan slides once a frame, and reports the failures of the DirectSound calls under it.
#pragma once
#include "std/BaseList.h"
#include "platform/dsound/DSoundTypes.h"
#include "platform/dsound/DirectSoundBuffer.h"

class MACDIRECTSOUND;
class macDirectSoundBuffer;
namespace host {
class MixerSource;
}

// Percent volume (0..100) to hundredths of a decibel, for every percent.
extern int VolumePercentToDBTable[101];
void InitVolumePercentToDB();
int VolumePercentToDB(int percent);
int VolumeDBToPercent(LONG db);

// Reports a failed DirectSound call with the place it was made.
#define DSOUND_REPORT(code) CDirectSoundMgr::ReportError(__FILE__, __LINE__, (code))

class CDirectSoundMgr {
public:
    enum enEffects { EFFECT_VOLUME = 1, EFFECT_PAN = 2, EFFECT_ANY = 0xFFFF };

    // One running effect on one buffer, advanced by UpdateEffects.
    class CBaseEffect : public CBaseListItem {
    public:
        CBaseEffect(enEffects type, CDirectSoundBufferBase* buf, int stopWhenDone);
        virtual ~CBaseEffect();
        // 1 to keep running, 0 when finished.
        virtual int Update(unsigned int time) = 0;
        // Completes the effect at once.
        virtual int End() = 0;

        enEffects GetType() const { return m_nType; }
        CDirectSoundBufferBase* GetBuf() const { return m_pBuf; }
        int GetStopWhenDone() const { return m_bStopWhenDone; }
        CBaseEffect* Next() const { return static_cast<CBaseEffect*>(m_pNext); }

    protected:
        enEffects m_nType;
        CDirectSoundBufferBase* m_pBuf;
        int m_bStopWhenDone;
    };

    // A linear volume fade, in percent.
    class CVolumeEffect : public CBaseEffect {
    public:
        CVolumeEffect(int target, int start, unsigned int duration, CDirectSoundBufferBase* buf,
            int stopWhenDone, unsigned int startTime);
        int Update(unsigned int time) override;
        int End() override;

    private:
        int m_nTarget;
        int m_nStart;
        unsigned int m_nDuration;
        unsigned int m_nStartTime;
    };

    // A linear pan slide, in percent.
    class CPanEffect : public CBaseEffect {
    public:
        CPanEffect(int target, int start, unsigned int duration, CDirectSoundBufferBase* buf,
            int stopWhenDone, unsigned int startTime);
        int Update(unsigned int time) override;
        int End() override;

    private:
        int m_nTarget;
        int m_nStart;
        unsigned int m_nDuration;
        unsigned int m_nStartTime;
    };

    class CEffectList : public CBaseList {
    public:
        CBaseEffect* GetFirst() const { return static_cast<CBaseEffect*>(m_pFirst); }
        // Unlinks and deletes, without ending them, the effects of that type (EFFECT_ANY: all)
        // running on the buffer.
        void RemoveAllContainingBuf(CDirectSoundBufferBase* buf, unsigned int type);
        int Count() const;
    };

    class CBufList : public CBaseList {
    public:
        CDirectSoundBuffer* GetFirst() const { return static_cast<CDirectSoundBuffer*>(m_pFirst); }
    };

    CDirectSoundMgr();
    virtual ~CDirectSoundMgr();
    CDirectSoundMgr(const CDirectSoundMgr&) = delete;
    CDirectSoundMgr& operator=(const CDirectSoundMgr&) = delete;

    // Opens the DirectSound object for the window at cooperative level 1 (normal) or 2 (priority).
    int Init(void* window, DWORD level, DWORD primaryFlags);
    int SetCooperativeLevel(void* window, DWORD level);
    virtual void Term();
    int IsInitialized() const { return m_bInitialized; }
    bool IsValid() const { return m_bInitialized != 0; }
    // For callers holding a manager pointer that may be null.
    static bool IsValid(const CDirectSoundMgr* mgr) { return mgr && mgr->IsValid(); }
    MACDIRECTSOUND* GetDirectSound() const { return m_pDirectSound; }
    int Compact();
    int GetLatency() const { return 0; }
    void SetDisableControlFrequency(bool bDisable) { m_bDisableControlFrequency = bDisable; }
    bool GetDisableControlFrequency() const { return m_bDisableControlFrequency; }
    static const char* GetSoundDeviceName() { return ""; }
    // Device enumeration callback, with the manager as context: keeps the first module name.
    static int DSEnumProc(void* guid, const char* description, const char* module, void* context);
    const char* GetDeviceName() const { return m_pszDeviceName; }
    // A lost buffer's restore: nothing on this desktop rebuilds one, so it answers 0 (not restored).
    int OnRestoreAll();
    virtual void StopAll();

    // Buffers. flags is the new buffer's DSBCAPS word; bit 0 of convert asks for 16-bit PCM to be
    // stored as 8-bit.
    CDirectSoundBuffer* CreateBuffer(const WAVEFORMATEX* format, DWORD size, DWORD flags);
    // RIFF/WAVE data of dataSize bytes; nothing past dataSize is read.
    CDirectSoundBuffer* CreateBufferFromWaveData(
        const BYTE* data, DWORD dataSize, DWORD flags, DWORD convert);
    // A buffer of size bytes in format whose samples come from source as they play (a long piece of
    // music decoded as it goes), never held whole; it takes the source, whatever the result.
    CDirectSoundBuffer* CreateBufferOverSource(
        const WAVEFORMATEX* format, DWORD size, DWORD flags, host::MixerSource* source);
    // A format and a block of samples; a conversion rewrites the caller's format to 8 bits.
    CDirectSoundBuffer* CreateBufferFromSplitWaveData(
        WAVEFORMATEX* format, const BYTE* samples, DWORD size, DWORD flags, DWORD convert);
    CDirectSoundBuffer* CreateBufferFromWaveFile(const char* path, DWORD flags, DWORD convert);
    CDirectSoundBuffer* CreateBufferFromWinRes(const char* name, DWORD flags, DWORD convert);
    // Finds the format and the samples of RIFF/WAVE data; samples points into data and size is cut
    // to the bytes present. 0 for anything but well-formed RIFF/WAVE with "fmt " before "data".
    static int GetWaveData(
        const BYTE* data, DWORD dataSize, WAVEFORMATEX* format, const BYTE** samples, DWORD* size);
    int ConvertWaveData(const WAVEFORMATEX* format, const BYTE* data, DWORD size, WAVEFORMATEX* outFormat,
        BYTE** outData, DWORD* outSize);
    int RestoreBuffer(CDirectSoundBuffer* sound, const WAVEFORMATEX* format, DWORD size);
    int RestoreBufferFromWaveData(CDirectSoundBuffer* sound, const BYTE* data, DWORD dataSize, DWORD convert);
    int RestoreBufferFromWaveFile(CDirectSoundBuffer* sound, const char* path, DWORD convert);
    int RestoreBufferFromWinRes(CDirectSoundBuffer* sound, const char* name, DWORD convert);
    void DestroyBuffer(CDirectSoundBuffer* sound);
    CDirectSoundBuffer* GetFirstBuffer() const { return m_BufList.GetFirst(); }

    // The primary buffer, which exists only at a cooperative level above normal.
    int SetupPrimaryDsb();
    macDirectSoundBuffer* GetPrimaryBuffer();
    int SetPrimaryBufferFormat(const WAVEFORMATEX* format);
    int SetPrimaryBufferVolumeDB(LONG v);
    int SetPrimaryBufferVolume(int percent);
    LONG GetPrimaryBufferVolumeDB();
    int GetPrimaryBufferVolume();
    int LoopPrimaryBuffer();

    // Advances every effect to time (0xFFFFFFFF: now).
    int UpdateEffects(unsigned int time);
    // Completes every effect at once.
    int EndEffects();
    CEffectList* GetEffectList() { return &m_EffectList; }

    static void SetErrorReporting(int trace, int message, int beep, int assert);
    // Beeps, traces or shows the failure as the switches say; the message box's answer, else 0.
    static int ReportError(const char* file, int line, HRESULT code);

    static int s_bTraceErrors;
    static int s_bMessageErrors;
    static int s_bBeepErrors;
    static int s_bAssertErrors;

    // Stops, releases and deletes a DirectSound buffer, and forgets it.
    static void ReleaseDSB(macDirectSoundBuffer*& dsb);

protected:
    // Wraps a new DirectSound buffer for format and size; null (reported) on failure.
    // Over a source when one is given (taken whatever the result).
    macDirectSoundBuffer* MakeDSB(
        const WAVEFORMATEX* format, DWORD size, DWORD flags, host::MixerSource* source = nullptr);
    void SetupNewBuffer(CDirectSoundBuffer* sound, const WAVEFORMATEX* format, DWORD size);
    // The sound over a new DirectSound buffer (null when making it failed), set up and listed; the
    // buffer is released when the sound cannot be made.
    CDirectSoundBuffer* ListNewBuffer(macDirectSoundBuffer* dsb, const WAVEFORMATEX* format, DWORD size);
    CDirectSoundBuffer* LoadBuffer(
        WAVEFORMATEX* format, const BYTE* samples, DWORD size, DWORD flags, DWORD convert);
    // Removes the effects of a sound and its instances, then its duplicates.
    void ReleaseInstances(CDirectSoundBuffer* sound);

    CBufList m_BufList;
    CEffectList m_EffectList;
    MACDIRECTSOUND* m_pDirectSound;
    int m_bInitialized;
    unsigned int m_dwLastUpdateTime;
    macDirectSoundBuffer* m_pPrimaryBuffer;
    DWORD m_dwCoopLevel;
    DWORD m_dwPrimaryFlags;
    DWORD m_dwForce8Bit;
    char* m_pszDeviceName;
    bool m_bDisableControlFrequency;
};
