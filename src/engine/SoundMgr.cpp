// The sound registry: folder walks, name rules, lookups, plays, removals and the per-type operations.
#include "engine/SoundMgr.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/Kez.h"
#include "engine/Sound.h"
#include "engine/SoundDecoderBase.h"
#include "engine/rez/RezDir.h"
#include "engine/rez/RezItm.h"
#include "engine/world/WorldView.h"
#include "platform/dsound/DirectSoundStream.h"

// Archive type code of WAV items.
const DWORD REZTYPE_WAV = 0x574156;

// Joins the parts in out, which must have room for KEZ_MAX_ASSET_NAME characters and the
// terminator. The separator appears only after a non-empty prefix: "A", "_" and "B" give "A_B",
// while no prefix gives "B". On failure out is an empty string; a name is never cut short.
bool MakeAssetName(char* out, const char* prefix, const char* separator, const char* name)
{
    out[0] = 0;
    if (!name)
        return false;
    if (!separator)
        separator = "";
    size_t nPrefix = prefix ? strlen(prefix) : 0;
    size_t nSep = nPrefix ? strlen(separator) : 0;
    size_t nName = strlen(name);
    if (nPrefix + nSep + nName > (size_t)KEZ_MAX_ASSET_NAME)
        return false;
    if (nPrefix) {
        memcpy(out, prefix, nPrefix);
        memcpy(out + nPrefix, separator, nSep);
    }
    // Copies one character more than the length, which brings the terminator along.
    memcpy(out + nPrefix + nSep, name, nName + 1);
    return true;
}

// The separator makes the prefix match a whole name part: "A" with "_" accepts "A_B" but not "AB".
// A null or empty prefix with no separator accepts every name. The second comparison runs only
// after the first has matched, so name + nPrefix never points past the end of name.
bool AssetNameHasPrefix(const char* name, const char* prefix, const char* separator)
{
    size_t nPrefix = prefix ? strlen(prefix) : 0;
    size_t nSep = separator ? strlen(separator) : 0;
    return strncmp(name, prefix ? prefix : "", nPrefix) == 0
        && strncmp(name + nPrefix, separator ? separator : "", nSep) == 0;
}

static bool IsNameAllowed(const char* name)
{
    if (!name)
        return false;
    if (strlen(name) > (size_t)KEZ_MAX_ASSET_NAME) {
        fprintf(stderr, "CSoundMgr: refused a sound name of %zu characters (at most %d)\n", strlen(name),
            KEZ_MAX_ASSET_NAME);
        return false;
    }
    return true;
}

CSoundMgr::CSoundMgr(CKez* kez, DWORD id, DWORD flags)
    : CKezObj(kez, id, flags)
    , m_mapSounds(10)
    , m_pDirectSoundMgr(nullptr)
    , m_bNoDevice(0)
    , m_dwNoReplayTime(0)
{
    // The loops over the decoders stop at the first null slot, so the table has to start out
    // empty.
    for (CSoundDecoderBase*& d : m_pDecoders)
        d = nullptr;
}

CSoundMgr::~CSoundMgr()
{
    Term();
}

// With allowNoSound set, a missing sound layer is accepted and m_bNoDevice makes the adds and
// plays by name return at once. Every Init also puts the master volume back to 100 for all sounds.
int CSoundMgr::Init(int allowNoSound)
{
    if (!m_pKez)
        return 0;
    CDirectSoundMgrStreamRez* layer = m_pKez->GetDirectSoundMgrStreamRez();
    if (!allowNoSound && (!layer || !layer->IsInitialized()))
        return 0;
    m_bNoDevice = layer == nullptr;
    m_pDirectSoundMgr = layer;
    CSound::s_nMasterVolume = 100;
    return 1;
}

void CSoundMgr::Term()
{
    // Sounds go before the layer is shut down, because each one gives its buffer back through that
    // layer.
    RemoveAllSounds();
    if (m_pDirectSoundMgr)
        m_pDirectSoundMgr->Term();
    m_pDirectSoundMgr = nullptr;
}

