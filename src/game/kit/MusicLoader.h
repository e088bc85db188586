// Music tracks are large, so the game keeps them out of memory until they play: the music loader
// loads a track from the archives as a named sound when it is wanted, marks it as music (so the
// music volume reaches it) and lets it go again once a queued track has faded out and stopped. The
// frame calls Update. A theme names its track with a music item.
#pragma once

class CSound;

// One theme's track: the archive folder and the item's name in it.
class CMusicItem {
public:
    enum { MAX_PART = 64 };

    CMusicItem() { Clear(); }
    ~CMusicItem() { Term(); }

    // False for a null argument; longer parts are cut to MAX_PART - 1 characters.
    bool Init(const char* folder, const char* file);
    void Term() { Clear(); }
    void Clear();

    // "folder_file": the track's archive path and, at the same time, the name of its sound. out
    // holds 2 * MAX_PART characters.
    void FormatTrackName(char* out) const;
    void SetPlaying(bool playing) { m_bPlaying = playing; }
    bool IsPlaying() const { return m_bPlaying; }

protected:
    char m_sFolder[MAX_PART];
    char m_sFile[MAX_PART];
    bool m_bPlaying;
};

class CMusicLoader {
public:
    enum { MAX_QUEUED = 20, MAX_NAME = 100 };

    CMusicLoader() { Clear(); }
    ~CMusicLoader() { Term(); }

    // Both empty the queue.
    bool Init();
    void Term() { Clear(); }
    void Clear();

    // The sound named soundName, loaded from the archive item at path (a WAV item is preferred to an
    // Ogg one of the same path) and marked as music, unless a sound of that name exists already;
    // null when neither item exists or it does not decode.
    CSound* LoadMusicFromRez(const char* path, const char* soundName);
    // Notes a track to unload once it has stopped; false for no name, a name of more than
    // MAX_NAME - 1 characters, no such sound or a full queue. A name may be queued twice.
    bool QueueMusicForUnloading(const char* soundName);
    // A screen's track on its way out: when the named sound is playing it fades to silence over ms
    // and is queued for unloading. False when it is not playing.
    bool FadeOutAndUnload(const char* soundName, unsigned int ms);
    // Removes and deletes the named sound when it exists and is not playing.
    bool UnloadMusicIfNotPlaying(const char* soundName);
    // Unloads the queued tracks that have stopped; tracks still fading out wait for a later frame.
    void Update();

    int GetNumQueued() const { return m_nNumQueued; }

protected:
    int m_nNumQueued;
    char m_aryQueued[MAX_QUEUED][MAX_NAME];
};

extern CMusicLoader g_MusicLoader;
