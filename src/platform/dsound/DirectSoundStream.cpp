// The refill works on the play position the mixer reports: every 100 ms at most, the bytes played
// since the last refill are written again with the data that follows. When the data runs out the
// rest is silence, and once a whole buffer of silence has been written the stream stops itself.
#include "platform/dsound/DirectSoundStream.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/kit/LittleEndian.h"
#include "platform/win/Clock.h"
#include "platform/dsound/MacDirectSound.h"

namespace {

// Stands for "use the clock" wherever a time is passed; Now turns it into timeGetTime.
const DWORD kNow = 0xFFFFFFFF;
// The same bit pattern as kNow with another use: as a read position it means the item's current
// seek position. The header parser reads that way, while ReadRez passes an explicit position.
const DWORD kReadCurrent = 0xFFFFFFFF;
const DWORD kCheckEveryMs = 100;
// The DSBCAPS word for a buffer Init makes itself; a buffer handed to Init keeps the flags it was
// made with.
const DWORD kStreamFlags = 0x100E0;

const DSoundRezItmReader_struct* s_pRezItmReader = nullptr;

DWORD Now(DWORD time)
{
    return time == kNow ? timeGetTime() : time;
}

const DSoundRezItmReader_struct* Reader()
{
    if (!s_pRezItmReader)
        fprintf(stderr, "sound: no archive item reader is registered, so no stream can read its data\n");
    return s_pRezItmReader;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CDirectSoundMgrStream

CDirectSoundMgrStream::CDirectSoundMgrStream()
{
    m_pMgr = nullptr;
    m_pBuffer = nullptr;
    m_dwWritePos = 0;
    m_dwBufferSize = 0;
    m_dwRefillThreshold = 0;
    m_bInitialized = 0;
    m_bPlaying = 0;
    m_dwSilenceCount = 0;
    m_nSilence = 0;
    m_dwLastCheck = 0;
}

CDirectSoundMgrStream::~CDirectSoundMgrStream()
{
    // A subclass's Finish is gone by now; what is left is to stop and let go of the buffer.
    if (m_bInitialized)
        Term(1);
}

// Both ways out of a failure after m_bInitialized is set go through Term, which lets go of the
// buffer but destroys it only if it was made here; a buffer passed in stays the caller's. With no
// format given, the one the buffer reports decides the silence value.
int CDirectSoundMgrStream::Init(CDirectSoundMgr* mgr, const WAVEFORMATEX* format, DWORD bufferSize,
    DWORD refillThreshold, CDirectSoundBuffer* buffer, DWORD time)
{
    if (!mgr || (!format && !buffer))
        return 0;
    m_pMgr = mgr;
    m_dwBufferSize = bufferSize;
    m_dwRefillThreshold = refillThreshold;
    m_bPlaying = 0;
    WAVEFORMATEX own;
    if (!format && buffer->GetFormat(&own, sizeof(own), nullptr))
        format = &own;
    // PCM of 8 bits or fewer is unsigned, so its silent level is the midpoint 128; wider samples
    // are signed and rest at 0.
    m_nSilence = format && format->wBitsPerSample <= 8 ? 128 : 0;
    bool bCreated = false;
    if (!buffer) {
        buffer = mgr->CreateBuffer(format, bufferSize, kStreamFlags);
        bCreated = true;
    }
    if (!buffer)
        return 0;
    m_pBuffer = buffer;
    // Set before Start and LoadInitialData because LoadInitialData and Term both do nothing while
    // it is 0.
    m_bInitialized = 1;
    if (!Start() || !LoadInitialData(time)) {
        Term(bCreated);
        return 0;
    }
    return 1;
}

// Puts the play and write positions back to 0 and fills the whole buffer from wherever the
// source's read position stands. Clearing the silence count matters on a reload: while it is
// nonzero FillBufferWithData reads no data.
int CDirectSoundMgrStream::LoadInitialData(DWORD time)
{
    if (!m_bInitialized)
        return 0;
    m_dwLastCheck = Now(time);
    m_dwWritePos = 0;
    if (!m_pBuffer->SetCurrentPosition(0))
        return 0;
    m_dwSilenceCount = 0;
    return FillBufferWithData(0, m_dwBufferSize);
}

int CDirectSoundMgrStream::Play()
{
    if (!m_bInitialized)
        return 0;
    if (m_bPlaying)
        return 1;
    // The DirectSound buffer is used as a ring, so it loops even when the data plays once;
    // repeating the data is ReadChunk's work. Naming the base class in these two calls bypasses
    // virtual dispatch, so no override in a derived buffer class runs here.
    m_pBuffer->CDirectSoundBufferBase::SetLooping(true);
    if (m_pBuffer->CDirectSoundBufferInst::Play())
        m_bPlaying = 1;
    return m_bPlaying;
}

int CDirectSoundMgrStream::Stop()
{
    if (!m_bPlaying)
        return 1;
    // m_bPlaying is cleared only when the buffer really stopped, so after a failure a later call
    // tries again.
    if (m_pBuffer->Stop())
        m_bPlaying = 0;
    return !m_bPlaying;
}

int CDirectSoundMgrStream::IsPlaying()
{
    return m_pBuffer ? m_pBuffer->IsPlaying() : 0;
}

int CDirectSoundMgrStream::Update(DWORD time)
{
    if (!m_bPlaying)
        return 1;
    time = Now(time);
    // Unsigned subtraction survives the wrap of the millisecond clock: from 0xFFFFFFF0 to 0x60
    // gives 112, which is over the limit.
    if (time - m_dwLastCheck <= kCheckEveryMs)
        return 1;
    m_dwLastCheck = time;
    DWORD play = 0, write = 0;
    if (!m_pBuffer->GetCurrentPosition(&play, &write))
        return 0;
    // The free bytes run from the write position forward to the play position, round the end if
    // need be. With a 40000-byte buffer, writing at 30000 and playing at 10000, 40000 + 10000 -
    // 30000 leaves 20000 to refill. Equal positions count as a whole free buffer. The sum can't
    // see a full extra lap, so updates must come more often than the buffer takes to play.
    DWORD dwFree;
    if (play < m_dwWritePos)
        dwFree = m_dwBufferSize + play - m_dwWritePos;
    else if (play == m_dwWritePos)
        dwFree = m_dwBufferSize;
    else
        dwFree = play - m_dwWritePos;
    if (dwFree >= m_dwRefillThreshold)
        return FillBufferWithData(m_dwWritePos, dwFree);
    return 1;
}

// Stops first, while the buffer is still there to stop, then lets the subclass finish. Pass 0 when
// something else owns the buffer. Clearing m_bInitialized makes a second call harmless, which the
// destructors rely on.
void CDirectSoundMgrStream::Term(int destroyBuffer)
{
    if (!m_bInitialized)
        return;
    Stop();
    Finish();
    if (destroyBuffer && m_pBuffer)
        m_pMgr->DestroyBuffer(m_pBuffer);
    m_pBuffer = nullptr;
    m_bPlaying = 0;
    m_bInitialized = 0;
}

// Locks the region, which comes back in two parts when it crosses the buffer's end, fills it and
// moves the write position past it. If reading fails the write position stays, so the next refill
// tries the same region.
int CDirectSoundMgrStream::FillBufferWithData(DWORD position, DWORD bytes)
{
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    if (!m_pBuffer->Lock(position, bytes, &p1, &n1, &p2, &n2, 0))
        return 0;
    DWORD got1 = 0, got2 = 0;
    // Once the data has run out nothing more is read.
    if (m_dwSilenceCount == 0 && !ReadData(p1, n1, &got1, p2, n2, &got2)) {
        m_pBuffer->Unlock(p1, n1, p2, n2);
        return 0;
    }
    // Any shortfall starts the silence count, and from then on got1 and got2 stay 0, so whole
    // refills are silent. With a 40000-byte buffer and 20000-byte refills, a read of 5000 counts
    // 15000, the next refill makes 35000 and the one after 55000, which stops the stream. Waiting
    // for a full buffer of silence lets the last real samples play out.
    if (p1 && got1 < n1) {
        memset((BYTE*)p1 + got1, m_nSilence, n1 - got1);
        m_dwSilenceCount += n1 - got1;
    }
    if (p2 && got2 < n2) {
        memset((BYTE*)p2 + got2, m_nSilence, n2 - got2);
        m_dwSilenceCount += n2 - got2;
    }
    if (m_dwSilenceCount >= m_dwBufferSize)
        Stop();
    // After a wrapped lock the second part began at offset 0, so its length is the new position.
    // Writing 20000 bytes at 30000 in a 40000-byte buffer gives parts of 10000 and 10000, and the
    // next write starts at 10000.
    m_dwWritePos = (p2 && n2) ? n2 : position + n1;
    if (m_dwWritePos >= m_dwBufferSize)
        m_dwWritePos = 0;
    return m_pBuffer->Unlock(p1, n1, p2, n2);
}

// ---------------------------------------------------------------------------------------------
// CDirectSoundMgrStreamForRez

CDirectSoundMgrStreamForRez::CDirectSoundMgrStreamForRez()
{
    m_pItem = nullptr;
    m_bLoop = 0;
    m_dwReadPos = 0;
    m_dwDataStart = 0;
    m_dwDataSize = 0;
    m_dwDataEnd = 0;
}

int CDirectSoundMgrStreamForRez::Init(CRezItm* item, DWORD dataStart, DWORD dataSize, CDirectSoundMgr* mgr,
    const WAVEFORMATEX* format, DWORD bufferSize, DWORD refillThreshold, CDirectSoundBuffer* buffer, int loop)
{
    // These fields must be set before the base Init, which calls Start and then reads the first
    // data through them.
    m_pItem = item;
    m_bLoop = loop;
    m_dwDataStart = dataStart;
    m_dwDataSize = dataSize;
    m_dwReadPos = 0;
    return CDirectSoundMgrStream::Init(mgr, format, bufferSize, refillThreshold, buffer, kNow);
}

int CDirectSoundMgrStreamForRez::Start()
{
    m_dwReadPos = m_dwDataStart;
    m_dwDataEnd = m_dwDataStart + m_dwDataSize;
    // A size that carries the sum past 32 bits is held at the top: start 44 with size 0xFFFFFFFF
    // wraps to 43, which is below the start.
    if (m_dwDataEnd < m_dwDataStart)
        m_dwDataEnd = 0xFFFFFFFF;
    return 1;
}

int CDirectSoundMgrStreamForRez::ReadData(
    void* p1, DWORD bytes1, DWORD* got1, void* p2, DWORD bytes2, DWORD* got2)
{
    if (!Reader())
        return 0;
    return ReadChunk(p1, bytes1, got1) && ReadChunk(p2, bytes2, got2);
}

// Fills one locked part, going back to the data's start as often as needed when looping: with 5000
// bytes wanted and 1200 left, it reads 1200 and then 3800 from the start. Running short is not a
// failure; the answer is still 1 and got tells the caller how much to silence.
int CDirectSoundMgrStreamForRez::ReadChunk(void* p, DWORD bytes, DWORD* got)
{
    *got = 0;
    if (!p || !bytes)
        return 1;
    BYTE* pOut = static_cast<BYTE*>(p);
    DWORD dwGot = ReadRez(pOut, bytes);
    // Going round stops at a read that brings nothing, so empty data never reads for ever.
    while (dwGot < bytes && m_bLoop) {
        m_dwReadPos = m_dwDataStart;
        DWORD n = ReadRez(pOut + dwGot, bytes - dwGot);
        if (n == 0)
            break;
        dwGot += n;
    }
    *got = dwGot;
    return 1;
}

DWORD CDirectSoundMgrStreamForRez::ReadRez(void* p, DWORD bytes)
{
    const DSoundRezItmReader_struct* reader = s_pRezItmReader;
    if (!reader || !m_pItem || m_dwReadPos >= m_dwDataEnd)
        return 0;
    // Keeps the read inside the sample data, so chunks that follow it in the item are not played
    // as sound.
    DWORD n = m_dwDataEnd - m_dwReadPos;
    if (bytes < n)
        n = bytes;
    // Passing its own position makes the stream independent of where the item's seek position was
    // left. The count returned is capped at n, so the read position can't pass the data's end.
    DWORD dwGot = reader->m_pfnRead(m_pItem, p, n, m_dwReadPos);
    if (dwGot > n)
        dwGot = n;
    m_dwReadPos += dwGot;
    return dwGot;
}

int CDirectSoundMgrStreamForRez::SetNewRezItm(CRezItm* item, DWORD dataStart, DWORD dataSize)
{
    if (!item)
        return 0;
    m_pItem = item;
    m_dwDataStart = dataStart;
    m_dwDataSize = dataSize;
    // Start must come first: it moves the read position to the new data, from which
    // LoadInitialData fills the buffer.
    Start();
    return LoadInitialData(kNow);
}

// ---------------------------------------------------------------------------------------------
// CDirectSoundBufferStreamRez

CDirectSoundBufferStreamRez::CDirectSoundBufferStreamRez(
    macDirectSoundBuffer* dsb, CDirectSoundMgr* mgr, int reloadWhenFinished, int deleteWhenFinished)
    : CDirectSoundBuffer(dsb, mgr)
{
    m_bReloadWhenFinished = reloadWhenFinished;
    m_bDeleteWhenFinished = deleteWhenFinished;
    m_bWasPlaying = 0;
}

CDirectSoundBufferStreamRez::~CDirectSoundBufferStreamRez()
{
    // Runs before the stream member's own destructor, which would otherwise call Term(1) and ask
    // the manager to destroy the buffer already being deleted.
    m_Stream.Term(0);
}

int CDirectSoundBufferStreamRez::Play(int volume, int pan, int freqPercent, bool loop)
{
    // Each setting is tried even if an earlier one failed, so the sound still plays; the answer is
    // 1 only when volume, pan, frequency and play all succeeded.
    int bVolume = SetVolume(volume);
    int bPan = SetPan(pan);
    int bFreq = AdjustFrequency(freqPercent);
    SetLooping(loop);
    int bPlay = Play();
    return bVolume && bPan && bFreq && bPlay;
}

LONG CDirectSoundBufferStreamRez::GetDuration() const
{
    // Milliseconds for one pass of the data. The product needs 64 bits: 10000000 bytes times 1000
    // is past 32 bits, and at 176400 bytes a second gives 56689 ms.
    return m_dwCurAvgBytesPerSec
        ? (LONG)((unsigned long long)m_Stream.GetDataSize() * 1000u / m_dwCurAvgBytesPerSec)
        : 0;
}

int CDirectSoundBufferStreamRez::SetNewRezItm(CRezItm* item)
{
    WAVEFORMATEX format;
    DWORD dwStart = 0, dwSize = 0;
    if (!item || !CDirectSoundMgrStreamRez::GetWaveInformationFromRez(item, &format, &dwStart, &dwSize))
        return 0;
    // The format just read is not applied to the buffer, so the new item must hold samples in the
    // format the buffer was made with.
    return m_Stream.SetNewRezItm(item, dwStart, dwSize);
}

// ---------------------------------------------------------------------------------------------
// CDirectSoundMgrStreamRez

CDirectSoundMgrStreamRez::CDirectSoundMgrStreamRez() { }

CDirectSoundMgrStreamRez::~CDirectSoundMgrStreamRez()
{
    // Done here because the streams have to go while m_StreamList still exists; the base
    // destructor can't reach this class's Term.
    if (m_bInitialized)
        Term();
}

int CDirectSoundMgrStreamRez::Init(void* window, DWORD level)
{
    return CDirectSoundMgr::Init(window, level, 0);
}

void CDirectSoundMgrStreamRez::Term()
{
    if (m_bInitialized) {
        // Must precede the base Term, since DestroyBuffer does nothing on an uninitialized
        // manager. Each call unlinks the first sound, which is what ends the loop.
        while (CDirectSoundBufferStreamRez* sound = m_StreamList.GetFirst())
            DestroyBuffer(sound);
    }
    CDirectSoundMgr::Term();
}

void CDirectSoundMgrStreamRez::StopAll()
{
    if (!m_bInitialized)
        return;
    for (CDirectSoundBufferStreamRez* sound = m_StreamList.GetFirst(); sound; sound = sound->Next())
        sound->GetStream()->Stop();
    CDirectSoundMgr::StopAll();
}

void CDirectSoundMgrStreamRez::SetRezItmReader(const DSoundRezItmReader_struct* reader)
{
    s_pRezItmReader = reader;
}

const DSoundRezItmReader_struct* CDirectSoundMgrStreamRez::GetRezItmReader()
{
    return s_pRezItmReader;
}

CDirectSoundBufferStreamRez* CDirectSoundMgrStreamRez::CreateBufferStreamRez(
    const WAVEFORMATEX* format, DWORD bufferSize, DWORD flags, int reloadWhenFinished, int deleteWhenFinished)
{
    if (!m_bInitialized || !bufferSize || !format || format->wFormatTag != WAVE_FORMAT_PCM)
        return nullptr;
    macDirectSoundBuffer* dsb = MakeDSB(format, bufferSize, flags);
    if (!dsb)
        return nullptr;
    CDirectSoundBufferStreamRez* sound
        = new (std::nothrow) CDirectSoundBufferStreamRez(dsb, this, reloadWhenFinished, deleteWhenFinished);
    if (!sound) {
        // No sound took over the DirectSound buffer, so it has to be released here.
        ReleaseDSB(dsb);
        return nullptr;
    }
    SetupNewBuffer(sound, format, bufferSize);
    m_StreamList.Insert(sound);
    return sound;
}

// Walks the RIFF chunks until both "fmt " and "data" are found, in either order, and gives the
// data's position and size within the item. It moves the item's seek position.
int CDirectSoundMgrStreamRez::GetWaveInformationFromRez(
    CRezItm* item, WAVEFORMATEX* format, DWORD* dataStart, DWORD* dataSize)
{
    const DSoundRezItmReader_struct* r = Reader();
    if (!r || !item || !format || !dataStart || !dataSize)
        return 0;
    BYTE hdr[12];
    r->m_pfnSeek(item, 0);
    if (r->m_pfnRead(item, hdr, 12, kReadCurrent) != 12 || memcmp(hdr, "RIFF", 4) != 0
        || memcmp(hdr + 8, "WAVE", 4) != 0)
        return 0;
    // The RIFF size leaves out its own 8-byte header; the end is then cut to the item's real size.
    unsigned long long qwEnd = 8ull + GetUInt32(hdr + 4);
    if (qwEnd > r->m_pfnGetSize(item))
        qwEnd = r->m_pfnGetSize(item);
    bool bFormat = false, bData = false;
    while (r->m_pfnGetSeekPos(item) < qwEnd) {
        BYTE chunk[8];
        if (r->m_pfnRead(item, chunk, 8, kReadCurrent) != 8)
            return 0;
        DWORD dwSize = GetUInt32(chunk + 4);
        DWORD dwPos = r->m_pfnGetSeekPos(item);
        if (memcmp(chunk, "fmt ", 4) == 0) {
            // The fields the chunk holds replace the caller's; a short chunk leaves the rest.
            BYTE f[sizeof(WAVEFORMATEX)];
            memcpy(f, format, sizeof(f));
            DWORD n = dwSize < sizeof(f) ? dwSize : (DWORD)sizeof(f);
            if (r->m_pfnRead(item, f, n, kReadCurrent) != n)
                return 0;
            format->wFormatTag = GetUInt16(f);
            format->nChannels = GetUInt16(f + 2);
            format->nSamplesPerSec = GetUInt32(f + 4);
            format->nAvgBytesPerSec = GetUInt32(f + 8);
            format->nBlockAlign = GetUInt16(f + 12);
            format->wBitsPerSample = GetUInt16(f + 14);
            format->cbSize = GetUInt16(f + 16);
            bFormat = true;
        } else if (memcmp(chunk, "data", 4) == 0) {
            *dataStart = dwPos;
            *dataSize = dwSize;
            bData = true;
        }
        // Chunks start on even offsets, so one whose 5 bytes begin at 20 ends at 25 and the next
        // starts at 26. The 64-bit sum keeps a huge size from wrapping round to an earlier chunk.
        unsigned long long qwNext = (unsigned long long)dwPos + dwSize;
        qwNext += qwNext & 1;
        if (qwNext >= qwEnd)
            return bFormat && bData;
        r->m_pfnSeek(item, (DWORD)qwNext);
        if (bFormat && bData)
            return 1;
    }
    return 0;
}

CDirectSoundBufferStreamRez* CDirectSoundMgrStreamRez::CreateStreamingBufferFromRez(CRezItm* item,
    DWORD bufferSize, DWORD refillThreshold, DWORD flags, int reloadWhenFinished, int deleteWhenFinished)
{
    WAVEFORMATEX format;
    // A 16-byte PCM "fmt " chunk holds no cbSize, so the zero set here is what remains.
    memset(&format, 0, sizeof(format));
    DWORD dwStart = 0, dwSize = 0;
    if (!m_bInitialized || !GetWaveInformationFromRez(item, &format, &dwStart, &dwSize))
        return nullptr;
    CDirectSoundBufferStreamRez* sound
        = CreateBufferStreamRez(&format, bufferSize, flags, reloadWhenFinished, deleteWhenFinished);
    if (!sound)
        return nullptr;
    // The sound itself is passed as the buffer, so a failed Init leaves it alone and it is
    // destroyed here.
    if (!sound->GetStream()->Init(
            item, dwStart, dwSize, this, &format, bufferSize, refillThreshold, sound, 0)) {
        DestroyBuffer(sound);
        return nullptr;
    }
    return sound;
}

// UpdateStreams deletes the sound once it has finished, so the returned pointer must not be used
// after that.
CDirectSoundBufferStreamRez* CDirectSoundMgrStreamRez::CreatePlayDeleteStreamingBufferFromRez(
    CRezItm* item, DWORD bufferSize, DWORD refillThreshold, DWORD flags)
{
    CDirectSoundBufferStreamRez* sound
        = CreateStreamingBufferFromRez(item, bufferSize, refillThreshold, flags, 0, 1);
    if (!sound)
        return nullptr;
    if (!sound->Play()) {
        DestroyBuffer(sound);
        return nullptr;
    }
    return sound;
}

void CDirectSoundMgrStreamRez::DestroyBuffer(CDirectSoundBufferStreamRez* sound)
{
    if (!m_bInitialized || !sound)
        return;
    // The stream stops while its DirectSound buffer still exists. Its buffer pointer is then null,
    // so the Term(0) in the sound's destructor finds nothing to do.
    sound->GetStream()->Term(0);
    ReleaseInstances(sound);
    ReleaseDSB(sound->m_pDSB);
    m_StreamList.Delete(sound);
    delete sound;
}

int CDirectSoundMgrStreamRez::UpdateStreams(DWORD time)
{
    CDirectSoundBufferStreamRez* sound = m_StreamList.GetFirst();
    while (sound) {
        // Taken before the update because the sound may be deleted below.
        CDirectSoundBufferStreamRez* next = sound->Next();
        CDirectSoundMgrStreamForRez* stream = sound->GetStream();
        // A stream that runs out during this very update has finished too.
        bool bWasPlaying = sound->m_bWasPlaying || stream->IsPlaying();
        stream->Update(time);
        int bPlaying = stream->IsPlaying();
        // A sound stopped by its caller between two updates counts as finished too, and is
        // reloaded or deleted like one that ran out. A reload only fills the buffer; playing again
        // is up to the caller.
        bool bFinished = bWasPlaying && !bPlaying;
        // Remembered every time, so a finished stream is reloaded once, not on every frame after.
        sound->m_bWasPlaying = bPlaying;
        // Start puts the read position back to the data's start, so the reload is of the start.
        if (bFinished && sound->m_bReloadWhenFinished && stream->Start())
            stream->LoadInitialData(kNow);
        if (bFinished && sound->m_bDeleteWhenFinished)
            DestroyBuffer(sound);
        sound = next;
    }
    return 1;
}