// Puts the decoder in the first free slot, or returns 0 when all are taken. Term does not delete
// decoders, so the caller keeps ownership and must keep them alive while sounds can still be
// added.
int CSoundMgr::AddSoundFormat(CSoundDecoderBase* decoder)
{
    for (int i = 0; i < SOUNDMGR_MAX_DECODERS; ++i) {
        if (!m_pDecoders[i]) {
            m_pDecoders[i] = decoder;
            m_pDecoders[i + 1] = nullptr;
            return 1;
        }
    }
    return 0;
}

// Returns 1 for a sound added and 0 for one skipped, so that AddSounds can sum the results.
int CSoundMgr::AddFolderItem(
    const char* prefix, const char* separator, CRezItm* item, CSoundDecoderBase* decoder)
{
    char name[KEZ_MAX_ASSET_NAME + 1];
    if (!MakeAssetName(name, prefix, separator, item->GetName())) {
        fprintf(stderr, "CSoundMgr: skipped sound item %s under %s, its name would pass %d characters\n",
            item->GetName(), prefix ? prefix : "", KEZ_MAX_ASSET_NAME);
        return 0;
    }
    // In a folder walk the sound already bound to a name stays, whereas a direct AddSound replaces
    // it.
    if (ExistSound(name))
        return 0;
    CSound* sound = decoder ? AddSound(name, item, decoder) : AddSound(name, item);
    if (!sound)
        return 0;
    m_pKez->UpdateLoadProgressFunc();
    return 1;
}

// Walks the tree depth first, subfolders before the folder's own items, and returns how many
// sounds were added. Each level extends the prefix by its folder name: with "_" as separator and
// no prefix, item C in folder B of folder A becomes "A_B_C". The name of dir itself is not used.
int CSoundMgr::AddSounds(CRezDir* dir, const char* prefix, const char* separator)
{
    if (m_bNoDevice || !dir)
        return 0;
    int count = 0;
    for (CRezDir* sub = dir->GetFirstSubDir(); sub; sub = dir->GetNextSubDir(sub)) {
        char subPrefix[KEZ_MAX_ASSET_NAME + 1];
        if (!MakeAssetName(subPrefix, prefix, separator, sub->GetDirName())) {
            fprintf(stderr,
                "CSoundMgr: skipped sound folder %s under %s, its names would pass %d characters\n",
                sub->GetDirName(), prefix ? prefix : "", KEZ_MAX_ASSET_NAME);
            // Every name below this folder would be longer still, so the whole subtree is skipped
            // and the walk goes on with the next folder.
            continue;
        }
        count += AddSounds(sub, subPrefix, separator);
    }
    for (CRezTyp* typ = dir->GetFirstType(); typ; typ = dir->GetNextType(typ)) {
        for (CRezItm* item = dir->GetFirstItem(typ); item; item = dir->GetNextItem(item)) {
            if (item->GetType() == REZTYPE_WAV)
                count += AddFolderItem(prefix, separator, item, nullptr);
            // An item that was just added as WAV is not counted twice if a decoder also claims its
            // type: AddFolderItem finds the name bound and returns 0.
            for (int i = 0; i < SOUNDMGR_MAX_DECODERS && m_pDecoders[i]; ++i) {
                if (item->GetType() == m_pDecoders[i]->GetType())
                    count += AddFolderItem(prefix, separator, item, m_pDecoders[i]);
            }
        }
    }
    return count;
}

// Shared body of the AddSound forms that create a sound; init is the one step that differs, called
// once on the new object. The name is checked before anything is allocated. A sound already bound
// to the name is replaced only after init has succeeded, so a failed load leaves the earlier one
// in place.
template <typename InitFn> CSound* CSoundMgr::MakeSound(const char* name, InitFn init)
{
    if (m_bNoDevice || !IsNameAllowed(name))
        return nullptr;
    CSound* sound = new (std::nothrow) CSound(m_pKez, (DWORD)GetNumSounds(), 0);
    if (!sound)
        return nullptr;
    if (!init(sound)) {
        delete sound;
        return nullptr;
    }
    // The result can be ignored, since the two reasons for a refusal, a null sound and a bad name,
    // were ruled out above.
    AddSound(sound, name);
    return sound;
}

