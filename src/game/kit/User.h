// One player profile: the name shown in the profile screens, the names used for high scores and
// submitted phrases, the GUID that also names the saved game, the chosen theme, the online player id,
// a play counter and the tips and music flags. g_User is the working copy of the current profile that
// the screens read and change.
#pragma once

class CUser {
public:
    enum {
        NAME_SIZE = 26,
        SCORENAME_SIZE = 32,
        SUBMITNAME_SIZE = 32,
        GUID_SIZE = 80,
        NUM_TIPS = 64,
        SKINNAME_SIZE = 64,
        QORID_SIZE = 64, // the identity service's IDs, up to 63 characters
        // Room for the user folder, "Lexitrope2_", a GUID and ".sav".
        SAVEFILENAME_SIZE = 1024 + GUID_SIZE + 16,
    };

    CUser() { Clear(); }
    void Clear();

    // A new profile named name (also its score and submit name) with a new GUID and the theme
    // "Classic", or the build's default theme when the theme lookup knows it. False for a null name
    // or when no GUID could be made.
    bool Init(const char* name);
    // All keys in section of the options store; false only for null arguments.
    bool Save(const char* section, const char* storeName) const;
    bool Load(const char* section, const char* storeName);
    void Copy(const CUser& other) { *this = other; }
    bool IsValid() const { return m_sName[0] != 0; }
    // The saved game's path, "<user folder>Lexitrope2_<GUID>.sav", into a buffer of SAVEFILENAME_SIZE.
    // False for a null buffer or a GUID that could not stand in a file name.
    bool GetSaveFileName(char* buffer) const;

    const char* GetName() const { return m_sName; }
    const char* GetGuid() const { return m_sGuid; }
    const char* GetScoreName() const { return m_sScoreName; }
    void SetScoreName(const char* name);
    const char* GetSubmitName() const { return m_sSubmitName; }
    const char* GetSkinName() const { return m_sSkinName; }
    void SetSkinName(const char* name);
    const char* GetQorID() const { return m_sQorID; }
    void SetQorID(const char* id);
    bool ExistQorID() const { return m_sQorID[0] != 0; }
    int GetNumPlays() const { return m_nNumPlays; }
    void IncNumPlays() { m_nNumPlays++; }
    bool IsDisableTips() const { return m_bDisableTips; }
    void SetDisableTips(bool b) { m_bDisableTips = b; }
    bool IsMusicMuted() const { return m_bMusicMute; }
    void SetMusicMuted(bool b) { m_bMusicMute = b; }
    bool DidSaveGameWarning() const { return m_bDidSaveGameWarning; }
    void SetDidSaveGameWarning() { m_bDidSaveGameWarning = true; }
    bool IsCreateHelpDisplayed() const { return m_bCreateHelpDisplayed; }
    void SetCreateHelpDisplayed() { m_bCreateHelpDisplayed = true; }
    // Tips 0 to 63; others are never shown and cannot be set.
    bool IsTipDisplayed(int n) const { return n >= 0 && n < NUM_TIPS && m_bTipDisplayed[n]; }
    void SetTipDisplayed(int n);
    void ResetTipsFlags();

    // Whether a theme of that name exists; the themes register it. Without one the build's default
    // theme is not taken, since it cannot be checked.
    typedef bool (*ThemeExistsFn)(const char* name);
    static void SetThemeLookup(ThemeExistsFn fn);

private:
    char m_sName[NAME_SIZE];
    char m_sScoreName[SCORENAME_SIZE];
    char m_sSubmitName[SUBMITNAME_SIZE];
    char m_sGuid[GUID_SIZE];
    int m_nNumPlays;
    bool m_bDisableTips;
    bool m_bTipDisplayed[NUM_TIPS];
    bool m_bCreateHelpDisplayed;
    bool m_bMusicMute;
    char m_sSkinName[SKINNAME_SIZE];
    char m_sQorID[QORID_SIZE];
    bool m_bDidSaveGameWarning;
};

// The current profile, a working copy the screens change; shut-down copies it back into the list.
extern CUser g_User;
