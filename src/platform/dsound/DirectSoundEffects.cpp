// Volume fades and pan slides: the game fades music in and out and lets sounds die away. Effects
// only move when UpdateEffects runs, once a frame; between frames a volume stays where it was.
#include <new>

#include "platform/win/Clock.h"
#include "platform/dsound/DirectSoundMgr.h"

namespace {

// As a start time or an update time, this value means "read the clock now".
const unsigned int kNow = 0xFFFFFFFF;

// Where a linear run from start to target stands at time; true once it has reached the target.
bool LinearStep(int nStart, int nTarget, unsigned int nDuration, unsigned int nStartTime, unsigned int nTime,
    int* pnValue)
{
    // Unsigned subtraction keeps the elapsed time right when the millisecond clock wraps: start
    // 0xFFFFFFF0 and time 0x10 give 32. The time must not precede the start, or the difference
    // becomes huge and the run counts as finished.
    unsigned int nElapsed = nTime - nStartTime;
    bool bDone = nElapsed >= nDuration;
    // Capping the elapsed time makes the last step land exactly on the target. From 100 to 0 over
    // 2000 ms, 500 ms in gives 100 + (-100 * 500 / 2000) = 75, and 2300 ms in gives 0.
    if (bDone)
        nElapsed = nDuration;
    *pnValue = nStart + (int)((long long)(nTarget - nStart) * (long long)nElapsed / (long long)nDuration);
    return bDone;
}

} // namespace

// The buffer pointer is only borrowed, so effects on a buffer must be removed before that buffer
// is deleted.
CDirectSoundMgr::CBaseEffect::CBaseEffect(enEffects type, CDirectSoundBufferBase* buf, int stopWhenDone)
    : m_nType(type)
    , m_pBuf(buf)
    , m_bStopWhenDone(stopWhenDone)
{
}

CDirectSoundMgr::CBaseEffect::~CBaseEffect() { }

// A duration of 0 becomes 1, because LinearStep divides by it.
CDirectSoundMgr::CVolumeEffect::CVolumeEffect(int target, int start, unsigned int duration,
    CDirectSoundBufferBase* buf, int stopWhenDone, unsigned int startTime)
    : CBaseEffect(EFFECT_VOLUME, buf, stopWhenDone)
    , m_nTarget(target)
    , m_nStart(start)
    , m_nDuration(duration ? duration : 1)
    , m_nStartTime(startTime == kNow ? timeGetTime() : startTime)
{
}

// Answers 1 while the fade must go on and 0 once it is over; on 0 UpdateEffects unlinks and
// deletes the effect.
int CDirectSoundMgr::CVolumeEffect::Update(unsigned int time)
{
    int nValue = 0;
    bool bDone = LinearStep(m_nStart, m_nTarget, m_nDuration, m_nStartTime, time, &nValue);
    // A buffer that is no longer playing ends its fade early, and its volume stays at the last
    // step set.
    if (m_pBuf->IsPlaying())
        m_pBuf->SetVolume(nValue);
    else
        bDone = true;
    if (bDone && m_bStopWhenDone)
        m_pBuf->Stop();
    return bDone ? 0 : 1;
}

// Jumps to the fade's outcome without waiting. With stopWhenDone the buffer is stopped and the
// target volume is never set; a buffer that is not playing is left alone.
int CDirectSoundMgr::CVolumeEffect::End()
{
    if (!m_pBuf->IsPlaying())
        return 1;
    if (m_bStopWhenDone)
        m_pBuf->Stop();
    else
        m_pBuf->SetVolume(m_nTarget);
    return 1;
}

CDirectSoundMgr::CPanEffect::CPanEffect(int target, int start, unsigned int duration,
    CDirectSoundBufferBase* buf, int stopWhenDone, unsigned int startTime)
    : CBaseEffect(EFFECT_PAN, buf, stopWhenDone)
    , m_nTarget(target)
    , m_nStart(start)
    , m_nDuration(duration ? duration : 1)
    , m_nStartTime(startTime == kNow ? timeGetTime() : startTime)
{
}