// Picks the loader by the item's type: WAV directly, otherwise the first decoder registered for
// that type. An item no decoder claims gives null.
CSound* CSoundMgr::AddSoundTryDecoders(const char* name, CRezItm* item)
{
    if (!item || m_bNoDevice)
        return nullptr;
    if (item->GetType() == REZTYPE_WAV)
        return AddSound(name, item);
    for (int i = 0; i < SOUNDMGR_MAX_DECODERS && m_pDecoders[i]; ++i) {
        if (item->GetType() == m_pDecoders[i]->GetType())
            return AddSound(name, item, m_pDecoders[i]);
    }
    return nullptr;
}

CSound* CSoundMgr::AddSound(const char* name, CRezItm* item)
{
    return MakeSound(name, [item](CSound* s) { return s->Init(item); });
}

CSound* CSoundMgr::AddSound(const char* name, CRezItm* item, CSoundDecoderBase* decoder)
{
    return MakeSound(name, [item, decoder](CSound* s) { return s->Init(item, decoder); });
}

CSound* CSoundMgr::AddSound(const char* name, const char* path)
{
    return MakeSound(name, [path](CSound* s) { return s->Init(path); });
}

CSound* CSoundMgr::AddSound(const char* name, const WAVEFORMATEX* format, DWORD size, DWORD flags)
{
    return MakeSound(name, [format, size, flags](CSound* s) { return s->Init(format, size, flags); });
}

CSound* CSoundMgr::AddSound(CRezItm* item)
{
    if (!item)
        return nullptr;
    // Binds under the bare item name, without the folder prefix AddSounds would put in front.
    return AddSound(item->GetName(), item);
}

// On 1 the manager owns the sound; on 0 it stays with the caller. Bind a sound under one name
// only, because RemoveAllSounds deletes once per entry.
int CSoundMgr::AddSound(CSound* sound, const char* name)
{
    if (!sound || !IsNameAllowed(name))
        return 0;
    void* old = nullptr;
    // Binding the same sound to its name again must not delete it, hence the comparison with old.
    if (m_mapSounds.Lookup(name, old) && old != sound)
        delete static_cast<CSound*>(old);
    m_mapSounds.SetAt(name, sound);
    // Replaces any no-replay time the sound was given before it was added.
    sound->SetNoReplayTime(m_dwNoReplayTime);
    return 1;
}

CSound* CSoundMgr::GetSound(const char* name) const
{
    void* p = nullptr;
    if (!name || !m_mapSounds.Lookup(name, p))
        return nullptr;
    return static_cast<CSound*>(p);
}

int CSoundMgr::PlaySound(const char* name)
{
    if (m_bNoDevice)
        return 0;
    CSound* sound = GetSound(name);
    return sound ? sound->Play() : 0;
}

int CSoundMgr::PlaySound(const char* name, int volume, int pan, int freqPercent, int loop)
{
    if (m_bNoDevice)
        return 0;
    CSound* sound = GetSound(name);
    return sound ? sound->Play(volume, pan, freqPercent, loop) : 0;
}

int CSoundMgr::PlayDirectionalSound(const char* name, int x, int centreX, int maxDistance, int panRange)
{
    if (m_bNoDevice)
        return 0;
    CSound* sound = GetSound(name);
    return sound ? sound->PlayDirectional(x, centreX, maxDistance, panRange) : 0;
}

int CSoundMgr::PlayDirectionalSound(const char* name, int x, int maxDistance, int panRange)
{
    CWorldView* world = m_pKez ? m_pKez->GetWorldView() : nullptr;
    if (!world || !world->HasMainPlane() || !m_pDirectSoundMgr)
        return 0;
    // The centre of -1 makes CSound::PlayDirectional take the position of the main plane, whose
    // presence was checked above.
    return PlayDirectionalSound(name, x, -1, maxDistance, panRange);
}

int CSoundMgr::RemoveSound(const char* name)
{
    CSound* sound = GetSound(name);
    if (!sound)
        return 0;
    m_mapSounds.RemoveKey(name);
    delete sound;
    return 1;
}

// Goes through the name because the map is keyed by it. A pointer the manager does not hold yields
// an empty name, and nothing is deleted.
void CSoundMgr::RemoveSound(CSound* sound)
{
    CString name = GetSoundName(sound);
    if (!name.IsEmpty())
        RemoveSound((const char*)name);
}

