// The toolbox's reach into the desktop and the engine; see UtilsSystem.h.
#include "game/kit/UtilsSystem.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/Kez.h"
#include "engine/Sound.h"
#include "engine/SoundMgr.h"
#include "game/kit/QorLog.h"
#include "game/kit/ShellGlobals.h"
#include "std/QorSystem.h"
#include "platform/host/Clipboard.h"
#include "platform/host/LinkOpener.h"
#include "platform/win/Clock.h"
#include "platform/win/Path.h"

// Wraps clipboard, file, browser, sound and log services in plain calls, where 0 or false stands
// for a bad argument as well as for a service that failed. The functions keep no state of their
// own. The two sound calls block: the fade starts a volume change and then hands over to the
// snooze loop, which keeps updating the effects while the caller waits. The trace call formats
// into a local buffer and passes the finished line to the shared log.
int Utils_GetClipboardText(char* buffer, int size)
{
    if (!buffer || size < 1)
        return 0;
    std::string text;
    if (!host::GetClipboardText(&text))
        return 0;
    // The terminator travels with the text, as it was put there.
    size_t n = text.size() + 1 < (size_t)size ? text.size() + 1 : (size_t)size;
    memcpy(buffer, text.c_str(), n);
    return 1;
}

int Utils_SetClipboardText(const char* text)
{
    return text && host::SetClipboardText(text) ? 1 : 0;
}

bool Utils_ExistFile(const char* path)
{
    if (!path)
        return false;
    FILE* f = fopen(path, "rb");
    if (!f)
        return false;
    fclose(f);
    return true;
}

bool Utils_GetFolderPath(char* buffer, int folderId, bool /*create: the folder is always made*/)
{
    if (!buffer || folderId != UTILS_FOLDER_APPDATA)
        return false;
    return GetAppSupportPath(buffer, 512) > 0;
}

int Utils_BrowseWeb(const char* url)
{
    if (!url)
        return 0;
    return host::LinkOpener::Open(url) ? 1 : 0;
}

int Utils_BrowseWebFormal(const char*)
{
    return 0;
}

void Utils_UpdateSoundEffectsSnooze(DWORD ms)
{
    DWORD start = GetTickCount();
    // Subtracting first keeps the wait right when the unsigned tick count wraps: start 0xFFFFFFF0
    // and now 0x10 give 32.
    while (GetTickCount() - start < ms) {
        // A missing sound manager skips only the update, so the wait still lasts its full time.
        if (CSoundMgr* sound = g_Kez.GetSoundMgr())
            sound->UpdateEffects();
        Qor_Snooze(5);
    }
}

void Utils_QuickFadeSound(const char* name, DWORD ms)
{
    CSoundMgr* soundMgr = g_Kez.GetSoundMgr();
    if (!name || !soundMgr || !soundMgr->IsSoundOn())
        return;
    CSound* sound = soundMgr->GetSound(name);
    if (!sound || !sound->IsBufPlaying())
        return;
    sound->FadeBufVolume(20, ms, 0);
    Utils_UpdateSoundEffectsSnooze(ms);
}

bool Utils_IsDemoPlay()
{
    return !g_bGameActive;
}

void Utils_LogTrace(const char* format, ...)
{
    if (!g_bUseAppLog || !format)
        return;
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    g_Log.printString(line);
}

void Utils_HeapDump(int) { }

int Utils_HeapSize(int, const char*)
{
    return 0;
}
