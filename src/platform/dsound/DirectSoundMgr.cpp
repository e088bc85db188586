// The manager's life, buffer creation from WAV data, destruction and the primary buffer. Every
// failing DirectSound call is handed to ReportError with its place, and the operation answers 0 or
// null with the state left as it was.
#include "platform/dsound/DirectSoundMgr.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "core/kit/LittleEndian.h"
#include "std/QorSystem.h"
#include "platform/dsound/MacDirectSound.h"
#include "platform/host/Mixer.h"

// Indexed by percent 0 to 100, so callers must clamp first. The manager's constructor fills it.
int VolumePercentToDBTable[101];

namespace {

// A four-character tag, also accepted with its bytes reversed as some writers store them.
bool IsTag(const BYTE* p, const char* tag)
{
    // For "RIFF" the reversed form is the bytes F, F, I, R.
    return memcmp(p, tag, 4) == 0 || (p[0] == tag[3] && p[1] == tag[2] && p[2] == tag[1] && p[3] == tag[0]);
}

// Answers true only when the whole file was read. An empty file also succeeds, with an empty
// vector, which the callers check for themselves.
bool ReadWholeFile(const char* path, std::vector<BYTE>* out)
{
    FILE* f = path ? fopen(path, "rb") : nullptr;
    if (!f)
        return false;
    bool bOk = Qor_IsRegularFile(f) && fseek(f, 0, SEEK_END) == 0;
    long lSize = bOk ? ftell(f) : -1;
    // The size must fit 32 bits because the callers pass it on as a DWORD.
    bOk = bOk && lSize >= 0 && (unsigned long)lSize <= 0xFFFFFFFFul && fseek(f, 0, SEEK_SET) == 0;
    if (bOk) {
        out->resize((size_t)lSize);
        bOk = lSize == 0 || fread(out->data(), 1, (size_t)lSize, f) == (size_t)lSize;
    }
    fclose(f);
    return bOk;
}

// Bit 0 of convert asks for the conversion for one sound, force8Bit for all of them; samples that
// are not 16-bit are left as they are.
bool ConvertsTo8Bit(const WAVEFORMATEX* format, DWORD convert, DWORD force8Bit)
{
    return ((convert & 1) || force8Bit) && format->wBitsPerSample == 16;
}

void HalveTo8Bit(WAVEFORMATEX* format, DWORD* size)
{
    // The sample rate stays, so the playing time does too. 16-bit stereo at 22050 Hz goes from
    // 88200 bytes per second and a block of 4 to 44100 and 2.
    format->wBitsPerSample = 8;
    format->nAvgBytesPerSec /= 2;
    format->nBlockAlign /= 2;
    *size /= 2;
}

} // namespace

// Out-of-range percents are clamped to the two ends, which also keeps 0 out of the division below.
// 10 percent gives -3321 and 1 percent gives -6643, the fraction being cut off.
int VolumePercentToDB(int percent)
{
    if (percent >= 100)
        return 0;
    if (percent <= 0)
        return -10000;
    // -1000 * log2(100 / p): every halving of the percent is 10 dB quieter.
    return (int)(-100.0 * log(pow(1.0 / (percent / 100.0), 10.0)) / log(2.0));
}

int VolumeDBToPercent(LONG db)
{
    if (db == 0)
        return 100;
    // Only whole decibels count: -3321 becomes 33, and 100 * 2^-3.3 is cut to 10 percent. -10000
    // gives 0.
    long n = (db < 0 ? -(long)db : (long)db) / 100;
    double x = 100.0 * pow(2.0, -(double)n / 10.0);
    // The sign comes out reversed for values above zero: -1000 gives 50, 1000 gives -50.
    return db < 0 ? (int)x : -(int)x;
}

void InitVolumePercentToDB()
{
    for (int p = 0; p <= 100; ++p)
        VolumePercentToDBTable[p] = VolumePercentToDB(p);
}

// ---------------------------------------------------------------------------------------------
// Life

CDirectSoundMgr::CDirectSoundMgr()
{
    InitVolumePercentToDB();
    m_pDirectSound = nullptr;
    m_bInitialized = 0;
    m_dwLastUpdateTime = 0;
    m_pPrimaryBuffer = nullptr;
    m_dwCoopLevel = 0;
    m_dwPrimaryFlags = 0;
    m_dwForce8Bit = 0;
    m_pszDeviceName = nullptr;
    m_bDisableControlFrequency = false;
}