int CSoundMgr::RemoveSounds(const char* prefix, const char* separator)
{
    int removed = 0;
    POSITION pos = m_mapSounds.GetStartPosition();
    while (pos) {
        CString name;
        void* p = nullptr;
        m_mapSounds.GetNextAssoc(pos, name, p);
        if (AssetNameHasPrefix(name, prefix, separator)) {
            // GetNextAssoc has already moved pos on to the next entry, so the current one can be
            // taken out during the walk.
            m_mapSounds.RemoveKey(name);
            delete static_cast<CSound*>(p);
            ++removed;
        }
    }
    return removed;
}

void CSoundMgr::RemoveAllSounds()
{
    POSITION pos = m_mapSounds.GetStartPosition();
    while (pos) {
        CString name;
        void* p = nullptr;
        m_mapSounds.GetNextAssoc(pos, name, p);
        delete static_cast<CSound*>(p);
    }
    m_mapSounds.RemoveAll();
}

bool CSoundMgr::ExistPrefix(const char* prefix) const
{
    POSITION pos = m_mapSounds.GetStartPosition();
    while (pos) {
        CString name;
        void* p = nullptr;
        m_mapSounds.GetNextAssoc(pos, name, p);
        // Without a separator this is a plain match of leading characters: "A" is found in "AB" as
        // well as in "A_B".
        if (AssetNameHasPrefix(name, prefix, nullptr))
            return true;
    }
    return false;
}

CString CSoundMgr::GetSoundName(CSound* sound) const
{
    POSITION pos = m_mapSounds.GetStartPosition();
    while (pos) {
        CString name;
        void* p = nullptr;
        m_mapSounds.GetNextAssoc(pos, name, p);
        // Compares pointers without following them, so a sound that is no longer in the map simply
        // gives an empty name.
        if (p == sound)
            return name;
    }
    return CString();
}

CSound* CSoundMgr::GetFirstSound() const
{
    if (m_bNoDevice)
        return nullptr;
    POSITION pos = m_mapSounds.GetStartPosition();
    if (!pos)
        return nullptr;
    CString name;
    void* p = nullptr;
    m_mapSounds.GetNextAssoc(pos, name, p);
    return static_cast<CSound*>(p);
}

// Finds the given sound by walking from the start and returns the entry after it, in map order and
// not in order of adding. The sound must still be in the map: a loop that removes sounds has to
// fetch the next one before it removes the current one.
CSound* CSoundMgr::GetNextSound(CSound* sound) const
{
    if (m_bNoDevice)
        return nullptr;
    POSITION pos = m_mapSounds.GetStartPosition();
    while (pos) {
        CString name;
        void* p = nullptr;
        m_mapSounds.GetNextAssoc(pos, name, p);
        if (p == sound) {
            if (!pos)
                return nullptr;
            m_mapSounds.GetNextAssoc(pos, name, p);
            return static_cast<CSound*>(p);
        }
    }
    return nullptr;
}

DWORD CSoundMgr::GetSoundMemory(const char* prefix) const
{
    if (m_bNoDevice)
        return 0;
    DWORD total = 0;
    POSITION pos = m_mapSounds.GetStartPosition();
    while (pos) {
        CString name;
        void* p = nullptr;
        m_mapSounds.GetNextAssoc(pos, name, p);
        if (AssetNameHasPrefix(name, prefix, nullptr))
            total += static_cast<CSound*>(p)->GetBufferSize();
    }
    return total;
}

int CSoundMgr::SetTypeFlags(const char* name, DWORD flags)
{
    CSound* sound = GetSound(name);
    if (!sound)
        return 0;
    sound->SetTypeFlags(flags);
    return 1;
}

// Common precondition of the operations by type. A mask of 0, a layer without buffers or an empty
// registry makes them return 0; a return of 1 means the walk ran, not that a sound matched.
bool CSoundMgr::CanSelectByType(DWORD mask) const
{
    return m_pDirectSoundMgr && mask != 0 && m_pDirectSoundMgr->GetFirstBuffer() && !m_mapSounds.IsEmpty();
}