// Follows the same contract as the volume effect: 1 to be kept, 0 to be deleted by UpdateEffects.
int CDirectSoundMgr::CPanEffect::Update(unsigned int time)
{
    int nValue = 0;
    bool bDone = LinearStep(m_nStart, m_nTarget, m_nDuration, m_nStartTime, time, &nValue);
    if (m_pBuf->IsPlaying())
        m_pBuf->SetPan(nValue);
    else
        bDone = true;
    // This also runs when the buffer had already stopped by itself, as bDone is then set.
    if (bDone && m_bStopWhenDone)
        m_pBuf->Stop();
    return bDone ? 0 : 1;
}

int CDirectSoundMgr::CPanEffect::End()
{
    if (!m_pBuf->IsPlaying())
        return 1;
    if (m_bStopWhenDone)
        m_pBuf->Stop();
    else
        m_pBuf->SetPan(m_nTarget);
    return 1;
}

// EFFECT_ANY matches both kinds; another type leaves the buffer's remaining effects running, so a
// new fade does not cancel a pan slide.
void CDirectSoundMgr::CEffectList::RemoveAllContainingBuf(CDirectSoundBufferBase* buf, unsigned int type)
{
    CBaseEffect* effect = GetFirst();
    while (effect) {
        // The successor is read first because the effect may be deleted below.
        CBaseEffect* next = effect->Next();
        if (effect->GetBuf() == buf && (type == EFFECT_ANY || (unsigned int)effect->GetType() == type)) {
            Delete(effect);
            delete effect;
        }
        effect = next;
    }
}

int CDirectSoundMgr::CEffectList::Count() const
{
    int n = 0;
    for (CBaseEffect* effect = GetFirst(); effect; effect = effect->Next())
        ++n;
    return n;
}

// Answers 0 when there is nothing to move and 1 otherwise, even if the step was skipped.
int CDirectSoundMgr::UpdateEffects(unsigned int time)
{
    if (!m_bInitialized || !m_EffectList.GetFirst())
        return 0;
    if (time == kNow)
        time = timeGetTime();
    // A second call within the same millisecond changes nothing.
    if (m_dwLastUpdateTime >= time)
        return 1;
    m_dwLastUpdateTime = time;
    CBaseEffect* effect = m_EffectList.GetFirst();
    while (effect) {
        CBaseEffect* next = effect->Next();
        if (!effect->Update(time)) {
            m_EffectList.Delete(effect);
            delete effect;
        }
        effect = next;
    }
    return 1;
}

int CDirectSoundMgr::EndEffects()
{
    if (!m_bInitialized)
        return 0;
    // Each pass removes the head, so the loop ends with an empty list.
    while (CBaseEffect* effect = m_EffectList.GetFirst()) {
        effect->End();
        m_EffectList.Delete(effect);
        delete effect;
    }
    return 1;
}

int CDirectSoundBufferBase::FadeVolume(int percent, unsigned int ms, int stopWhenDone)
{
    if (!m_pMgr || !m_pMgr->IsInitialized())
        return 0;
    CDirectSoundMgr::CEffectList* list = m_pMgr->GetEffectList();
    // An older fade on this buffer goes first, or both would set the volume on every update.
    list->RemoveAllContainingBuf(this, CDirectSoundMgr::EFFECT_VOLUME);
    if (ms == 0) {
        SetVolume(percent);
        return 1;
    }
    // The fade starts from the current volume, so one that replaces an unfinished fade carries on
    // from where that one had got to.
    CDirectSoundMgr::CVolumeEffect* effect = new (std::nothrow)
        CDirectSoundMgr::CVolumeEffect(percent, GetVolume(), ms, this, stopWhenDone, kNow);
    if (!effect)
        return 0;
    list->Insert(effect);
    return 1;
}

int CDirectSoundBufferBase::SlidePan(int from, int to, unsigned int ms, int stopWhenDone)
{
    if (!m_pMgr || !m_pMgr->IsInitialized())
        return 0;
    CDirectSoundMgr::CEffectList* list = m_pMgr->GetEffectList();
    // Only an earlier slide is dropped; a volume fade on the same buffer keeps running.
    list->RemoveAllContainingBuf(this, CDirectSoundMgr::EFFECT_PAN);
    SetPan(from);
    if (ms == 0) {
        SetPan(to);
        return 1;
    }
    // The start is the pan read back after SetPan, not the from argument itself.
    CDirectSoundMgr::CPanEffect* effect
        = new (std::nothrow) CDirectSoundMgr::CPanEffect(to, GetPan(), ms, this, stopWhenDone, kNow);
    if (!effect)
        return 0;
    list->Insert(effect);
    return 1;
}
