// Streaming: a long sound played through a small looping buffer that is refilled, behind the play
// position, from the sound's data as it plays. The data comes from a WAV item of the resource
// archive. The archive belongs to the engine, above this layer, so the stream reads items through a
// table of the item's operations that the engine registers at start-up (UseRezItmType<CRezItm>()).
#pragma once
#include "platform/dsound/DirectSoundMgr.h"

class CRezItm;

// How a stream reads an archive item: Read copies up to length bytes from offset inside the item
// (0xFFFFFFFF: from its read position) and answers how many it copied, 0 at the end.
struct DSoundRezItmReader_struct {
    int (*m_pfnSeek)(CRezItm* item, DWORD offset);
    DWORD (*m_pfnRead)(CRezItm* item, void* buffer, DWORD length, DWORD offset);
    DWORD (*m_pfnGetSeekPos)(CRezItm* item);
    DWORD (*m_pfnGetSize)(CRezItm* item);
};

// The refill engine over one looping buffer; a subclass supplies the data.
class CDirectSoundMgrStream {
public:
    CDirectSoundMgrStream();
    virtual ~CDirectSoundMgrStream();
    CDirectSoundMgrStream(const CDirectSoundMgrStream&) = delete;
    CDirectSoundMgrStream& operator=(const CDirectSoundMgrStream&) = delete;

    // Fills up to bytes1 at p1 and bytes2 at p2 (p2 may be null); got1 and got2 say how many were
    // placed. 0 when the source failed.
    virtual int ReadData(void* p1, DWORD bytes1, DWORD* got1, void* p2, DWORD bytes2, DWORD* got2) = 0;
    virtual int Start() { return 1; }
    virtual void Finish() { }

    // Feeds buffer, or a new buffer of bufferSize bytes in format when it is null, and fills it.
    // A failure leaves no buffer of its own making behind.
    int Init(CDirectSoundMgr* mgr, const WAVEFORMATEX* format, DWORD bufferSize, DWORD refillThreshold,
        CDirectSoundBuffer* buffer, DWORD time);
    // Rewinds the buffer and fills all of it with what the source reads next.
    int LoadInitialData(DWORD time);
    int Play();
    int Stop();
    int IsPlaying();
    // Refills the part already played, at most every 100 ms (time 0xFFFFFFFF: now).
    int Update(DWORD time);
    void Term(int destroyBuffer);
    int FillBufferWithData(DWORD position, DWORD bytes);

    CDirectSoundBuffer* GetBuffer() const { return m_pBuffer; }
    int IsInitialized() const { return m_bInitialized; }
    DWORD GetWritePos() const { return m_dwWritePos; }
    DWORD GetSilenceCount() const { return m_dwSilenceCount; }
    BYTE GetSilenceByte() const { return m_nSilence; }

protected:
    CDirectSoundMgr* m_pMgr;
    CDirectSoundBuffer* m_pBuffer;
    DWORD m_dwWritePos;
    DWORD m_dwBufferSize;
    DWORD m_dwRefillThreshold;
    int m_bInitialized;
    int m_bPlaying;
    DWORD m_dwSilenceCount;
    BYTE m_nSilence;
    DWORD m_dwLastCheck;
};

// A stream over the sample data of a WAV item.
class CDirectSoundMgrStreamForRez : public CDirectSoundMgrStream {
public:
    CDirectSoundMgrStreamForRez();

    int Init(CRezItm* item, DWORD dataStart, DWORD dataSize, CDirectSoundMgr* mgr, const WAVEFORMATEX* format,
        DWORD bufferSize, DWORD refillThreshold, CDirectSoundBuffer* buffer, int loop);
    int Start() override;
    void Finish() override { }
    int ReadData(void* p1, DWORD bytes1, DWORD* got1, void* p2, DWORD bytes2, DWORD* got2) override;
    // Reads into one part, going round to the data start when looping.
    int ReadChunk(void* p, DWORD bytes, DWORD* got);
    DWORD ReadRez(void* p, DWORD bytes);
    int SetNewRezItm(CRezItm* item, DWORD dataStart, DWORD dataSize);
    void SetLoop(int loop) { m_bLoop = loop; }
    int GetLoop() const { return m_bLoop; }
    DWORD GetDataSize() const { return m_dwDataSize; }

protected:
    CRezItm* m_pItem;
    int m_bLoop;
    DWORD m_dwReadPos;
    DWORD m_dwDataStart;
    DWORD m_dwDataSize;
    DWORD m_dwDataEnd;
};

