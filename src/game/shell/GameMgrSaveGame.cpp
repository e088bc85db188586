// The saved-game file: one per profile in the user folder, exactly 100,000 bytes holding the play
// screen's serialised game as scrambled text, then the format version and the play mode as plain
// bytes near the end. The game flows one way: the play screen serialises its model into the image
// (CPlayState::SaveToMemory) and the manager writes the image it is given, through the one atomic
// writer, so a crash or a full disk during a save leaves the previous game whole; a damaged file is
// refused whole and set aside, never offered again nor deleted unseen.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Kez.h"
#include "game/kit/CommandIds.h"
#include "core/web/QorEncrypt.h"
#include "game/puzzle/PlayRound.h"
#include "game/shell/Dialogs.h"
#include "game/shell/MessageBoxState.h"
#include "game/shell/GameMgr.h"
#include "game/kit/ShellGlobals.h"
#include "game/shell/PlayState.h"
#include "game/shell/StateMgr.h"
#include "game/kit/User.h"
#include "game/kit/UserMgr.h"
#include "game/kit/UtilsPrefs.h"
#include "game/kit/UtilsSystem.h"
#include "core/host/AtomicFile.h"
#include "std/QorStrings.h"

unsigned char g_SaveData[SAVE_DATA_SIZE];
DWORD g_dwSaveDataSize = 0;
bool g_bUseSaveGameData = false;

namespace {

// The scrambled text and its terminator must end before the version byte.
const int kMaxPlainSize = (SAVE_VERSION_OFFSET - 1) / 2 - 1;

bool CanSave()
{
    return g_pPlayState && g_Kez.IsValidFast() && g_nPlayMode != 2;
}

// The checks that need no decoding: the full size, this format's version, a mode that can be saved.
bool IsWholeSaveFile(const char* path)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return false;
    unsigned char tail[SAVE_DATA_SIZE - SAVE_VERSION_OFFSET] = {};
    bool whole = fseek(f, 0, SEEK_END) == 0 && ftell(f) == (long)SAVE_DATA_SIZE
        && fseek(f, SAVE_VERSION_OFFSET, SEEK_SET) == 0 && fread(tail, 1, sizeof(tail), f) == sizeof(tail);
    fclose(f);
    int mode = tail[SAVE_MODE_OFFSET - SAVE_VERSION_OFFSET];
    return whole && tail[0] == SAVE_VERSION && (mode == 0 || mode == 1);
}

// The language text that says why a save failed, for the cause errno gave.
const char* SaveErrorCauseKey(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT:
        return "ERROR_SAVEGAME_FULL";
    case EACCES:
    case EPERM:
    case EROFS:
        return "ERROR_SAVEGAME_LOCKED";
    case EISDIR:
    case ENOTDIR:
    case ENOTEMPTY:
    case EEXIST:
        return "ERROR_SAVEGAME_IN_THE_WAY";
    case ENOENT:
        return "ERROR_SAVEGAME_NO_FOLDER";
    default:
        return "ERROR_SAVEGAME_OTHER";
    }
}

} // namespace

bool CGameMgr::FormSaveFileName(char* path, int size)
{
    g_UserMgr.UpdateDefaultUser();
    char name[CUser::SAVEFILENAME_SIZE];
    if (!g_User.GetSaveFileName(name))
        return false;
    return snprintf(path, size, "%s", name) < size;
}

bool CGameMgr::SaveGameDataToFile()
{
    return CanSave() && WriteSaveFile(g_SaveData, g_dwSaveDataSize, g_nPlayMode);
}

bool CGameMgr::WriteSaveFile(const unsigned char* image, DWORD size, int mode)
{
    m_nSaveError = EINVAL;
    if (!image || mode == 2)
        return false;
    char path[CUser::SAVEFILENAME_SIZE];
    if (!FormSaveFileName(path, sizeof(path)))
        return false;
    if (size > (DWORD)kMaxPlainSize) {
        Utils_LogTrace("CGameMgr::WriteSaveFile() - the game (%u bytes) does not fit the save file\n",
            (unsigned)size);
        m_nSaveError = EFBIG;
        return false;
    }
    static unsigned char block[SAVE_DATA_SIZE];
    memset(block, 0, sizeof(block));
    if (!qorEncryptFromBuf(image, (int)size, reinterpret_cast<char*>(block), sizeof(block), 0)) {
        Utils_LogTrace("CGameMgr::WriteSaveFile() - Unable to encrypt the save data!\n");
        return false;
    }
    block[SAVE_VERSION_OFFSET] = SAVE_VERSION;
    block[SAVE_MODE_OFFSET] = (unsigned char)mode;
    if (!host::WriteFileAtomic(path, block, sizeof(block), "saved game")) {
        m_nSaveError = errno;
        Utils_LogTrace("CGameMgr::WriteSaveFile() - Unable to write %s (%s)\n", path, strerror(m_nSaveError));
        return false;
    }
    m_nSaveError = 0;
    return true;
}

