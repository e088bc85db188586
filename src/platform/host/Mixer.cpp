// Voices are resampled to the output rate with linear interpolation on a 32.32 fixed-point position,
// so a voice at the output rate comes out sample for sample and every result is exact integer
// arithmetic that a test can predict.
#include "platform/host/Mixer.h"

#include <cstring>

#include "core/kit/LittleEndian.h"

namespace host {
namespace {

    const int kChunkFrames = 256; // frames mixed per pass of Render, on the stack
    const int kMinRate = 1000; // the output rates a device may hand us
    // Bounds source rates in SetVoiceData as well as the output rate. With kMinRate it limits a
    // step to 384 source frames per output frame.
    const uint32_t kMaxRate = 384000; // keeps a voice's 32.32 position from overflowing

    int ClampLevel(int n)
    {
        return n < 0 ? 0 : (n > Mixer::kLevelMax ? Mixer::kLevelMax : n);
    }

    // Saturates instead of wrapping: 40000 becomes 32767, where a bare cast would give -25536.
    int16_t Clip(int32_t n)
    {
        return (int16_t)(n < -32768 ? -32768 : (n > 32767 ? 32767 : n));
    }

} // namespace

Mixer::Mixer()
{
    Clear();
}

Mixer::~Mixer()
{
    Term();
}

// Takes no lock itself; Term holds it around the call. The rate goes back to a non-zero default,
// so StepFor can divide even before Init is called.
void Mixer::Clear()
{
    m_voices.clear();
    m_nRate = kDefaultRate;
}

// A refused rate leaves the old one in force. Voices keep playing across a change: positions count
// source frames, so only the steps have to be worked out again.
bool Mixer::Init(int nOutputRate)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (nOutputRate < kMinRate || nOutputRate > (int)kMaxRate)
        return false;
    m_nRate = nOutputRate;
    for (Voice& v : m_voices) {
        if (v.m_bUsed && v.m_dwRate)
            v.m_qwStep = StepFor(v.m_dwRate);
    }
    return true;
}

void Mixer::Term()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Clear();
}

int Mixer::GetOutputRate() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_nRate;
}

// 22050 Hz into 44100 Hz gives 0x80000000, half a frame per output frame; equal rates give exactly
// 1 << 32, so the fraction stays zero. The rate is widened before the shift, which would otherwise
// lose it.
uint64_t Mixer::StepFor(uint32_t dwRate) const
{
    return ((uint64_t)dwRate << 32) / (uint64_t)m_nRate;
}

// Ids are table index plus one. The caller holds the lock and must not keep the pointer across
// CreateVoice, which may move the table.
Mixer::Voice* Mixer::Find(int nVoice)
{
    if (nVoice < 1 || (size_t)nVoice > m_voices.size() || !m_voices[nVoice - 1].m_bUsed)
        return nullptr;
    return &m_voices[nVoice - 1];
}

const Mixer::Voice* Mixer::Find(int nVoice) const
{
    return const_cast<Mixer*>(this)->Find(nVoice);
}

// Takes the first free slot, so ids are reused: with voices 1, 2 and 3, destroying 2 makes the
// next new voice 2 again.
int Mixer::CreateVoice()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    size_t n = 0;
    while (n < m_voices.size() && m_voices[n].m_bUsed)
        ++n;
    if (n == m_voices.size())
        m_voices.push_back(Voice());
    // A reused slot still holds the former voice's state, so each field is set again here; a field
    // added to Voice needs a line here too.
    Voice& v = m_voices[n];
    v.m_bUsed = true;
    v.m_pData = nullptr;
    v.m_dwFrames = 0;
    v.m_nChannels = 1;
    v.m_nBits = 16;
    v.m_dwRate = 0;
    v.m_qwStep = 0;
    v.m_qwPos = 0;
    v.m_nLeft = kLevelFull;
    v.m_nRight = kLevelFull;
    v.m_bLoop = false;
    v.m_bBusy = false;
    v.m_pfnDone = nullptr;
    v.m_pDoneCtx = nullptr;
    v.m_pSource = nullptr;
    v.m_head.clear();
    v.m_window.clear();
    v.m_dwHeadFrames = v.m_dwWinFirst = v.m_dwWinFrames = v.m_dwSourceFrame = 0;
    return (int)n + 1;
}

// The slot stays in the table, unused, so the ids of the other voices do not shift.
void Mixer::DestroyVoice(int nVoice)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (Voice* v = Find(nVoice)) {
        v->m_bUsed = false;
        v->m_pSource = nullptr;
        // A source voice's buffers go with it.
        std::vector<uint8_t>().swap(v->m_head);
        // Swapping with an empty temporary gives the memory back, which clear() need not do.
        std::vector<uint8_t>().swap(v->m_window);
    }
}

