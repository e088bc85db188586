// The sound card: opens SDL's audio output and feeds it from the mixer. When no output can be
// opened the game runs silent; nothing else depends on the device being there.
#pragma once
#include <cstdint>

namespace host {

class Mixer;

class AudioDevice {
public:
    static const int kRate = 44100;
    static const int kFrames = 1024; // frames per callback: about 23 ms of latency at 44.1 kHz

    AudioDevice();
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Opens the default output, stereo 16-bit at kRate, sets the mixer's output rate to what the
    // device runs at and starts pulling Render from the audio thread. False, with a line on stderr
    // saying what failed, when there is no usable output: then the mixer is left alone. The empty
    // folders the sound server's client makes in the temporary folder while the output is looked for
    // go again, unless that server is the output.
    bool Init(Mixer* pMixer);
    // Stops the audio thread (it is not inside Render afterwards) and closes the output.
    void Term();
    bool IsOpen() const { return m_dwDevice != 0; }
    int GetRate() const { return m_nRate; }

private:
    void Clear();
    bool Open(Mixer* pMixer);
    static void Callback(void* ctx, uint8_t* pStream, int nBytes);

    uint32_t m_dwDevice; // SDL_AudioDeviceID, 0 when closed
    Mixer* m_pMixer;
    int m_nRate;
};

} // namespace host
