// Percent volumes and pans go through the manager's 101-entry decibel table, so a play never
// computes a logarithm; instances are kept least recently started first, so the oldest finished one
// is reused and a sound settles at as many instances as it ever had overlapping plays.
#include "platform/dsound/DirectSoundBuffer.h"

#include <cstring>
#include <new>

#include "core/kit/LittleEndian.h"
#include "platform/dsound/DirectSoundMgr.h"
#include "platform/dsound/MacDirectSound.h"

namespace {

// Wraps sound buffers so that one sound can play several times at once. A CDirectSoundBuffer is
// itself the first instance in its own list; PlayInst takes a free instance from that list or
// duplicates the buffer for a new one, moves it to the end and starts it. The base class holds the
// device calls, which return 0 after reporting an error, and checks Ready before touching the
// device. Duplicates copy size and rates from their owner, and the owner releases them when it is
// destroyed.
int ClampInt(int n, int nLow, int nHigh)
{
    return n < nLow ? nLow : (n > nHigh ? nHigh : n);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CDirectSoundBufferBase

CDirectSoundBufferBase::CDirectSoundBufferBase(macDirectSoundBuffer* dsb, CDirectSoundMgr* mgr)
{
    m_pDSB = dsb;
    m_pMgr = mgr;
    m_dwPlayFlags = 0;
    m_dwBaseFreq = 0;
    m_lPan = 0;
    m_lVolume = 0;
    m_dwCurFreq = 0;
    m_lDuration = 0;
    m_dwBufferSize = 0;
    m_pUserPtr = nullptr;
    m_dwBaseAvgBytesPerSec = 0;
    m_dwCurAvgBytesPerSec = 0;
    m_dwCapsFlags = 0;
    // Without a buffer the object keeps zeros, and Ready refuses later calls.
    if (!dsb)
        return;
    _DSBCAPS caps;
    memset(&caps, 0, sizeof(caps));
    // DirectSound records carry their own size, which has to be set before the call.
    caps.dwSize = sizeof(caps);
    if (dsb->GetCaps(&caps) == DS_OK)
        m_dwCapsFlags = caps.dwFlags;
    // Only controls the buffer was created with are queried; the others keep the value 0.
    if (m_dwCapsFlags & DSBCAPS_CTRLPAN)
        dsb->GetPan(&m_lPan);
    if (m_dwCapsFlags & DSBCAPS_CTRLVOLUME)
        dsb->GetVolume(&m_lVolume);
    if (m_dwCapsFlags & DSBCAPS_CTRLFREQUENCY) {
        DWORD dwFreq = 0;
        if (dsb->GetFrequency(&dwFreq) == DS_OK)
            m_dwBaseFreq = dwFreq;
    }
    m_dwCurFreq = m_dwBaseFreq;
}

CDirectSoundBufferBase::~CDirectSoundBufferBase() { }

// The guard for every device call: it needs a manager, an initialised one, and a buffer.
bool CDirectSoundBufferBase::Ready() const
{
    return m_pMgr && m_pMgr->IsInitialized() && m_pDSB;
}

// Stopping alone would keep the position, so the buffer is also rewound and the next play starts
// at the beginning. A failed rewind is reported but still counts as stopped.
int CDirectSoundBufferBase::Stop()
{
    if (!Ready())
        return 0;
    HRESULT hr = m_pDSB->Stop();
    if (hr != DS_OK) {
        DSOUND_REPORT(hr);
        return 0;
    }
    hr = m_pDSB->SetCurrentPosition(0);
    if (hr != DS_OK)
        DSOUND_REPORT(hr);
    return 1;
}

// 0 means either not playing or that the status could not be read.
int CDirectSoundBufferBase::IsPlaying()
{
    if (!Ready())
        return 0;
    DWORD dwStatus = 0;
    HRESULT hr = m_pDSB->GetStatus(&dwStatus);
    if (hr != DS_OK) {
        DSOUND_REPORT(hr);
        return 0;
    }
    return (dwStatus & DSBSTATUS_PLAYING) != 0;
}

int CDirectSoundBufferBase::IsBufferLost()
{
    if (!Ready())
        return 0;
    DWORD dwStatus = 0;
    HRESULT hr = m_pDSB->GetStatus(&dwStatus);
    if (hr != DS_OK) {
        DSOUND_REPORT(hr);
        return 0;
    }
    return (dwStatus & DSBSTATUS_BUFFERLOST) != 0;
}

// Only changes the flags handed over by the next Play; a sound already playing goes on as it was
// started.
void CDirectSoundBufferBase::SetLooping(bool bLoop)
{
    if (!Ready())
        return;
    if (bLoop)
        m_dwPlayFlags |= DSBPLAY_LOOPING;
    else
        m_dwPlayFlags &= ~DSBPLAY_LOOPING;
}

// Leaves m_lVolume alone, so GetFreeInst still resets a reused instance to the value stored there
// and not to this one.
int CDirectSoundBufferBase::SetVolumeDB(LONG v)
{
    if (!Ready() || !(m_dwCapsFlags & DSBCAPS_CTRLVOLUME))
        return 0;
    HRESULT hr = m_pDSB->SetVolume(v);
    if (hr != DS_OK) {
        DSOUND_REPORT(hr);
        return 0;
    }
    return 1;
}

int CDirectSoundBufferBase::SetVolume(int percent)
{
    // The clamp keeps the index inside the 101 entries, 0 to 100: a volume of 150 uses entry 100.
    return SetVolumeDB(VolumePercentToDBTable[ClampInt(percent, 0, 100)]);
}

LONG CDirectSoundBufferBase::GetVolumeDB()
{
    if (!Ready())
        return 0;
    LONG v = 0;
    HRESULT hr = m_pDSB->GetVolume(&v);
    if (hr != DS_OK) {
        DSOUND_REPORT(hr);
        return 0;
    }
    return v;
}

int CDirectSoundBufferBase::GetVolume()
{
    if (!Ready())
        return 0;
    return VolumeDBToPercent(GetVolumeDB());
}

int CDirectSoundBufferBase::SetPanDB(LONG p)
{
    if (!Ready() || !(m_dwCapsFlags & DSBCAPS_CTRLPAN))
        return 0;
    HRESULT hr = m_pDSB->SetPan(p);
    if (hr != DS_OK) {
        DSOUND_REPORT(hr);
        return 0;
    }
    return 1;
}

// The sign picks the side: 30 and -30 both use table entry 70, negated for the right and unchanged
// for the left. The clamp keeps the index within 0 to 100.
int CDirectSoundBufferBase::SetPan(int percent)
{
    percent = ClampInt(percent, -100, 100);
    // A pan to one side attenuates the other side as a volume of 100 - |pan| percent would.
    if (percent >= 0)
        return SetPanDB(-VolumePercentToDBTable[100 - percent]);
    return SetPanDB(VolumePercentToDBTable[100 + percent]);
}

LONG CDirectSoundBufferBase::GetPanDB()
{
    if (!Ready())
        return 0;
    LONG p = 0;
    HRESULT hr = m_pDSB->GetPan(&p);
    if (hr != DS_OK) {
        DSOUND_REPORT(hr);
        return 0;
    }
    return p;
}

// Reverses SetPan: where the decibels convert back to 70 percent, a negative pan gives 70 - 100 =
// -30 and a positive one 100 - 70 = 30.
int CDirectSoundBufferBase::GetPan()
{
    if (!Ready())
        return 0;
    LONG d = GetPanDB();
    if (d == 0)
        return 0;
    if (d < 0)
        return VolumeDBToPercent(d) - 100;
    return 100 - VolumeDBToPercent(-d);
}

int CDirectSoundBufferBase::SetFrequency(DWORD hz)
{
    if (!Ready() || m_pMgr->GetDisableControlFrequency() || !(m_dwCapsFlags & DSBCAPS_CTRLFREQUENCY))
        return 0;
    HRESULT hr = m_pDSB->SetFrequency(hz);
    if (hr != DS_OK) {
        DSOUND_REPORT(hr);
        return 0;
    }
    // Recorded only after the device accepted the rate, so m_dwCurFreq does not run ahead of the
    // buffer.
    m_dwCurFreq = hz;
    return 1;
}

// The percentage is a change from the base frequency, not the current one, so repeated calls do
// not add up: with a base of 22050, 50 gives 33075 and 0 returns to 22050.
int CDirectSoundBufferBase::AdjustFrequency(int percent)
{
    if (!Ready() || m_pMgr->GetDisableControlFrequency() || !(m_dwCapsFlags & DSBCAPS_CTRLFREQUENCY))
        return 0;
    // Signed 64-bit arithmetic keeps negative percentages and large products right, which DWORD
    // would not.
    long long llBase = (long long)m_dwBaseFreq;
    long long llTarget = llBase + llBase * percent / 100;
    // The result is held to 101 to 99999: -100 percent comes to 0 and becomes 101, while 44100
    // raised by 200 percent comes to 132300 and becomes 99999.
    if (llTarget <= 100)
        llTarget = 101;
    if (llTarget > 99999)
        llTarget = 99999;
    if (!SetFrequency((DWORD)llTarget))
        return 0;
    long long llAvg = (long long)m_dwBaseAvgBytesPerSec;
    // The byte rate follows the same percentage so that SetDuration sees the new speed: a rise of
    // 100 percent doubles the rate and halves the duration.
    m_dwCurAvgBytesPerSec = (DWORD)(llAvg + llAvg * percent / 100);
    SetDuration();
    return 1;
}

// The duration is in milliseconds: 88200 bytes at 44100 bytes a second give 2000. A byte rate of
// 0, as before any format is known, gives 0 and avoids the division.
void CDirectSoundBufferBase::SetDuration()
{
    // Worked out in 64 bits: a long piece of music overflows 32.
    m_lDuration = m_dwCurAvgBytesPerSec
        ? (LONG)((unsigned long long)m_dwBufferSize * 1000u / m_dwCurAvgBytesPerSec)
        : 0;
}

int CDirectSoundBufferBase::Restore()
{
    if (!Ready())
        return 0;
    HRESULT hr = m_pDSB->Restore();
    if (hr != DS_OK) {
        DSOUND_REPORT(hr);
        return 0;
    }
    return 1;
}

// Passes the event to the manager, whose restore covers more than this buffer; Restore handles
// this one alone.
int CDirectSoundBufferBase::OnRestore()
{
    if (!Ready())
        return 0;
    return m_pMgr->OnRestoreAll();
}

int CDirectSoundBufferBase::Unlock(void* p1, DWORD bytes1, void* p2, DWORD bytes2)
{
    if (!Ready())
        return 0;
    HRESULT hr = m_pDSB->Unlock(p1, bytes1, p2, bytes2);
    if (hr != DS_OK) {
        DSOUND_REPORT(hr);
        return 0;
    }
    return 1;
}

int CDirectSoundBufferBase::GetCurrentPosition(DWORD* play, DWORD* write)
{
    if (!Ready())
        return 0;
    HRESULT hr = m_pDSB->GetCurrentPosition(play, write);
    if (hr != DS_OK) {
        DSOUND_REPORT(hr);
        return 0;
    }
    return 1;
}

int CDirectSoundBufferBase::SetCurrentPosition(DWORD pos)
{
    if (!Ready())
        return 0;
    HRESULT hr = m_pDSB->SetCurrentPosition(pos);
    if (hr != DS_OK) {
        DSOUND_REPORT(hr);
        return 0;
    }
    return 1;
}

int CDirectSoundBufferBase::GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written)
{
    if (!Ready())
        return 0;
    HRESULT hr = m_pDSB->GetFormat(format, size, written);
    if (hr != DS_OK) {
        DSOUND_REPORT(hr);
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// CDirectSoundBufferInst

CDirectSoundBufferInst::CDirectSoundBufferInst(macDirectSoundBuffer* dsb, CDirectSoundMgr* mgr)
    : CDirectSoundBufferBase(dsb, mgr)
{
    // The list item is a member of the instance and points back to it, so it must be unlinked
    // before the instance is deleted.
    m_InstItem.m_pInst = this;
    m_bFree = 1;
    m_pOwner = nullptr;
}

CDirectSoundBufferInst::CDirectSoundBufferInst(
    macDirectSoundBuffer* dsb, CDirectSoundMgr* mgr, CDirectSoundBuffer* owner)
    : CDirectSoundBufferBase(dsb, mgr)
{
    m_InstItem.m_pInst = this;
    m_bFree = 1;
    m_pOwner = owner;
    if (!owner)
        return;
    // A duplicate plays the owner's data, so it takes over the owner's size and byte rates.
    m_dwBufferSize = owner->GetBufferSize();
    m_pUserPtr = owner->GetUserPtr();
    m_dwCurAvgBytesPerSec = owner->GetAvgBytesPerSec();
    m_dwBaseAvgBytesPerSec = owner->GetOrigAvgBytesPerSec();
    // Replaces what the base constructor read from the device, which may be an adjusted rate, with
    // the owner's original frequency.
    m_dwBaseFreq = owner->GetOrigFrequency();
    m_dwCurFreq = m_dwBaseFreq;
    // Needs both the buffer size and the current byte rate set above.
    SetDuration();
}

CDirectSoundBufferInst::~CDirectSoundBufferInst() { }

int CDirectSoundBufferInst::Play()
{
    if (!Ready())
        return 0;
    HRESULT hr = m_pDSB->Play(0, 0, m_dwPlayFlags);
    if (hr != DS_OK) {
        DSOUND_REPORT(hr);
        return 0;
    }
    return 1;
}

// Every setting is attempted even if an earlier one failed, and the sound is started regardless. A
// result of 0 can therefore mean that it plays without one of the settings, for example on a
// buffer lacking pan control.
int CDirectSoundBufferInst::Play(int volume, int pan, int freqPercent, bool loop)
{
    int bVolume = SetVolume(volume);
    int bPan = SetPan(pan);
    int bFreq = AdjustFrequency(freqPercent);
    // Has to come before Play, which reads the looping flag.
    SetLooping(loop);
    int bPlay = Play();
    return bVolume && bPan && bFreq && bPlay;
}

int CDirectSoundBufferInst::Lock(
    DWORD offset, DWORD bytes, void** p1, DWORD* bytes1, void** p2, DWORD* bytes2, DWORD flags)
{
    if (!Ready())
        return 0;
    HRESULT hr = m_pDSB->Lock(offset, bytes, p1, bytes1, p2, bytes2, flags);
    if (hr != DS_OK) {
        DSOUND_REPORT(hr);
        return 0;
    }
    return 1;
}

// An instance marked not free is never handed out, even when silent; a free one must also have
// finished playing.
bool CDirectSoundBufferInst::GetFree()
{
    return m_bFree && !IsPlaying();
}

// ---------------------------------------------------------------------------------------------
// CDirectSoundBuffer

CDirectSoundBuffer::CDirectSoundBuffer(macDirectSoundBuffer* dsb, CDirectSoundMgr* mgr)
    : CDirectSoundBufferInst(dsb, mgr)
{
    // The buffer owns itself and joins its own list, so its first play needs no duplicate.
    m_pOwner = this;
    m_InstList.Insert(&m_InstItem);
}

CDirectSoundBuffer::~CDirectSoundBuffer()
{
    CInstBufItem* item = m_InstList.GetFirst();
    while (item) {
        // Fetched first, because DestroyInst deletes the instance that contains item.
        CInstBufItem* next = item->Next();
        if (item->GetInst() != this)
            DestroyInst(item->GetInst());
        item = next;
    }
}

int CDirectSoundBuffer::PlayInst(int volume, int pan, int freqPercent, bool loop)
{
    if (!Ready())
        return 0;
    CDirectSoundBufferInst* inst = GetFreeInst();
    if (!inst)
        inst = CreateInst(1);
    if (!inst)
        return 0;
    // Moving the instance to the end keeps the list in order of starting, which GetFreeInst relies
    // on to find the oldest finished one first.
    m_InstList.Delete(inst->GetItemInst());
    m_InstList.InsertLast(inst->GetItemInst());
    return inst->Play(volume, pan, freqPercent, loop);
}

// Unlike the other overload it applies no settings, so a reused instance plays with the volume,
// pan and frequency GetFreeInst has just reset.
int CDirectSoundBuffer::PlayInst()
{
    if (!Ready())
        return 0;
    CDirectSoundBufferInst* inst = GetFreeInst();
    if (!inst)
        inst = CreateInst(1);
    if (!inst)
        return 0;
    m_InstList.Delete(inst->GetItemInst());
    m_InstList.InsertLast(inst->GetItemInst());
    return inst->Play();
}

CDirectSoundBufferInst* CDirectSoundBuffer::GetFreeInst()
{
    for (CInstBufItem* item = m_InstList.GetFirst(); item; item = item->Next()) {
        CDirectSoundBufferInst* inst = item->GetInst();
        if (!inst->GetFree())
            continue;
        // Clears what the last play left behind, using this buffer's stored defaults. The results
        // are ignored, since a buffer may lack any of these controls.
        inst->SetVolumeDB(m_lVolume);
        inst->SetPanDB(m_lPan);
        inst->SetFrequency(m_dwBaseFreq);
        return inst;
    }
    return nullptr;
}

// With free set to 0 the new instance stays out of GetFreeInst's reach until it is marked free.
CDirectSoundBufferInst* CDirectSoundBuffer::CreateInst(int free)
{
    if (!Ready())
        return nullptr;
    // Built on the owner's buffer for now, so that the base constructor can read its capabilities;
    // the duplicate replaces it below.
    CDirectSoundBufferInst* inst = new (std::nothrow) CDirectSoundBufferInst(m_pDSB, m_pMgr, this);
    if (!inst)
        return nullptr;
    macDirectSoundBuffer* dup = nullptr;
    HRESULT hr = m_pMgr->GetDirectSound()->DuplicateSoundBuffer(m_pDSB, &dup);
    if (hr != DS_OK) {
        DSOUND_REPORT(hr);
        CDirectSoundMgr::ReleaseDSB(dup);
        // The instance still points at the owner's buffer, so it is detached before being deleted.
        inst->m_pDSB = nullptr;
        delete inst;
        return nullptr;
    }
    inst->m_pDSB = dup;
    inst->SetFree(free);
    m_InstList.Insert(inst->GetItemInst());
    return inst;
}

// The instance leaves the list first, as its list item goes with it. The owner is only unlinked,
// while a duplicate's device buffer is released here because the destructor does not do it.
void CDirectSoundBuffer::DestroyInst(CDirectSoundBufferInst* inst)
{
    if (!inst)
        return;
    m_InstList.Delete(inst->GetItemInst());
    if (inst == this)
        return;
    CDirectSoundMgr::ReleaseDSB(inst->m_pDSB);
    delete inst;
}

void CDirectSoundBuffer::StopAllInst()
{
    for (CInstBufItem* item = m_InstList.GetFirst(); item; item = item->Next())
        item->GetInst()->Stop();
}

// The count includes the owner, so a buffer without duplicates gives 1.
int CDirectSoundBuffer::GetNumInst() const
{
    int n = 0;
    for (CInstBufItem* item = m_InstList.GetFirst(); item; item = item->Next())
        ++n;
    return n;
}

void CDirectSoundBuffer::CopyData16To8(BYTE* dest, const BYTE* src, DWORD destBytes)
{
    for (DWORD i = 0; i < destBytes; ++i) {
        int nSample = GetInt16(src + 2 * i);
        // Shifts signed samples into the unsigned 8-bit range and keeps the high byte: -32768
        // becomes 0, 0 becomes 128 and 32767 becomes 255.
        dest[i] = (BYTE)((nSample + 32768) >> 8);
    }
}

// size counts bytes in the buffer, so when converting, samples must hold twice as many.
int CDirectSoundBuffer::CopyData(const BYTE* samples, DWORD size, bool convert16To8)
{
    if (!Ready() || !samples)
        return 0;
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD dw1 = 0, dw2 = 0;
    // The locked range may come back in two parts when it wraps round the end of the buffer, so
    // both are filled.
    if (!Lock(0, size, &p1, &dw1, &p2, &dw2, 0))
        return 0;
    if (convert16To8) {
        if (p1)
            CopyData16To8((BYTE*)p1, samples, dw1);
        // Each byte written used two source bytes, so after a first part of 1000 bytes the second
        // starts at source byte 2000.
        if (p2 && dw2)
            CopyData16To8((BYTE*)p2, samples + 2 * (size_t)dw1, dw2);
    } else {
        if (p1 && dw1)
            memcpy(p1, samples, dw1);
        if (p2 && dw2)
            memcpy(p2, samples + dw1, dw2);
    }
    return Unlock(p1, dw1, p2, dw2);
}

int CDirectSoundBuffer::ReadData(FILE* file, DWORD size, DWORD offset)
{
    if (!Ready() || !file)
        return 0;
    // An offset of 0xFFFFFFFF means reading on from the file's current position.
    if (offset != 0xFFFFFFFF && fseek(file, (long)offset, SEEK_SET) != 0)
        return 0;
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD dw1 = 0, dw2 = 0;
    if (!Lock(0, size, &p1, &dw1, &p2, &dw2, 0))
        return 0;
    // A short read counts as failure, and empty parts are skipped. The result is kept until after
    // Unlock, so the buffer does not stay locked when reading fails.
    bool bOk = (!dw1 || fread(p1, 1, dw1, file) == dw1) && (!dw2 || fread(p2, 1, dw2, file) == dw2);
    int bUnlocked = Unlock(p1, dw1, p2, dw2);
    return bOk && bUnlocked;
}