// The checks all come before the first write, so a refusal changes nothing. Levels, looping and
// the completion hook survive a change of samples. Null data is accepted with zero bytes.
bool Mixer::SetVoiceData(
    int nVoice, const void* pData, uint32_t dwBytes, int nChannels, int nBits, uint32_t dwRate)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Voice* v = Find(nVoice);
    if (!v || (nChannels != 1 && nChannels != 2) || (nBits != 8 && nBits != 16) || dwRate == 0
        || dwRate > kMaxRate || (!pData && dwBytes))
        return false;
    v->m_pData = (const uint8_t*)pData;
    v->m_pSource = nullptr;
    v->m_nChannels = nChannels;
    v->m_nBits = nBits;
    // A partial frame at the end is dropped: 10 bytes of 16-bit stereo make 2 frames of 4 bytes.
    v->m_dwFrames = dwBytes / (uint32_t)(nChannels * nBits / 8);
    v->m_dwRate = dwRate;
    v->m_qwStep = StepFor(dwRate);
    v->m_qwPos = 0;
    v->m_bBusy = false;
    return true;
}

// SetVoiceData, called with no samples, checks the format and stops and rewinds the voice; the
// lock is recursive, so the nested call is fine. The frame count and source must be set after it,
// since it clears both.
bool Mixer::SetVoiceSource(
    int nVoice, MixerSource* pSource, uint32_t dwBytes, int nChannels, int nBits, uint32_t dwRate)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Voice* v = Find(nVoice);
    if (!pSource || !v || !SetVoiceData(nVoice, nullptr, 0, nChannels, nBits, dwRate))
        return false;
    uint32_t fb = (uint32_t)(nChannels * nBits / 8);
    v->m_dwFrames = dwBytes / fb;
    v->m_pSource = pSource;
    // Both buffers get their full size here, at most 4096 * 4 = 16384 bytes each, so FillWindow
    // has no need to allocate while rendering.
    v->m_head.assign((size_t)kWindowFrames * fb, 0);
    v->m_window.assign((size_t)kWindowFrames * fb, 0);
    v->m_dwWinFirst = v->m_dwWinFrames = 0;
    uint32_t want = v->m_dwFrames < kWindowFrames ? v->m_dwFrames : kWindowFrames;
    pSource->Rewind();
    v->m_dwHeadFrames = pSource->Read(v->m_head.data(), want * fb) / fb;
    // The source now stands just past the head, and FillWindow relies on this count to know
    // whether it can read on or must rewind.
    v->m_dwSourceFrame = v->m_dwHeadFrames;
    return true;
}

bool Mixer::SetLevels(int nVoice, int nLeft, int nRight)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Voice* v = Find(nVoice);
    if (!v)
        return false;
    v->m_nLeft = ClampLevel(nLeft);
    v->m_nRight = ClampLevel(nRight);
    return true;
}

bool Mixer::SetLooping(int nVoice, bool bLoop)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Voice* v = Find(nVoice);
    if (!v)
        return false;
    v->m_bLoop = bLoop;
    return true;
}

bool Mixer::SetCompletion(int nVoice, VoiceDoneFn fn, void* ctx)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Voice* v = Find(nVoice);
    if (!v)
        return false;
    v->m_pfnDone = fn;
    v->m_pDoneCtx = ctx;
    return true;
}

// The position is left alone, so starting a voice that is already playing does not restart it.
bool Mixer::Start(int nVoice)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Voice* v = Find(nVoice);
    if (!v || v->m_dwFrames == 0)
        return false;
    v->m_bBusy = true;
    return true;
}

// The completion hook is not called; it belongs to reaching the end of the samples.
bool Mixer::Stop(int nVoice)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Voice* v = Find(nVoice);
    if (!v)
        return false;
    v->m_bBusy = false;
    return true;
}

bool Mixer::IsBusy(int nVoice) const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const Voice* v = Find(nVoice);
    return v && v->m_bBusy;
}

bool Mixer::IsLooping(int nVoice) const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const Voice* v = Find(nVoice);
    return v && v->m_bLoop;
}

// Rounds down to a whole frame and clears the fraction: byte 7 of 16-bit stereo selects frame 1. A
// frame at or past the end is refused, except frame 0 of an empty voice.
bool Mixer::SetPosition(int nVoice, uint32_t dwByte)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Voice* v = Find(nVoice);
    if (!v)
        return false;
    uint32_t dwFrame = dwByte / (uint32_t)(v->m_nChannels * v->m_nBits / 8);
    if (dwFrame >= v->m_dwFrames && !(dwFrame == 0 && v->m_dwFrames == 0))
        return false;
    v->m_qwPos = (uint64_t)dwFrame << 32;
    return true;
}

