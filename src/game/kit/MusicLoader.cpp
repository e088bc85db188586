// Music tracks loaded on demand and unloaded after they stop; see MusicLoader.h.
#include "game/kit/MusicLoader.h"

#include <cstdio>
#include <cstring>

#include "engine/Kez.h"
#include "engine/Sound.h"
#include "engine/SoundMgr.h"
#include "engine/rez/RezMgr.h"
#include "game/kit/QorOggVorbisDecoderKez32.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/UtilsSystem.h"

CMusicLoader g_MusicLoader;

// The archive type code of WAV items.
const DWORD REZTYPE_WAV = 0x574156;

static void CopyCut(char* out, size_t size, const char* text)
{
    snprintf(out, size, "%s", text);
}

bool CMusicItem::Init(const char* folder, const char* file)
{
    if (!folder || !file)
        return false;
    CopyCut(m_sFolder, sizeof(m_sFolder), folder);
    CopyCut(m_sFile, sizeof(m_sFile), file);
    m_bPlaying = false;
    return true;
}

void CMusicItem::Clear()
{
    m_sFolder[0] = 0;
    m_sFile[0] = 0;
    m_bPlaying = false;
}

void CMusicItem::FormatTrackName(char* out) const
{
    if (out)
        snprintf(out, 2 * MAX_PART, "%s_%s", m_sFolder, m_sFile);
}

bool CMusicLoader::Init()
{
    Clear();
    return true;
}

void CMusicLoader::Clear()
{
    m_nNumQueued = 0;
    for (char* slot : m_aryQueued)
        slot[0] = 0;
}

CSound* CMusicLoader::LoadMusicFromRez(const char* path, const char* soundName)
{
    CSoundMgr* sounds = g_Kez.GetSoundMgr();
    if (!path || !soundName || !sounds)
        return nullptr;
    if (CSound* loaded = sounds->GetSound(soundName))
        return loaded;
    CRezItm* item = g_RezMgr.GetRezFromPath(path, REZTYPE_WAV);
    if (!item)
        item = g_RezMgr.GetRezFromPath(path, REZTYPE_OGG);
    if (!item)
        return nullptr;
    CSound* sound = sounds->AddSoundTryDecoders(soundName, item);
    if (!sound) {
        Utils_LogTrace("CMusicLoader::LoadMusicFromRez() - the track %s did not load\n", path);
        return nullptr;
    }
    sound->SetTypeFlags(SOUNDTYPE_MUSIC);
    return sound;
}

bool CMusicLoader::QueueMusicForUnloading(const char* soundName)
{
    if (!soundName || !soundName[0] || strlen(soundName) >= (size_t)MAX_NAME || m_nNumQueued >= MAX_QUEUED)
        return false;
    CSoundMgr* sounds = g_Kez.GetSoundMgr();
    if (!sounds || !sounds->GetSound(soundName))
        return false;
    for (char* slot : m_aryQueued) {
        if (!slot[0]) {
            strcpy(slot, soundName);
            m_nNumQueued++;
            return true;
        }
    }
    return false;
}

bool CMusicLoader::FadeOutAndUnload(const char* soundName, unsigned int ms)
{
    CSoundMgr* sounds = g_Kez.IsValid() ? g_Kez.GetSoundMgr() : nullptr;
    CSound* music = sounds && soundName ? sounds->GetSound(soundName) : nullptr;
    if (!music || !music->IsBufPlaying())
        return false;
    music->FadeBufVolume(0, ms, 1);
    return QueueMusicForUnloading(soundName);
}

bool CMusicLoader::UnloadMusicIfNotPlaying(const char* soundName)
{
    CSoundMgr* sounds = g_Kez.GetSoundMgr();
    CSound* sound = sounds ? sounds->GetSound(soundName) : nullptr;
    if (!sound || sound->IsBufPlaying())
        return false;
    sounds->RemoveSound(soundName);
    return true;
}

void CMusicLoader::Update()
{
    if (!m_nNumQueued)
        return;
    CSoundMgr* sounds = g_Kez.GetSoundMgr();
    for (char* slot : m_aryQueued) {
        if (!slot[0])
            continue;
        // A name whose sound is gone (unloaded through an earlier slot of the same name, or removed
        // with its theme) would hold its slot until the next reset; the same track started again
        // while it fades out queues its name once more each time, so such slots would fill the
        // queue and stop every later track from being unloaded.
        if (UnloadMusicIfNotPlaying(slot) || !sounds || !sounds->GetSound(slot)) {
            slot[0] = 0;
            m_nNumQueued--;
        }
    }
}
