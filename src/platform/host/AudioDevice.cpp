// The device is opened with no format changes allowed, so SDL hands the callback a buffer in exactly
// the mixer's format and plays (or, with the disk driver, writes) the mixer's bytes unchanged.
//
// Without a runtime folder (XDG_RUNTIME_DIR unset) the sound server's client library, which SDL tries
// first, makes itself a "pulse-*" folder in the temporary folder even when it finds no server; unless
// that driver is the one that plays, the empty folders that appeared while the output was looked for
// are removed again, so a start leaves nothing behind.
#include "platform/host/AudioDevice.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/Mixer.h"

namespace host {

namespace {

// The temporary folder as the sound server's client library picks it, when it would make its folder
// there (no runtime folder named); "" otherwise.
std::string PulseTempDir()
{
    for (const char* name : { "PULSE_RUNTIME_PATH", "XDG_RUNTIME_DIR" }) {
        const char* v = getenv(name);
        if (v && *v)
            return std::string();
    }
    for (const char* name : { "TMPDIR", "TMP", "TEMP", "TEMPDIR" }) {
        const char* v = getenv(name);
        if (v && *v == '/')
            return v;
    }
    return "/tmp";
}

// The names of this user's "pulse-*" folders in dir.
std::set<std::string> PulseFolders(const std::string& dir)
{
    std::set<std::string> names;
    DIR* d = dir.empty() ? nullptr : opendir(dir.c_str());
    if (!d)
        return names;
    while (dirent* e = readdir(d)) {
        struct stat st;
        if (strncmp(e->d_name, "pulse-", 6) == 0 && lstat((dir + "/" + e->d_name).c_str(), &st) == 0
            && S_ISDIR(st.st_mode) && st.st_uid == getuid())
            names.insert(e->d_name);
    }
    closedir(d);
    return names;
}

// Removes the folders of dir that were not in before and are empty (rmdir leaves any other).
void RemoveNewPulseFolders(const std::string& dir, const std::set<std::string>& before)
{
    for (const std::string& name : PulseFolders(dir))
        if (!before.count(name))
            rmdir((dir + "/" + name).c_str());
}

} // namespace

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
    const std::string tempDir = PulseTempDir();
    const std::set<std::string> before = PulseFolders(tempDir);
    bool opened = Open(pMixer);
    const char* driver = opened ? SDL_GetCurrentAudioDriver() : nullptr;
    if (!driver || strcmp(driver, "pulseaudio") != 0)
        RemoveNewPulseFolders(tempDir, before);
    return opened;
}

bool AudioDevice::Open(Mixer* pMixer)
{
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
