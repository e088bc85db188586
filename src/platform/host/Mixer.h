// The software mixer behind the game's sound buffers. Every sound buffer (and every extra play
// instance of one) is a voice over PCM memory that the buffer owns; Render mixes the playing voices
// into the stereo 16-bit stream the audio device plays. It knows nothing of SDL, so tests drive it
// sample by sample, and a missing sound card only means nobody calls Render.
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

namespace host {

// Called from Render (on the audio thread, with the mixer locked) each time a voice reaches the end
// of its samples: bLooped is true when the voice went on from its first frame, false when it went
// idle. The hook may call the mixer: a Start from here continues the voice without a gap. It must not
// wait for a lock that a thread calling the mixer may hold.
typedef void (*VoiceDoneFn)(void* ctx, int nVoice, bool bLooped);

// Samples decoded as they play rather than held whole (a long piece of music): a voice over a
// source plays them as if they were all in memory, reading them through a small window.
class MixerSource {
public:
    virtual ~MixerSource() { }
    // Back to the first byte.
    virtual bool Rewind() = 0;
    // Copies the next bytes from where the last read ended; fewer only at the end.
    virtual uint32_t Read(uint8_t* pOut, uint32_t dwBytes) = 0;
    // A new source over the same samples, at their start, for another voice; null when none can be made.
    virtual MixerSource* Clone() const = 0;
};

class Mixer {
public:
    static const int kLevelFull = 256; // unity gain
    static const int kLevelMax = 511; // levels above full amplify
    static const int kDefaultRate = 44100;
    // A voice over a source keeps this many of its first frames, and reads this many at a time.
    static const uint32_t kWindowFrames = 4096;

    Mixer();
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Sets the output rate (frames per second of what Render produces); false for a rate <= 0.
    bool Init(int nOutputRate);
    // Forgets every voice.
    void Term();
    int GetOutputRate() const;

    // A new idle voice with no samples, full levels, not looping; its id is >= 1.
    int CreateVoice();
    void DestroyVoice(int nVoice);

    // Points the voice at PCM samples: 8-bit unsigned or 16-bit signed little-endian, 1 or 2
    // interleaved channels, at dwRate frames per second. The memory stays the caller's and must live
    // until the voice is given other samples or destroyed; voices may share it. Stops the voice and
    // rewinds it. False (and nothing changes) for a format the mixer cannot play.
    bool SetVoiceData(
        int nVoice, const void* pData, uint32_t dwBytes, int nChannels, int nBits, uint32_t dwRate);
    // Points the voice at dwBytes of samples that pSource gives in order (it stays the caller's, and
    // must live until the voice is given other samples or destroyed). The voice plays, positions,
    // loops and ends exactly as over the same bytes in memory; it reads them on the audio thread, a
    // window of frames at a time, and keeps its first frames so that a loop goes round without a
    // wait for the source to start again. Stops and rewinds the voice.
    bool SetVoiceSource(
        int nVoice, MixerSource* pSource, uint32_t dwBytes, int nChannels, int nBits, uint32_t dwRate);
    // Gains per output side, 0 (silent) .. 511, 256 unchanged; values outside are clamped.
    bool SetLevels(int nVoice, int nLeft, int nRight);
    // A looping voice goes on from its first frame when it reaches the end of its samples.
    bool SetLooping(int nVoice, bool bLoop);
    bool SetCompletion(int nVoice, VoiceDoneFn fn, void* ctx);

    // Plays from the current position (the start, unless it was stopped part-way or positioned);
    // false when the voice has no samples.
    bool Start(int nVoice);
    // Stops at once, keeping the position.
    bool Stop(int nVoice);
    bool IsBusy(int nVoice) const;
    bool IsLooping(int nVoice) const;
    // Byte offset into the samples of the next frame to play (a frame's start).
    bool SetPosition(int nVoice, uint32_t dwByte);
    uint32_t GetPosition(int nVoice) const;
    int GetLeftLevel(int nVoice) const;
    int GetRightLevel(int nVoice) const;

    // Mixes nFrames stereo frames (left, right interleaved) of every playing voice into pOut,
    // advancing them. Sums past the 16-bit range are clipped.
    void Render(int16_t* pOut, int nFrames);

    // The lock every call above takes. A caller that writes into the memory of a playing voice holds
    // it meanwhile, so the audio thread never reads a half-written block.
    std::recursive_mutex& GetLock() { return m_lock; }

private:
    struct Voice {
        bool m_bUsed;
        const uint8_t* m_pData;
        uint32_t m_dwFrames;
        int m_nChannels;
        int m_nBits;
        uint32_t m_dwRate;
        uint64_t m_qwStep; // source frames per output frame, 32.32 fixed point
        uint64_t m_qwPos; // source frame position, 32.32 fixed point
        int m_nLeft;
        int m_nRight;
        bool m_bLoop;
        bool m_bBusy;
        VoiceDoneFn m_pfnDone;
        void* m_pDoneCtx;
        // A voice over a source: its first frames, the window of frames read last, and the frame
        // the source gives next.
        MixerSource* m_pSource;
        std::vector<uint8_t> m_head;
        std::vector<uint8_t> m_window;
        uint32_t m_dwHeadFrames;
        uint32_t m_dwWinFirst;
        uint32_t m_dwWinFrames;
        uint32_t m_dwSourceFrame;
    };


    void Clear();
    Voice* Find(int nVoice);
    const Voice* Find(int nVoice) const;
    uint64_t StepFor(uint32_t dwRate) const;
    void ReadFrame(Voice& v, uint32_t dwFrame, int* pnLeft, int* pnRight);
    // The bytes of a frame of a voice over a source (silence past what the source gives).
    const uint8_t* SourceFrame(Voice& v, uint32_t dwFrame);
    void FillWindow(Voice& v, uint32_t dwFrame);
    void MixVoice(size_t nIndex, int32_t* pAcc, int nFrames);

    mutable std::recursive_mutex m_lock;
    std::vector<Voice> m_voices;
    int m_nRate;
};

} // namespace host