// A sound buffer with a stream built in.
class CDirectSoundBufferStreamRez : public CDirectSoundBuffer {
public:
    CDirectSoundBufferStreamRez(
        macDirectSoundBuffer* dsb, CDirectSoundMgr* mgr, int reloadWhenFinished, int deleteWhenFinished);
    ~CDirectSoundBufferStreamRez() override;

    int Play() { return m_Stream.Play(); }
    // Loops the data, not the buffer (which always loops while it streams).
    void SetLooping(int flag) { m_Stream.SetLoop(flag); }
    int Play(int volume, int pan, int freqPercent, bool loop);
    // The length of the whole data, ms.
    LONG GetDuration() const;
    int SetNewRezItm(CRezItm* item);

    CDirectSoundMgrStreamForRez* GetStream() { return &m_Stream; }
    int GetReloadWhenFinished() const { return m_bReloadWhenFinished; }
    int GetDeleteWhenFinished() const { return m_bDeleteWhenFinished; }
    CDirectSoundBufferStreamRez* Next() const { return static_cast<CDirectSoundBufferStreamRez*>(m_pNext); }

protected:
    friend class CDirectSoundMgrStreamRez;

    CDirectSoundMgrStreamForRez m_Stream;
    int m_bReloadWhenFinished;
    int m_bDeleteWhenFinished;
    int m_bWasPlaying;
};

// The sound-buffer manager with streamed buffers; the engine's sound layer.
class CDirectSoundMgrStreamRez : public CDirectSoundMgr {
public:
    class CBufStreamRezList : public CBaseList {
    public:
        CDirectSoundBufferStreamRez* GetFirst() const
        {
            return static_cast<CDirectSoundBufferStreamRez*>(m_pFirst);
        }
    };

    CDirectSoundMgrStreamRez();
    ~CDirectSoundMgrStreamRez() override;

    int Init(void* window, DWORD level);
    void Term() override;
    void StopAll() override;

    CDirectSoundBufferStreamRez* CreateBufferStreamRez(const WAVEFORMATEX* format, DWORD bufferSize,
        DWORD flags, int reloadWhenFinished, int deleteWhenFinished);
    // Where the format and the sample data of a WAV item lie; 0 when it is not a readable WAV.
    static int GetWaveInformationFromRez(
        CRezItm* item, WAVEFORMATEX* format, DWORD* dataStart, DWORD* dataSize);
    CDirectSoundBufferStreamRez* CreateStreamingBufferFromRez(CRezItm* item, DWORD bufferSize,
        DWORD refillThreshold, DWORD flags, int reloadWhenFinished, int deleteWhenFinished);
    // A stream that plays at once and deletes itself when it has finished.
    CDirectSoundBufferStreamRez* CreatePlayDeleteStreamingBufferFromRez(
        CRezItm* item, DWORD bufferSize, DWORD refillThreshold, DWORD flags);
    using CDirectSoundMgr::DestroyBuffer;
    void DestroyBuffer(CDirectSoundBufferStreamRez* sound);
    // Once a frame: refills every stream and reloads or deletes those that have finished.
    int UpdateStreams(DWORD time);
    CDirectSoundBufferStreamRez* GetFirstStream() const { return m_StreamList.GetFirst(); }

    // The archive item's operations, registered once by the layer that owns the archive.
    static void SetRezItmReader(const DSoundRezItmReader_struct* reader);
    static const DSoundRezItmReader_struct* GetRezItmReader();
    template <class Item> static void UseRezItmType()
    {
        static const DSoundRezItmReader_struct s_reader = {
            [](CRezItm* item, DWORD offset) -> int { return reinterpret_cast<Item*>(item)->Seek(offset); },
            [](CRezItm* item, void* buffer, DWORD length, DWORD offset) -> DWORD {
                return reinterpret_cast<Item*>(item)->Read(buffer, length, offset);
            },
            [](CRezItm* item) -> DWORD { return reinterpret_cast<Item*>(item)->GetSeekPos(); },
            [](CRezItm* item) -> DWORD { return reinterpret_cast<Item*>(item)->GetSize(); },
        };
        SetRezItmReader(&s_reader);
    }

protected:
    CBufStreamRezList m_StreamList;
};
