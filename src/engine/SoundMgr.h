// The engine's sound registry: every sound the game can play, named after the archive folder it was
// loaded from ("GAME_MENU_CLICK"), with the decoder plug-ins for formats other than WAV, the master
// volume, the per-type operations (music is type 2) and the once-a-frame effect update.
#pragma once
#include "engine/KezObj.h"
#include "platform/dsound/DSoundTypes.h"
#include "platform/win/Map.h"
#include "platform/win/String.h"

class CDirectSoundMgrStreamRez;
class CRezDir;
class CRezItm;
class CSound;
class CSoundDecoderBase;

// The longest sound or animation name, without its terminator.
const int KEZ_MAX_ASSET_NAME = 255;

// Builds prefix + separator + name (just name for an empty or null prefix) into out, which holds
// KEZ_MAX_ASSET_NAME + 1 characters; false, with out emptied, when the name would be longer.
bool MakeAssetName(char* out, const char* prefix, const char* separator, const char* name);
// True when name begins with prefix + separator.
bool AssetNameHasPrefix(const char* name, const char* prefix, const char* separator);

const int SOUNDMGR_MAX_DECODERS = 10;

class CSoundMgr : public CKezObj {
public:
    CSoundMgr(CKez* kez, DWORD id, DWORD flags);
    ~CSoundMgr() override;

    bool IsValid() override { return m_pDirectSoundMgr != nullptr || m_bNoDevice; }
    using CKezObj::Init;
    // Takes the engine's sound layer; with allowNoSound a missing layer leaves every load and play
    // refused instead of failing.
    virtual int Init(int allowNoSound);
    void Term() override;

    // Decoders stay the caller's; 0 when all slots are taken.
    int AddSoundFormat(CSoundDecoderBase* decoder);
    // Every WAV or decoder-handled item below dir, sub-folders first; names already registered are
    // skipped. The number of sounds added.
    int AddSounds(CRezDir* dir, const char* prefix, const char* separator);
    // A WAV item directly, anything else through the first decoder of its type; replaces an entry of
    // that name.
    CSound* AddSoundTryDecoders(const char* name, CRezItm* item);
    CSound* AddSound(const char* name, CRezItm* item);
    CSound* AddSound(const char* name, CRezItm* item, CSoundDecoderBase* decoder);
    CSound* AddSound(const char* name, const char* path);
    CSound* AddSound(const char* name, const WAVEFORMATEX* format, DWORD size, DWORD flags);
    CSound* AddSound(CRezItm* item);
    // Registers a ready sound, replacing an entry of that name.
    int AddSound(CSound* sound, const char* name);

    CSound* GetSound(const char* name) const;
    bool ExistSound(const char* name) const { return GetSound(name) != nullptr; }
    int PlaySound(const char* name);
    int PlaySound(const char* name, int volume, int pan, int freqPercent, int loop);
    int PlayDirectionalSound(const char* name, int x, int centreX, int maxDistance, int panRange);
    // Centred on the world's main plane.
    int PlayDirectionalSound(const char* name, int x, int maxDistance, int panRange);

    int RemoveSound(const char* name);
    void RemoveSound(CSound* sound);
    // Every sound named prefix + separator + ...; the number removed.
    int RemoveSounds(const char* prefix, const char* separator);
    void RemoveAllSounds();
    bool ExistPrefix(const char* prefix) const;
    CString GetSoundName(CSound* sound) const;
    CSound* GetFirstSound() const;
    CSound* GetNextSound(CSound* sound) const;
    int GetNumSounds() const { return m_mapSounds.GetCount(); }
    DWORD GetSoundMemory(const char* prefix) const;

    int SetTypeFlags(const char* name, DWORD flags);
    int StopSoundsForType(DWORD mask);
    int StopSoundsExceptType(DWORD mask);
    int SetVolumeForType(DWORD mask, int percent);

    int GetMasterVolume() const;
    void SetMasterVolume(int percent);
    int IsSoundOn() const;
    void SetSoundOff();
    DWORD GetNoReplayTime() const { return m_dwNoReplayTime; }

    int SetPrimaryBufferFormat(CSound* sound, int stereo, int loop);
    // The same for the first sound; 0 when the layer has no primary buffer (cooperative level 1).
    int SetPrimaryBufferFormat(int stereo, int loop);
    int UpdateEffects();
    int StopAll();

    CDirectSoundMgrStreamRez* GetDirectSoundMgr() const { return m_pDirectSoundMgr; }
    int IsNoDevice() const { return m_bNoDevice; }
    CSoundDecoderBase* GetDecoder(int slot) const
    {
        return slot >= 0 && slot < SOUNDMGR_MAX_DECODERS ? m_pDecoders[slot] : nullptr;
    }

protected:
    // A sound made by init, registered under name when init succeeds, else deleted.
    template <typename InitFn> CSound* MakeSound(const char* name, InitFn init);
    // The sounds whose type flags do (except 0) or do not (except 1) share a bit with mask; false
    // when the selection is empty by rule.
    bool CanSelectByType(DWORD mask) const;
    bool IsSelected(CSound* sound, DWORD mask, int except) const;
    int StopSelected(DWORD mask, int except);
    // Registers the item under the name made from prefix and separator, when that name is new.
    int AddFolderItem(const char* prefix, const char* separator, CRezItm* item, CSoundDecoderBase* decoder);

    CMapStringToPtr m_mapSounds;
    CDirectSoundMgrStreamRez* m_pDirectSoundMgr;
    int m_bNoDevice;
    DWORD m_dwNoReplayTime;
    CSoundDecoderBase* m_pDecoders[SOUNDMGR_MAX_DECODERS + 1]; // ends at the first null
};
