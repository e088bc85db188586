// One player profile; see User.h.
#include "game/kit/User.h"

#include <cstdio>
#include <cstring>

#include "game/kit/GameMgrOptions.h"
#include "game/kit/ShellGlobals.h"
#include "core/kit/UtilsNumbers.h"
#include "game/kit/UtilsPrefs.h"
#include "platform/win/Profile.h"
#include "platform/win/WinUtils.h"

// Holds a player profile in fixed-size buffers and moves it to and from one section of an options
// store. Clear sets the blank state that Init starts from and returns to on failure; Save and Load
// use the same key names, so a new field has to be added to Clear, Save and Load together. The
// GUID made in Init later becomes part of the saved game's path, which is checked again whenever
// GetSaveFileName builds it.
CUser g_User;

namespace {

// Shared by all profiles. While it is null, Init cannot check the default theme and takes
// "Classic".
CUser::ThemeExistsFn s_pfnThemeExists = nullptr;

void ReadText(const char* section, const char* key, const char* def, char* out, int size, const char* store)
{
    GetPrivateProfileString(section, key, def, out, size, store);
}

// A missing key reads as 0, so a flag that was never stored comes back false.
bool ReadFlag(const char* section, const char* key, const char* store)
{
    return GetPrivateProfileInt(section, key, 0, store) != 0;
}

void WriteFlag(const char* section, const char* key, bool b, const char* store)
{
    WritePrivateProfileString(section, key, b ? "1" : "0", store);
}

// The GUID comes from the preferences, which anyone can edit: only GUID characters may reach a path.
bool IsFileSafeGuid(const char* guid)
{
    // Without this, blank profiles would all share one file name, "Lexitrope2_.sav".
    if (!*guid)
        return false;
    // Dots and slashes are not in the accepted set, so a GUID such as "../x" fails at its first
    // character and cannot lead out of the user folder.
    for (const char* p = guid; *p; p++) {
        char c = *p;
        bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == '-'
            || c == '{' || c == '}';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

void CUser::SetThemeLookup(ThemeExistsFn fn)
{
    s_pfnThemeExists = fn;
}

// The empty m_sName this leaves is what makes IsValid return false.
void CUser::Clear()
{
    memset(m_sName, 0, sizeof(m_sName));
    memset(m_sScoreName, 0, sizeof(m_sScoreName));
    memset(m_sSubmitName, 0, sizeof(m_sSubmitName));
    memset(m_sGuid, 0, sizeof(m_sGuid));
    m_nNumPlays = 0;
    m_bDisableTips = false;
    ResetTipsFlags();
    m_bCreateHelpDisplayed = false;
    m_bMusicMute = false;
    memset(m_sSkinName, 0, sizeof(m_sSkinName));
    memset(m_sQorID, 0, sizeof(m_sQorID));
    m_bDidSaveGameWarning = false;
}

// The profile is cleared before name is read, so name must not point into this same profile's
// buffers.
bool CUser::Init(const char* name)
{
    if (!name)
        return false;
    Clear();
    qor_strncpy(m_sName, name, sizeof(m_sName));
    qor_strncpy(m_sScoreName, name, sizeof(m_sScoreName));
    qor_strncpy(m_sSubmitName, name, sizeof(m_sSubmitName));
    // A profile without a GUID could have no saved game, so the half-filled one is wiped rather
    // than left looking valid.
    if (!Utils_CreateGuid(m_sGuid, true)) {
        Clear();
        return false;
    }
    bool useDefault = g_sDefaultTheme[0] && s_pfnThemeExists && s_pfnThemeExists(g_sDefaultTheme);
    qor_strncpy(m_sSkinName, useDefault ? g_sDefaultTheme : "Classic", sizeof(m_sSkinName));
    return true;
}

// Returning true means only that the arguments were usable; the results of the single writes are
// not looked at.
bool CUser::Save(const char* section, const char* store) const
{
    if (!section || !store)
        return false;
    CProfileWriteGroup group; // some 70 keys, one rewrite
    WritePrivateProfileString(section, "Name", m_sName, store);
    WritePrivateProfileString(section, "ScoreName", m_sScoreName, store);
    WritePrivateProfileString(section, "SubmitName", m_sSubmitName, store);
    WritePrivateProfileString(section, "Guid", m_sGuid, store);
    WritePrivateProfileInt(section, "NumPlays", m_nNumPlays, store);
    WriteFlag(section, "DisableTips", m_bDisableTips, store);
    char key[16];
    for (int i = 0; i < NUM_TIPS; i++) {
        snprintf(key, sizeof(key), "Tip%i", i);
        WriteFlag(section, key, m_bTipDisplayed[i], store);
    }
    WriteFlag(section, "CreateHelpDisplayed", m_bCreateHelpDisplayed, store);
    WriteFlag(section, "MusicMute", m_bMusicMute, store);
    WritePrivateProfileString(section, "SkinName", m_sSkinName, store);
    WritePrivateProfileString(section, "QorID", m_sQorID, store);
    WriteFlag(section, "DidSaveGameWarning", m_bDidSaveGameWarning, store);
    return true;
}

// Each field is overwritten, with a default where its key is missing, so no Clear is needed first.
// An absent section still returns true and leaves an empty name; IsValid tells the difference.
bool CUser::Load(const char* section, const char* store)
{
    if (!section || !store)
        return false;
    ReadText(section, "Name", "", m_sName, sizeof(m_sName), store);
    ReadText(section, "ScoreName", "", m_sScoreName, sizeof(m_sScoreName), store);
    ReadText(section, "SubmitName", "", m_sSubmitName, sizeof(m_sSubmitName), store);
    ReadText(section, "Guid", "", m_sGuid, sizeof(m_sGuid), store);
    m_nNumPlays = GetPrivateProfileInt(section, "NumPlays", 0, store);
    m_bDisableTips = ReadFlag(section, "DisableTips", store);
    char key[16];
    for (int i = 0; i < NUM_TIPS; i++) {
        snprintf(key, sizeof(key), "Tip%i", i);
        m_bTipDisplayed[i] = ReadFlag(section, key, store);
    }
    m_bCreateHelpDisplayed = ReadFlag(section, "CreateHelpDisplayed", store);
    m_bMusicMute = ReadFlag(section, "MusicMute", store);
    ReadText(section, "SkinName", "Classic", m_sSkinName, sizeof(m_sSkinName), store);
    ReadText(section, "QorID", "", m_sQorID, sizeof(m_sQorID), store);
    m_bDidSaveGameWarning = ReadFlag(section, "DidSaveGameWarning", store);
    return true;
}

bool CUser::GetSaveFileName(char* buffer) const
{
    if (!buffer)
        return false;
    if (!IsFileSafeGuid(m_sGuid)) {
        buffer[0] = 0;
        return false;
    }
    // The format puts no separator after g_sUserDataPath, so that path has to end with its own.
    snprintf(buffer, SAVEFILENAME_SIZE, "%sLexitrope2_%s.sav", g_sUserDataPath, m_sGuid);
    return true;
}

void CUser::SetScoreName(const char* name)
{
    qor_strncpy(m_sScoreName, name ? name : "", sizeof(m_sScoreName));
}

void CUser::SetSkinName(const char* name)
{
    qor_strncpy(m_sSkinName, name ? name : "", sizeof(m_sSkinName));
}

void CUser::SetQorID(const char* id)
{
    qor_strncpy(m_sQorID, id ? id : "", sizeof(m_sQorID));
}

void CUser::SetTipDisplayed(int n)
{
    // The range test keeps a tip number such as 64 from writing past the array.
    if (n >= 0 && n < NUM_TIPS)
        m_bTipDisplayed[n] = true;
}

void CUser::ResetTipsFlags()
{
    memset(m_bTipDisplayed, 0, sizeof(m_bTipDisplayed));
}