CDirectSoundMgr::~CDirectSoundMgr()
{
    if (m_bInitialized)
        CDirectSoundMgr::Term();
}

// Initialising again first tears everything down, so buffers from the earlier session are gone and
// pointers to them must not be kept.
int CDirectSoundMgr::Init(void* window, DWORD level, DWORD primaryFlags)
{
    if (m_bInitialized)
        Term();
    HRESULT hr = DirectSoundCreate(nullptr, &m_pDirectSound, nullptr);
    if (hr == DS_OK) {
        hr = m_pDirectSound->SetCooperativeLevel(window, level);
        // Without the cooperative level the object is given up at once, so a failed Init leaves
        // nothing to release and the manager uninitialised.
        if (hr != DS_OK) {
            m_pDirectSound->Release();
            DirectSoundDestroy(m_pDirectSound);
        }
    }
    if (hr != DS_OK) {
        DSOUND_REPORT(hr);
        m_pDirectSound = nullptr;
        return 0;
    }
    m_dwCoopLevel = level;
    m_dwPrimaryFlags = primaryFlags;
    m_dwLastUpdateTime = 0;
    m_bInitialized = 1;
    return 1;
}

int CDirectSoundMgr::SetCooperativeLevel(void* window, DWORD level)
{
    if (!m_bInitialized)
        return 0;
    HRESULT hr = m_pDirectSound->SetCooperativeLevel(window, level);
    if (hr != DS_OK) {
        DSOUND_REPORT(hr);
        return 0;
    }
    // Recorded only on success, since SetupPrimaryDsb decides by this level whether a primary
    // buffer may be made.
    m_dwCoopLevel = level;
    return 1;
}

void CDirectSoundMgr::Term()
{
    if (m_bInitialized) {
        // DestroyBuffer does nothing once m_bInitialized is 0, so the flag is cleared only at the
        // end; clearing it earlier would leave this loop running forever on the same sound.
        while (CDirectSoundBuffer* sound = m_BufList.GetFirst())
            DestroyBuffer(sound);
        // Effects on buffers the manager does not hold in its list.
        while (CBaseEffect* effect = m_EffectList.GetFirst()) {
            m_EffectList.Delete(effect);
            delete effect;
        }
        // Every buffer goes before the DirectSound object that created it.
        ReleaseDSB(m_pPrimaryBuffer);
        m_pDirectSound->Release();
        DirectSoundDestroy(m_pDirectSound);
        m_pDirectSound = nullptr;
        delete[] m_pszDeviceName;
        m_pszDeviceName = nullptr;
        m_bDisableControlFrequency = false;
    }
    m_bInitialized = 0;
}

int CDirectSoundMgr::Compact()
{
    if (!m_bInitialized)
        return 0;
    HRESULT hr = m_pDirectSound->Compact();
    if (hr != DS_OK) {
        DSOUND_REPORT(hr);
        return 0;
    }
    return 1;
}

// Enumeration callback; context is the manager. It answers 1 to go on to the next device and 0 to
// stop, which happens at the first one with a non-empty module name.
int CDirectSoundMgr::DSEnumProc(void*, const char*, const char* module, void* context)
{
    CDirectSoundMgr* mgr = static_cast<CDirectSoundMgr*>(context);
    if (!mgr || !module || !*module)
        return 1;
    size_t nLen = strlen(module);
    char* copy = new (std::nothrow) char[nLen + 1];
    if (!copy)
        return 1;
    memcpy(copy, module, nLen + 1);
    // The old name is freed only after the new copy exists, so running out of memory keeps the old
    // one.
    delete[] mgr->m_pszDeviceName;
    mgr->m_pszDeviceName = copy;
    return 0;
}

int CDirectSoundMgr::OnRestoreAll()
{
    return 0;
}

void CDirectSoundMgr::StopAll()
{
    if (!m_bInitialized)
        return;
    for (CDirectSoundBuffer* sound = m_BufList.GetFirst(); sound; sound = sound->Next()) {
        sound->Stop();
        sound->StopAllInst();
    }
}

// ---------------------------------------------------------------------------------------------
// Buffers

