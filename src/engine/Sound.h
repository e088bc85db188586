// One named sound of the game: it owns a buffer of the sound layer and plays it with the master
// volume, a minimum time between plays, category flags (music is type 2) and optional panning by
// screen position.
#pragma once
#include "engine/KezObj.h"
#include "platform/dsound/DSoundTypes.h"

class CDirectSoundBuffer;
class CRezItm;
class CSoundDecoderBase;

// The buffer caps every engine sound is made with: volume, pan and frequency controls, global
// focus, and the position reporting the streams rely on.
const DWORD SOUND_BUFFER_FLAGS = 0x100EA;

// Type flags the game gives sounds.
enum { SOUNDTYPE_MUSIC = 0x2 };

class CSound : public CKezObj {
public:
    CSound(CKez* kez, DWORD id, DWORD flags);
    ~CSound() override;

    bool IsValid() override { return m_pBuffer != nullptr; }
    using CKezObj::Init;
    void Term() override;

    // Each Init makes the sound's buffer; 1 when it exists afterwards.
    int Init(CRezItm* item);
    int Init(CRezItm* item, CSoundDecoderBase* decoder);
    // RIFF/WAVE data; nothing past size is read.
    int Init(const BYTE* data, DWORD size);
    // Item bytes through a decoder; without one the bytes are taken as RIFF/WAVE data.
    int Init(const BYTE* data, DWORD size, CSoundDecoderBase* decoder);
    int Init(const char* path);
    // An empty buffer of that format and size.
    int Init(const WAVEFORMATEX* format, DWORD size, DWORD flags);

    // A free or new instance; refused while sound is off or within the no-replay time.
    int Play(int volume, int pan, int freqPercent, int loop);
    int Play() { return Play(s_nMasterVolume, 0, 0, 0); }
    // The sound's own first instance, which music and looping sounds address later.
    int PlayBuf(int volume, int pan, int freqPercent, int loop);
    int FadeBufVolume(int percent, unsigned int ms, int stopWhenDone);
    void Stop();
    int IsBufPlaying();
    // Pans by the distance of x from centreX; see GetDirectionalPan.
    int PlayDirectional(int x, int centreX, int maxDistance, int panRange);

    // Pan percent for a sound at x heard from centreX: the distance is capped at the smaller of
    // maxDistance and panRange (both positive), and panRange maps to a full pan.
    static int GetDirectionalPan(int x, int centreX, int maxDistance, int panRange);
    // The volume of a directional play: the master volume as a single-precision fraction of 100,
    // truncated.
    static int GetDirectionalVolume(int masterVolume);

    void SetNoReplayTime(DWORD ms) { m_dwNoReplayTime = ms; }
    DWORD GetNoReplayTime() const { return m_dwNoReplayTime; }
    void SetTypeFlags(DWORD flags) { m_dwTypeFlags = flags; }
    DWORD GetTypeFlags() const { return m_dwTypeFlags; }
    DWORD IsTypeFlagsSet(DWORD mask) const { return m_dwTypeFlags & mask; }
    // The buffer, made now when the sound was loaded without one (a WAV item of an archive held in
    // memory keeps its samples there until the sound is first wanted).
    CDirectSoundBuffer* GetBuffer();
    // The buffer only when it has been made: a sound never played has no instance to stop or set.
    CDirectSoundBuffer* GetMadeBuffer() const { return m_pBuffer; }
    DWORD GetBufferSize() const;

    // Percent volume of plain plays, 100 at start; nothing clamps it.
    static int s_nMasterVolume;
    // The global switch: while 0 no play, fade or directional play does anything.
    static int s_bSoundOn;

protected:
    // Makes the buffer from the item's bytes at once.
    int LoadNow(CRezItm* item);

    CDirectSoundBuffer* m_pBuffer;
    DWORD m_dwLastStart; // s_timeCur of the last counted start
    int m_bStarted; // the no-replay time only counts from a first start
    DWORD m_dwNoReplayTime;
    DWORD m_dwTypeFlags;
    // A WAV item whose buffer is made when the sound is first wanted, and the size of its samples.
    // The archive outlives every sound (the engine ends before it closes).
    CRezItm* m_pLazyItem;
    DWORD m_dwLazySize;
};