bool CGameMgr::CanWriteSaveFile()
{
    m_nSaveError = EINVAL;
    char path[CUser::SAVEFILENAME_SIZE];
    if (!FormSaveFileName(path, sizeof(path)))
        return false;
    // The save's last step renames the new file into the saved game's place, which a folder (or
    // anything else but a file or a link) standing there refuses.
    struct stat there;
    if (lstat(path, &there) == 0 && !S_ISREG(there.st_mode) && !S_ISLNK(there.st_mode)) {
        m_nSaveError = S_ISDIR(there.st_mode) ? EISDIR : EEXIST;
        Utils_LogTrace("CGameMgr::CanWriteSaveFile() - something that is not a file stands at %s\n", path);
        return false;
    }
    std::string probe = std::string(path) + ".probe";
    static unsigned char block[SAVE_DATA_SIZE];
    if (!host::WriteFileAtomic(probe.c_str(), block, sizeof(block), "saved game (a trial write)")) {
        m_nSaveError = errno;
        Utils_LogTrace("CGameMgr::CanWriteSaveFile() - no saved game can be written beside %s (%s)\n", path,
            strerror(m_nSaveError));
        return false;
    }
    unlink(probe.c_str());
    m_nSaveError = 0;
    return true;
}

void CGameMgr::ShowSaveError()
{
    char text[512], cause[512], format[512], body[1100];
    QorInfoLoadString("ERROR_SAVEGAME_LEAVING", text, sizeof(text), "");
    const char* key = SaveErrorCauseKey(m_nSaveError);
    QorInfoLoadString(key, format, sizeof(format), "");
    // Only the text for a cause of no kind of its own names the system's words for it.
    if (strcmp(key, "ERROR_SAVEGAME_OTHER") == 0)
        FormatWithOneString(cause, sizeof(cause), format, strerror(m_nSaveError));
    else
        snprintf(cause, sizeof(cause), "%s", format);
    snprintf(body, sizeof(body), "%s %s", text, cause);
    Utils_LogTrace("CGameMgr - the game could not be saved: %s\n", cause);
    CMessageBoxState::Do(BOX_INFO, "GAME_MESSAGEBOXHEADERS_NOTSAVED", body, MB_OK, 0, 0, 0, true, 21, true);
}

bool CGameMgr::LoadGame()
{
    char path[CUser::SAVEFILENAME_SIZE];
    if (!g_Kez.IsValidFast() || !FormSaveFileName(path, sizeof(path)))
        return false;
    FILE* f = fopen(path, "rb");
    if (!f)
        return false;
    static unsigned char block[SAVE_DATA_SIZE + 1];
    size_t got = fread(block, 1, SAVE_DATA_SIZE, f);
    fclose(f);
    if (got < SAVE_DATA_SIZE) {
        Utils_LogTrace("CGameMgr::LoadGame() - Unable to read all the data from the save file!\n");
        return false;
    }
    if (block[SAVE_VERSION_OFFSET] != SAVE_VERSION) {
        Utils_LogTrace("CGameMgr::LoadGame() - Save file version mismatch! (%i / %i)\n",
            block[SAVE_VERSION_OFFSET], SAVE_VERSION);
        return false;
    }
    int mode = block[SAVE_MODE_OFFSET];
    if (mode != 0 && mode != 1) {
        Utils_LogTrace("CGameMgr::LoadGame() - Invalid game mode in save data!\n");
        return false;
    }
    // The text may only use the room before the version byte.
    block[SAVE_VERSION_OFFSET] = 0;
    static unsigned char plain[SAVE_DATA_SIZE];
    int size = 0;
    if (!qorDecryptToBuf(reinterpret_cast<const char*>(block), plain, SAVE_DATA_SIZE, &size, 0) || size <= 0) {
        Utils_LogTrace("CGameMgr::LoadGame() - Unable to decrypt the save data!\n");
        return false;
    }
    // Only a whole, readable file replaces the game in memory.
    memcpy(g_SaveData, plain, (size_t)size);
    g_dwSaveDataSize = (DWORD)size;
    Play_SetMode(mode);
    g_bUseSaveGameData = true;
    g_StateMgr.SetState(STATE_PLAY, 0, nullptr, 0);
    return true;
}

bool CGameMgr::ExistValidSaveFile()
{
    char path[CUser::SAVEFILENAME_SIZE];
    return FormSaveFileName(path, sizeof(path)) && IsWholeSaveFile(path);
}

int CGameMgr::GetNumSaveFiles()
{
    return ExistValidSaveFile() ? 1 : 0;
}

void CGameMgr::DeleteSaveFile()
{
    char path[CUser::SAVEFILENAME_SIZE];
    if (!FormSaveFileName(path, sizeof(path)) || access(path, F_OK) != 0)
        return;
    if (IsWholeSaveFile(path))
        unlink(path);
    else
        SetAsideSaveFile();
}

bool CGameMgr::SetAsideSaveFile()
{
    char path[CUser::SAVEFILENAME_SIZE];
    if (!FormSaveFileName(path, sizeof(path)) || access(path, F_OK) != 0)
        return false;
    std::string aside;
    if (!host::SetFileAside(path, ".damaged", &aside)) {
        Utils_LogTrace("CGameMgr::SetAsideSaveFile() - Unable to move %s aside\n", path);
        return false;
    }
    Utils_LogTrace("CGameMgr::SetAsideSaveFile() - The saved game that could not be loaded is now %s\n",
        aside.c_str());
    return true;
}

void CGameMgr::OnLoadGameFailed()
{
    SetAsideSaveFile();
    g_bUseSaveGameData = false;
    Dlg_DoQnfMessage("ERROR_LOADGAME", false, BOX_LOADGAME_FAILED);
}