void CDirectSoundMgr::ReleaseDSB(macDirectSoundBuffer*& dsb)
{
    if (!dsb)
        return;
    // Release lets go of the sound resources and delete frees the object itself. The pointer is
    // taken by reference, so the caller's own copy becomes null and a second call is harmless.
    dsb->Release();
    delete dsb;
    dsb = nullptr;
}

macDirectSoundBuffer* CDirectSoundMgr::MakeDSB(
    const WAVEFORMATEX* format, DWORD size, DWORD flags, host::MixerSource* source)
{
    WAVEFORMATEX copy;
    // Working on a copy lets cbSize be cleared without changing the caller's format.
    memcpy(&copy, format, sizeof(copy));
    copy.cbSize = 0;
    _DSBUFFERDESC desc;
    desc.dwSize = 20; // the record's size in the 32-bit layout callers were written for
    desc.dwFlags = flags;
    desc.dwBufferBytes = size;
    desc.dwReserved = 0;
    desc.lpwfxFormat = &copy;
    macDirectSoundBuffer* dsb = nullptr;
    // With a source the buffer plays from that source; without one it gets ordinary memory, to be
    // filled by CopyData or a lock.
    HRESULT hr = source ? m_pDirectSound->CreateSoundBufferOverSource(&desc, source, &dsb)
                        : m_pDirectSound->CreateSoundBuffer(&desc, &dsb, nullptr);
    if (hr != DS_OK) {
        DSOUND_REPORT(hr);
        // A failed buffer may still have been handed out; it is of no use to anyone.
        ReleaseDSB(dsb);
        return nullptr;
    }
    return dsb;
}

void CDirectSoundMgr::SetupNewBuffer(CDirectSoundBuffer* sound, const WAVEFORMATEX* format, DWORD size)
{
    // Base and current rates start out equal. SetDuration comes last, after the size and rates are
    // in place.
    sound->m_dwBaseFreq = format->nSamplesPerSec;
    sound->m_dwCurFreq = format->nSamplesPerSec;
    sound->m_dwBaseAvgBytesPerSec = format->nAvgBytesPerSec;
    sound->m_dwCurAvgBytesPerSec = format->nAvgBytesPerSec;
    sound->m_dwBufferSize = size;
    sound->SetDuration();
}

CDirectSoundBuffer* CDirectSoundMgr::CreateBuffer(const WAVEFORMATEX* format, DWORD size, DWORD flags)
{
    // Only PCM is accepted here; other formats must be refused or converted before this call.
    if (!m_bInitialized || !size || !format || format->wFormatTag != WAVE_FORMAT_PCM)
        return nullptr;
    return ListNewBuffer(MakeDSB(format, size, flags), format, size);
}

// Takes over dsb: it ends up in a listed sound or is released here. A null dsb is accepted, so the
// result of MakeDSB can be passed straight in.
CDirectSoundBuffer* CDirectSoundMgr::ListNewBuffer(macDirectSoundBuffer* dsb, const WAVEFORMATEX* format, DWORD size)
{
    if (!dsb)
        return nullptr;
    CDirectSoundBuffer* sound = new (std::nothrow) CDirectSoundBuffer(dsb, this);
    if (!sound) {
        ReleaseDSB(dsb);
        return nullptr;
    }
    SetupNewBuffer(sound, format, size);
    // Being in this list is what lets Term and StopAll reach the sound.
    m_BufList.Insert(sound);
    return sound;
}

