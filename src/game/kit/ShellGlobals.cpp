// The run-wide objects and values of the game shell; see ShellGlobals.h.
#include "game/kit/ShellGlobals.h"

#include "engine/Kez.h"
#include "lib/info/QorInfo.h"

CKez g_Kez;
CQorGameStateMgr* g_pGameStateMgr = nullptr;
CQorInfo g_QorInfo;
void* g_hInst = reinterpret_cast<void*>(0xDEADBEEF);
HWND g_hWnd = nullptr;

DWORD g_dwGameTime = 0;
DWORD g_dwDeltaTime = 0;

char g_sUserDataPath[1024] = "";
char g_sIniFile[1024] = "";
char g_sExePath[1024] = "";
char g_sVersionString[1024] = "v1.1";

bool g_bUseAppLog = false;
bool g_bLanguageIsEnglish = true;
bool g_bGameActive = false;
int g_nMusicTrack = 1;
bool g_bDevMode = false;