bool CSoundMgr::IsSelected(CSound* sound, DWORD mask, int except) const
{
    // A sound whose buffer was never made has no instance to act on, and selecting it must not
    // cause the buffer to be built.
    if (!sound->GetMadeBuffer())
        return false;
    // One common bit is enough: with mask 2, a sound with flags 6 is selected when except is 0 and
    // left out when it is 1.
    bool shares = sound->IsTypeFlagsSet(mask) != 0;
    return except ? !shares : shares;
}

int CSoundMgr::StopSelected(DWORD mask, int except)
{
    if (!CanSelectByType(mask))
        return 0;
    POSITION pos = m_mapSounds.GetStartPosition();
    while (pos) {
        CString name;
        void* p = nullptr;
        m_mapSounds.GetNextAssoc(pos, name, p);
        CSound* sound = static_cast<CSound*>(p);
        if (IsSelected(sound, mask, except))
            sound->Stop();
    }
    return 1;
}

int CSoundMgr::StopSoundsForType(DWORD mask)
{
    return StopSelected(mask, 0);
}

int CSoundMgr::StopSoundsExceptType(DWORD mask)
{
    return StopSelected(mask, 1);
}

int CSoundMgr::SetVolumeForType(DWORD mask, int percent)
{
    if (!CanSelectByType(mask))
        return 0;
    POSITION pos = m_mapSounds.GetStartPosition();
    while (pos) {
        CString name;
        void* p = nullptr;
        m_mapSounds.GetNextAssoc(pos, name, p);
        CSound* sound = static_cast<CSound*>(p);
        if (!IsSelected(sound, mask, 0))
            continue;
        // Not null here, since IsSelected accepts only sounds whose buffer exists.
        CInstBufList* list = sound->GetBuffer()->GetInstList();
        // Changes the instances that exist now; a later play brings its own volume.
        for (CInstBufItem* it = list->GetFirst(); it; it = it->Next())
            it->GetInst()->SetVolume(percent);
    }
    return 1;
}

int CSoundMgr::GetMasterVolume() const
{
    return CSound::s_nMasterVolume;
}

void CSoundMgr::SetMasterVolume(int percent)
{
    // Read at the start of a play without arguments and of a directional play. Sounds already
    // running keep their volume, and plays given an explicit volume ignore it.
    CSound::s_nMasterVolume = percent;
}

int CSoundMgr::IsSoundOn() const
{
    return CSound::s_bSoundOn;
}

void CSoundMgr::SetSoundOff()
{
    // Refuses new plays and fades but stops nothing that is already running; StopAll does that.
    CSound::s_bSoundOn = 0;
}

int CSoundMgr::SetPrimaryBufferFormat(CSound* sound, int stereo, int loop)
{
    if (!sound || !sound->GetBuffer() || !m_pDirectSoundMgr)
        return 0;
    WAVEFORMATEX format;
    DWORD written = 0;
    if (!sound->GetBuffer()->GetFormat(&format, sizeof(format), &written))
        return 0;
    // Doubling the channels doubles the bytes per frame and per second as well: 16-bit mono at
    // 22050 Hz goes from 2 and 44100 to 4 and 88200. The sample rate stays the same.
    if (stereo && format.nChannels == 1) {
        format.nChannels = 2;
        format.nAvgBytesPerSec *= 2;
        format.nBlockAlign *= 2;
    }
    if (!m_pDirectSoundMgr->SetPrimaryBufferFormat(&format))
        return 0;
    return loop ? m_pDirectSoundMgr->LoopPrimaryBuffer() : 1;
}

int CSoundMgr::SetPrimaryBufferFormat(int stereo, int loop)
{
    if (!m_pDirectSoundMgr)
        return 0;
    // Takes the format of whichever sound the map lists first, and builds that sound's buffer if
    // it was deferred.
    CSound* first = GetFirstSound();
    if (!first || !first->GetBuffer())
        return 0;
    return SetPrimaryBufferFormat(first, stereo, loop);
}

int CSoundMgr::UpdateEffects()
{
    if (!m_pDirectSoundMgr)
        return 0;
    return m_pDirectSoundMgr->UpdateEffects(0xFFFFFFFF);
}

int CSoundMgr::StopAll()
{
    if (!m_pDirectSoundMgr)
        return 0;
    // Works on the layer as a whole, regardless of type flags or names.
    m_pDirectSoundMgr->StopAll();
    return 1;
}