// Finds the format and samples in a WAV image. The samples pointer points into data and nothing is
// copied, so data must outlive its use. A format chunk has to come before the data chunk.
int CDirectSoundMgr::GetWaveData(
    const BYTE* data, DWORD dataSize, WAVEFORMATEX* format, const BYTE** samples, DWORD* size)
{
    // 12 bytes hold the RIFF tag, the length and the WAVE tag.
    if (!data || !format || !samples || !size || dataSize < 12)
        return 0;
    if (!IsTag(data, "RIFF") || !IsTag(data + 8, "WAVE"))
        return 0;
    *samples = nullptr;
    // Chunks run to the end the RIFF header gives, but never past the bytes there are.
    unsigned long long qwEnd = 8ull + GetUInt32(data + 4);
    // The sum is 64-bit, so a header length near 0xFFFFFFFF cannot wrap round to a small end.
    if (qwEnd > dataSize)
        qwEnd = dataSize;
    bool bFormat = false;
    unsigned long long qwPos = 12;
    // A chunk header takes 8 bytes; a shorter remainder ends the search.
    while (qwPos + 8 <= qwEnd) {
        const BYTE* pId = data + qwPos;
        DWORD dwChunk = GetUInt32(data + qwPos + 4);
        qwPos += 8;
        if (IsTag(pId, "fmt ")) {
            // The PCM fields read below take 16 bytes and must lie wholly inside the file's range.
            if (dwChunk < 16 || dwChunk > qwEnd - qwPos)
                return 0;
            const BYTE* p = data + qwPos;
            format->wFormatTag = GetUInt16(p);
            format->nChannels = GetUInt16(p + 2);
            format->nSamplesPerSec = GetUInt32(p + 4);
            format->nAvgBytesPerSec = GetUInt32(p + 8);
            format->nBlockAlign = GetUInt16(p + 12);
            format->wBitsPerSample = GetUInt16(p + 14);
            // The extra-size field exists only in chunks of 18 bytes or more.
            format->cbSize = dwChunk >= 18 ? GetUInt16(p + 16) : 0;
            bFormat = true;
        } else if (IsTag(pId, "data")) {
            if (!bFormat)
                return 0;
            // A chunk that claims more than there is plays what is there.
            unsigned long long qwHave = dataSize - qwPos;
            *samples = data + qwPos;
            *size = dwChunk < qwHave ? dwChunk : (DWORD)qwHave;
            // The first data chunk ends the search. With 1000 bytes in all and samples starting at
            // 44, a chunk claiming 5000 yields 956.
            return 1;
        }
        // Chunks are padded to an even length: a size of 5 advances by 6, a size of 6 also by 6.
        // The 64-bit sum keeps a huge size from wrapping and looping back.
        qwPos += ((unsigned long long)dwChunk + 1) & ~1ull;
    }
    return 0;
}

int CDirectSoundMgr::ConvertWaveData(const WAVEFORMATEX*, const BYTE*, DWORD, WAVEFORMATEX*, BYTE**, DWORD*)
{
    return 0;
}

CDirectSoundBuffer* CDirectSoundMgr::LoadBuffer(
    WAVEFORMATEX* format, const BYTE* samples, DWORD size, DWORD flags, DWORD convert)
{
    if (!m_bInitialized || !format || !samples || !size)
        return nullptr;
    if (format->wFormatTag != WAVE_FORMAT_PCM) {
        WAVEFORMATEX outFormat;
        BYTE* outData = nullptr;
        DWORD outSize = 0;
        if (!ConvertWaveData(format, samples, size, &outFormat, &outData, &outSize))
            return nullptr;
    }
    // When converting, format and size are changed to their 8-bit values before the buffer is
    // made, while samples stays 16-bit. CopyData then gets the halved size, which counts bytes
    // written: 4000 source bytes become 2000.
    bool bConvert = ConvertsTo8Bit(format, convert, m_dwForce8Bit);
    if (bConvert)
        HalveTo8Bit(format, &size);
    CDirectSoundBuffer* sound = CreateBuffer(format, size, flags);
    if (!sound)
        return nullptr;
    // A sound that could not be filled is taken out of the list and destroyed rather than handed
    // out silent.
    if (!sound->CopyData(samples, size, bConvert)) {
        DestroyBuffer(sound);
        return nullptr;
    }
    return sound;
}

CDirectSoundBuffer* CDirectSoundMgr::CreateBufferFromWaveData(
    const BYTE* data, DWORD dataSize, DWORD flags, DWORD convert)
{
    if (!m_bInitialized || !data)
        return nullptr;
    // The format is a local copy, so a conversion to 8 bits never touches the caller's data.
    WAVEFORMATEX format;
    const BYTE* samples = nullptr;
    DWORD size = 0;
    if (!GetWaveData(data, dataSize, &format, &samples, &size))
        return nullptr;
    return LoadBuffer(&format, samples, size, flags, convert);
}