uint32_t Mixer::GetPosition(int nVoice) const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const Voice* v = Find(nVoice);
    if (!v)
        return 0;
    return (uint32_t)(v->m_qwPos >> 32) * (uint32_t)(v->m_nChannels * v->m_nBits / 8);
}

int Mixer::GetLeftLevel(int nVoice) const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const Voice* v = Find(nVoice);
    return v ? v->m_nLeft : 0;
}

int Mixer::GetRightLevel(int nVoice) const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const Voice* v = Find(nVoice);
    return v ? v->m_nRight : 0;
}

// Moves the window to cover dwFrame, reading on from the source where possible. With a full head,
// asking for frame 4096 keeps frame 4095 from the head and reads 4095 more, so the window spans
// 4095 to 8190.
void Mixer::FillWindow(Voice& v, uint32_t dwFrame)
{
    const uint32_t fb = (uint32_t)(v.m_nChannels * v.m_nBits / 8);
    // The window starts a frame early: a frame is read again with the next one for interpolation.
    uint32_t start = dwFrame > 0 ? dwFrame - 1 : 0;
    // Room for four frames of at most 4 bytes, matching the limit of 4 below. They are set aside
    // because the window they may come from is about to be overwritten.
    uint8_t kept[4 * 4];
    uint32_t nKept = 0;
    // When start is exactly the source's next frame nothing needs keeping: this is false, but the
    // branch below then neither rewinds nor skips.
    bool bOn = start < v.m_dwSourceFrame && v.m_dwSourceFrame - start <= 4;
    // Playing on: the few frames from start to what the source gives next are known already.
    for (uint32_t f = start; bOn && f < v.m_dwSourceFrame; ++f) {
        const uint8_t* p = nullptr;
        if (f < v.m_dwHeadFrames)
            p = &v.m_head[(size_t)f * fb];
        else if (f >= v.m_dwWinFirst && f < v.m_dwWinFirst + v.m_dwWinFrames)
            p = &v.m_window[(size_t)(f - v.m_dwWinFirst) * fb];
        if (!p)
            bOn = false;
        else
            memcpy(kept + (size_t)nKept++ * fb, p, fb);
    }
    if (!bOn) {
        // A jump: back to the start when it lies behind, then on to the frame.
        nKept = 0;
        if (start < v.m_dwSourceFrame) {
            v.m_pSource->Rewind();
            v.m_dwSourceFrame = 0;
        }
        // The source only reads forward, so frames before start are read and discarded, with the
        // window as scratch space. Its old contents are lost.
        while (v.m_dwSourceFrame < start) {
            uint32_t n = start - v.m_dwSourceFrame < kWindowFrames ? start - v.m_dwSourceFrame : kWindowFrames;
            uint32_t got = v.m_pSource->Read(v.m_window.data(), n * fb) / fb;
            if (!got)
                break;
            v.m_dwSourceFrame += got;
        }
        // The source ended before start. An empty window makes SourceFrame answer with silence.
        if (v.m_dwSourceFrame < start) {
            v.m_dwWinFirst = v.m_dwWinFrames = 0;
            return;
        }
    }
    memcpy(v.m_window.data(), kept, (size_t)nKept * fb);
    uint32_t got = v.m_pSource->Read(v.m_window.data() + (size_t)nKept * fb, (kWindowFrames - nKept) * fb) / fb;
    v.m_dwSourceFrame += got;
    v.m_dwWinFirst = start;
    v.m_dwWinFrames = nKept + got;
}

// The pointer is good until the window is next filled, so ReadFrame turns the bytes into numbers
// before another frame is asked for.
const uint8_t* Mixer::SourceFrame(Voice& v, uint32_t dwFrame)
{
    // Unsigned 8-bit samples rest at 128; zero bytes would be the lowest level, not silence.
    static const uint8_t s_silence8[4] = { 128, 128, 128, 128 };
    static const uint8_t s_silence16[4] = { 0, 0, 0, 0 };
    const uint32_t fb = (uint32_t)(v.m_nChannels * v.m_nBits / 8);
    if (dwFrame < v.m_dwHeadFrames)
        return &v.m_head[(size_t)dwFrame * fb];
    if (!(dwFrame >= v.m_dwWinFirst && dwFrame < v.m_dwWinFirst + v.m_dwWinFrames))
        FillWindow(v, dwFrame);
    if (dwFrame >= v.m_dwWinFirst && dwFrame < v.m_dwWinFirst + v.m_dwWinFrames)
        return &v.m_window[(size_t)(dwFrame - v.m_dwWinFirst) * fb];
    return v.m_nBits == 8 ? s_silence8 : s_silence16;
}

