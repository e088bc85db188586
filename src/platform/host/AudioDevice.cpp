// The device is opened with no format changes allowed, so SDL hands the callback a buffer in exactly
// the mixer's format and plays (or, with the disk driver, writes) the mixer's bytes unchanged.
#include "platform/host/AudioDevice.h"

#include <SDL.h>
#include <cstdio>

#include "platform/host/Mixer.h"

namespace host {

AudioDevice::AudioDevice()
{
    Clear();
}

AudioDevice::~AudioDevice()
{
    Term();
}

void AudioDevice::Clear()
{
    m_dwDevice = 0;
    m_pMixer = nullptr;
    m_nRate = 0;
}

bool AudioDevice::Init(Mixer* pMixer)
{
    Term();
    if (!pMixer)
        return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        fprintf(
            stderr, "audio: SDL_InitSubSystem(SDL_INIT_AUDIO) failed: %s; sound is off\n", SDL_GetError());
        return false;
    }
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kFrames;
    want.callback = &AudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have;
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev == 0) {
        fprintf(stderr,
            "audio: SDL_OpenAudioDevice(%d Hz, stereo, 16-bit) with driver %s failed: %s; sound is off\n",
            kRate, SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "(none)", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // With no changes allowed, have equals want: SDL converts for the hardware behind our back.
    pMixer->Init(have.freq);
    m_dwDevice = dev;
    m_pMixer = pMixer;
    m_nRate = have.freq;
    SDL_PauseAudioDevice(dev, 0);
    return true;
}

void AudioDevice::Term()
{
    if (m_dwDevice) {
        SDL_CloseAudioDevice(m_dwDevice);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    Clear();
}

void AudioDevice::Callback(void* ctx, uint8_t* pStream, int nBytes)
{
    AudioDevice* self = static_cast<AudioDevice*>(ctx);
    // SDL allocates the stream buffer itself, aligned for its sample format.
    self->m_pMixer->Render(reinterpret_cast<int16_t*>(pStream), nBytes / (int)(2 * sizeof(int16_t)));
}

} // namespace host