CDirectSoundBuffer* CDirectSoundMgr::CreateBufferOverSource(
    const WAVEFORMATEX* format, DWORD size, DWORD flags, host::MixerSource* source)
{
    // A refused call still consumes source, so the caller must not use or delete it afterwards.
    if (!m_bInitialized || !size || !format || format->wFormatTag != WAVE_FORMAT_PCM || !source) {
        delete source;
        return nullptr;
    }
    return ListNewBuffer(MakeDSB(format, size, flags, source), format, size);
}

// The caller's format is rewritten in place when the samples are converted to 8 bits, so it should
// not be reused for a second load of the same 16-bit samples.
CDirectSoundBuffer* CDirectSoundMgr::CreateBufferFromSplitWaveData(
    WAVEFORMATEX* format, const BYTE* samples, DWORD size, DWORD flags, DWORD convert)
{
    return LoadBuffer(format, samples, size, flags, convert);
}

CDirectSoundBuffer* CDirectSoundMgr::CreateBufferFromWaveFile(const char* path, DWORD flags, DWORD convert)
{
    if (!m_bInitialized)
        return nullptr;
    std::vector<BYTE> bytes;
    // A missing path, a failed read and an empty file all end in null.
    if (!ReadWholeFile(path, &bytes) || bytes.empty())
        return nullptr;
    // The file's bytes can go when this returns, because LoadBuffer copies the samples into the
    // buffer.
    return CreateBufferFromWaveData(bytes.data(), (DWORD)bytes.size(), flags, convert);
}

CDirectSoundBuffer* CDirectSoundMgr::CreateBufferFromWinRes(const char*, DWORD, DWORD)
{
    return nullptr;
}

// The format and size are only checked, not applied. This brings back the buffer's memory, not its
// contents; the samples must be written again afterwards.
int CDirectSoundMgr::RestoreBuffer(CDirectSoundBuffer* sound, const WAVEFORMATEX* format, DWORD size)
{
    if (!m_bInitialized || !sound || !size || !format || format->wFormatTag != WAVE_FORMAT_PCM)
        return 0;
    return sound->Restore();
}

int CDirectSoundMgr::RestoreBufferFromWaveData(
    CDirectSoundBuffer* sound, const BYTE* data, DWORD dataSize, DWORD convert)
{
    if (!m_bInitialized || !sound || !data)
        return 0;
    // A buffer that was not lost still has its samples, so this counts as success without reading
    // data.
    if (!sound->IsBufferLost())
        return 1;
    WAVEFORMATEX format;
    const BYTE* samples = nullptr;
    DWORD size = 0;
    if (!GetWaveData(data, dataSize, &format, &samples, &size))
        return 0;
    // The buffer keeps the format it was made with, so convert and the force setting must lead to
    // the same choice as when it was loaded.
    bool bConvert = ConvertsTo8Bit(&format, convert, m_dwForce8Bit);
    if (bConvert)
        HalveTo8Bit(&format, &size);
    // The memory must be restored before it can be written, and CopyData is skipped when that
    // fails.
    return RestoreBuffer(sound, &format, size) && sound->CopyData(samples, size, bConvert);
}

int CDirectSoundMgr::RestoreBufferFromWaveFile(CDirectSoundBuffer* sound, const char* path, DWORD convert)
{
    if (!m_bInitialized || !sound)
        return 0;
    // Checked before the file is opened, to spare the disk read when nothing was lost.
    if (!sound->IsBufferLost())
        return 1;
    std::vector<BYTE> bytes;
    if (!ReadWholeFile(path, &bytes) || bytes.empty())
        return 0;
    return RestoreBufferFromWaveData(sound, bytes.data(), (DWORD)bytes.size(), convert);
}

int CDirectSoundMgr::RestoreBufferFromWinRes(CDirectSoundBuffer*, const char*, DWORD)
{
    return 0;
}

void CDirectSoundMgr::ReleaseInstances(CDirectSoundBuffer* sound)
{
    CInstBufList* list = sound->GetInstList();
    // Effects hold bare pointers to the instances, so they are all removed before any instance is
    // deleted; otherwise the next UpdateEffects would use freed memory.
    for (CInstBufItem* item = list->GetFirst(); item; item = item->Next())
        m_EffectList.RemoveAllContainingBuf(item->GetInst(), EFFECT_ANY);
    // The duplicates go first: they play the sound's own memory.
    CInstBufItem* item = list->GetFirst();
    while (item) {
        // The list item is a member of its instance and disappears with it, so the successor is
        // read first.
        CInstBufItem* next = item->Next();
        sound->DestroyInst(item->GetInst());
        item = next;
    }
}