void Mixer::ReadFrame(Voice& v, uint32_t dwFrame, int* pnLeft, int* pnRight)
{
    const uint8_t* p = v.m_pSource ? SourceFrame(v, dwFrame)
                                   : v.m_pData + (size_t)dwFrame * (size_t)(v.m_nChannels * v.m_nBits / 8);
    // 8-bit samples are brought to the 16-bit scale: 0 becomes -32768 and 255 becomes 32512. Mono
    // goes to both sides.
    if (v.m_nBits == 8) {
        *pnLeft = ((int)p[0] - 128) * 256;
        *pnRight = v.m_nChannels == 2 ? ((int)p[1] - 128) * 256 : *pnLeft;
    } else {
        *pnLeft = GetInt16(p);
        *pnRight = v.m_nChannels == 2 ? GetInt16(p + 2) : *pnLeft;
    }
}

// Adds one voice into the shared sums. The inner loop runs until the block is full or the samples
// end; the outer loop then resumes at the same output frame if the voice is still playing.
void Mixer::MixVoice(size_t nIndex, int32_t* pAcc, int nFrames)
{
    int f = 0;
    while (f < nFrames) {
        // Looked up afresh on every pass: a completion hook may have created voices (moving the
        // table) or stopped, restarted or destroyed this one.
        Voice* v = &m_voices[nIndex];
        if (!v->m_bUsed || !v->m_bBusy || v->m_dwFrames == 0)
            return;
        const uint64_t qwEnd = (uint64_t)v->m_dwFrames << 32;
        bool bEnded = false;
        while (f < nFrames) {
            uint32_t dwFrame = (uint32_t)(v->m_qwPos >> 32);
            uint32_t dwFrac = (uint32_t)v->m_qwPos;
            int nLeft, nRight;
            ReadFrame(*v, dwFrame, &nLeft, &nRight);
            if (dwFrac) {
                // Past the last frame, a looping voice blends towards its first frame and a
                // one-shot voice holds its last.
                uint32_t dwNext = dwFrame + 1 < v->m_dwFrames ? dwFrame + 1 : (v->m_bLoop ? 0 : dwFrame);
                int nLeft2, nRight2;
                ReadFrame(*v, dwNext, &nLeft2, &nRight2);
                // Halfway from 100 to 200 the fraction is 0x80000000, which gives 150. The product
                // needs 64 bits.
                nLeft += (int)(((int64_t)(nLeft2 - nLeft) * dwFrac) >> 32);
                nRight += (int)(((int64_t)(nRight2 - nRight) * dwFrac) >> 32);
            }
            pAcc[2 * f] += (nLeft * v->m_nLeft) >> 8;
            pAcc[2 * f + 1] += (nRight * v->m_nRight) >> 8;
            ++f;
            v->m_qwPos += v->m_qwStep;
            // Tested after each advance, so the next ReadFrame gets a frame inside the samples.
            if (v->m_qwPos >= qwEnd) {
                bEnded = true;
                break;
            }
        }
        if (!bEnded)
            return;
        // Noted before the hook runs, as the hook may change the looping flag.
        bool bLooped = v->m_bLoop;
        if (bLooped) {
            // The remainder keeps the overshoot, and one subtraction might not do: 3 frames with a
            // step of 5 go from 2 to 7, which wraps to 1.
            v->m_qwPos %= qwEnd;
        } else {
            // Rewound and idle before the hook is called, so a Start from the hook plays from the
            // first frame.
            v->m_qwPos = 0;
            v->m_bBusy = false;
        }
        if (v->m_pfnDone)
            v->m_pfnDone(v->m_pDoneCtx, (int)nIndex + 1, bLooped);
    }
}

// The lock is held for the whole call; being recursive, it still lets a completion hook call the
// mixer from this thread.
void Mixer::Render(int16_t* pOut, int nFrames)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    int32_t acc[kChunkFrames * 2];
    while (nFrames > 0) {
        int n = nFrames < kChunkFrames ? nFrames : kChunkFrames;
        memset(acc, 0, sizeof(int32_t) * 2 * (size_t)n);
        // The size is read again each time round, so a voice that a hook appends and starts joins
        // this same chunk.
        for (size_t i = 0; i < m_voices.size(); ++i)
            MixVoice(i, acc, n);
        // Clipping waits until the voices are summed, so 30000 + 10000 - 20000 still comes out as
        // 20000.
        for (int k = 0; k < 2 * n; ++k)
            pOut[k] = Clip(acc[k]);
        pOut += 2 * n;
        nFrames -= n;
    }
}

} // namespace host