// Once this returns, the sound and all its instances are gone. It does nothing on null or before
// Init.
void CDirectSoundMgr::DestroyBuffer(CDirectSoundBuffer* sound)
{
    if (!m_bInitialized || !sound)
        return;
    ReleaseInstances(sound);
    // The sound's destructor does not release its DirectSound buffer, so that is done here, after
    // the duplicates sharing its samples are gone.
    ReleaseDSB(sound->m_pDSB);
    m_BufList.Delete(sound);
    delete sound;
}

// ---------------------------------------------------------------------------------------------
// The primary buffer

int CDirectSoundMgr::SetupPrimaryDsb()
{
    // DirectSound does not let an application at the normal cooperative level change the primary
    // buffer, so none is made there.
    if (!m_bInitialized || m_dwCoopLevel == DSSCL_NORMAL)
        return 0;
    // The buffer is made on first use and then kept until Term, so every primary-buffer method can
    // call this first.
    if (m_pPrimaryBuffer)
        return 1;
    _DSBUFFERDESC desc;
    desc.dwSize = 20;
    desc.dwFlags = m_dwPrimaryFlags | DSBCAPS_PRIMARYBUFFER;
    // A primary buffer takes its size and format from the device, so DirectSound wants 0 and null
    // here. SetPrimaryBufferFormat changes the format later.
    desc.dwBufferBytes = 0;
    desc.dwReserved = 0;
    desc.lpwfxFormat = nullptr;
    HRESULT hr = m_pDirectSound->CreateSoundBuffer(&desc, &m_pPrimaryBuffer, nullptr);
    if (hr != DS_OK) {
        DSOUND_REPORT(hr);
        ReleaseDSB(m_pPrimaryBuffer);
        return 0;
    }
    return 1;
}

// Null when the primary buffer cannot be had. The manager keeps ownership, so the caller must not
// release it.
macDirectSoundBuffer* CDirectSoundMgr::GetPrimaryBuffer()
{
    return SetupPrimaryDsb() ? m_pPrimaryBuffer : nullptr;
}

int CDirectSoundMgr::SetPrimaryBufferFormat(const WAVEFORMATEX* format)
{
    if (!format || !SetupPrimaryDsb())
        return 0;
    HRESULT hr = m_pPrimaryBuffer->SetFormat(format);
    if (hr != DS_OK) {
        DSOUND_REPORT(hr);
        return 0;
    }
    return 1;
}

int CDirectSoundMgr::SetPrimaryBufferVolumeDB(LONG v)
{
    if (!SetupPrimaryDsb())
        return 0;
    HRESULT hr = m_pPrimaryBuffer->SetVolume(v);
    if (hr != DS_OK) {
        DSOUND_REPORT(hr);
        return 0;
    }
    return 1;
}

int CDirectSoundMgr::SetPrimaryBufferVolume(int percent)
{
    // The clamp keeps the table index within 0 to 100.
    percent = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
    return SetPrimaryBufferVolumeDB(VolumePercentToDBTable[percent]);
}

LONG CDirectSoundMgr::GetPrimaryBufferVolumeDB()
{
    // Even this query makes the primary buffer if there is none yet. The 0 returned on failure is
    // also the value for full volume.
    if (!SetupPrimaryDsb())
        return 0;
    LONG v = 0;
    HRESULT hr = m_pPrimaryBuffer->GetVolume(&v);
    if (hr != DS_OK) {
        DSOUND_REPORT(hr);
        return 0;
    }
    return v;
}

int CDirectSoundMgr::GetPrimaryBufferVolume()
{
    // A failed query therefore reads as 100 percent.
    return VolumeDBToPercent(GetPrimaryBufferVolumeDB());
}

int CDirectSoundMgr::LoopPrimaryBuffer()
{
    if (!SetupPrimaryDsb())
        return 0;
    // Looping is the only way DirectSound plays a primary buffer. It keeps the mixer running
    // between sounds.
    HRESULT hr = m_pPrimaryBuffer->Play(0, 0, DSBPLAY_LOOPING);
    if (hr != DS_OK) {
        DSOUND_REPORT(hr);
        return 0;
    }
    return 1;
}
