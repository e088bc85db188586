// The game manager's start-up: everything the game needs, brought up in one fixed order, each step
// written to the log so that a failed start can be read afterwards.
#include "game/shell/GameMgr.h"
#include "std/QorRandom.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "engine/LogicMgr.h"
#include "engine/Sound.h"
#include "engine/SoundMgr.h"
#include "engine/AniMgr.h"
#include "engine/rez/RezMgr.h"
#include "game/online/HighScoreMgr.h"
#include "game/online/HighScorePartyMgr.h"
#include "core/web/QorEncrypt.h"
#include "game/online/QorServerPost.h"
#include "game/online/Service.h"
#include "game/kit/ScoreContext.h"
#include "game/puzzle/PhraseMgr.h"
#include "game/shell/MessageBoxDrawQorFontKez32.h"
#include "game/kit/MusicLoader.h"
#include "game/shell/NibDialogs.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "game/shell/QorJuxDirectSurfCustomImageDecoder.h"
#include "game/kit/QorLog.h"
#include "game/kit/QorOggVorbisDecoderKez32.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/SkinMgr.h"
#include "game/shell/StateMgr.h"
#include "game/shell/UtilsScores.h"
#include "game/shell/WorkingNetCommBaseState.h"
#include "game/kit/User.h"
#include "game/kit/UserMgr.h"
#include "core/kit/UtilsNumbers.h"
#include "game/kit/UtilsPrefs.h"
#include "game/kit/UtilsSystem.h"
#include "lib/font/QorFont.h"
#include "lib/font/QorText.h"
#include "lib/font/QorTranslateCharsToUniCode.h"
#include "lib/framework/QorGameWnd.h"
#include "lib/image/JuxProcessor.h"
#include "lib/info/QorInfo.h"
#include "lib/rez/QorRezWrapRezMgr.h"
#include "std/LogHook.h"
#include "std/QorSystem.h"
#include "core/word/QorWordMgr.h"
#include "platform/ddraw/DirectSurfCustomImageDecoderBase.h"
#include "platform/dsound/DirectSoundStream.h"
#include "core/host/AtomicFile.h"
#include "platform/host/HostMemory.h"
#include "platform/host/HostWindow.h"
#include "platform/host/HostPaths.h"
#include "platform/win/Clock.h"
#include "platform/win/Profile.h"

CGameMgr g_GameMgr;

char g_sDatabaseFile[1024] = "";
char g_sBadWordFile[1024] = "";
char g_sRemoveWordFile[1024] = "";
char g_sAddWordFile[1024] = "";

char g_sTimeStamp[64] = "12:00:00";
// The project's version, from the build (the one --version prints); the build suffix follows it.
char g_sVersionStringBase[] = "v" LEX_VERSION;
int g_nWindowsVersion = 0;
CQorTranslateCharsToUniCode* g_pTranslateInput = nullptr;

bool CGameMgr::s_bForceWindowed = false;
char CGameMgr::s_sPhraseDatabase[1024] = "";
bool CGameMgr::s_bFixedSeed = false;
unsigned CGameMgr::s_nFixedSeed = 0;

void CGameMgr::SetPhraseDatabase(const char* path)
{
    snprintf(s_sPhraseDatabase, sizeof(s_sPhraseDatabase), "%s", path ? path : "");
}

void CGameMgr::SeedNewGame()
{
    if (!s_bFixedSeed)
        return;
    Qor_Randomize((int)s_nFixedSeed);
    Utils_LogTrace("A new game draws from seed %u\n", s_nFixedSeed);
}

namespace {

const char kAppName[] = "LEXITROPE2";

void CopyText(char* dst, size_t size, const char* src)
{
    snprintf(dst, size, "%s", src ? src : "");
}

// Loads an information file from the resources folder, else from the archive under "info\".
// 1 from the folder, 2 from the archive, 0 when neither holds it.
int LoadInfoFile(const char* name)
{
    if (g_QorInfo.Load(name, nullptr))
        return 1;
    std::string path = std::string("info\\") + name;
    return g_QorInfo.Load(path.c_str(), g_pQorRez) ? 2 : 0;
}

bool EndsWithTez(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail)
        c = (char)tolower((unsigned char)c);
    return tail == ".tez";
}

// The theme archives: one named on the command line ("-theme:NAME", "-theme/NAME" too) and, unless
// "-ignorethemes" is given, every "*.tez" of the user folder. The command line keeps its case, since
// file names on this system depend on it; only the option names are matched without case.
void OpenThemeArchives(const char* commandLine)
{
    std::string line = commandLine ? commandLine : "";
    std::string lower = line;
    for (char& c : lower)
        c = (char)tolower((unsigned char)c);
    size_t at = std::string::npos;
    for (const char* option : { "-theme:", "-theme/" }) {
        at = lower.find(option);
        if (at != std::string::npos)
            break;
    }
    if (at != std::string::npos && at + 7 < line.size()) {
        std::string name = line.substr(at + 7);
        size_t end = name.find(' ');
        if (end != std::string::npos)
            name = name.substr(0, end);
        if (EndsWithTez(name)) {
            std::string path = name.find('/') != std::string::npos ? name : g_sUserDataPath + name;
            if (path.size() <= 254 && g_RezMgr.OpenAdditional(path.c_str(), 0))
                Utils_LogTrace("Added %s theme rez file from command line\n", path.c_str());
            else
                Utils_LogTrace("Theme rez file %s from command line did not open\n", path.c_str());
        }
    }
    if (lower.find("-ignorethemes") != std::string::npos)
        return;
    int count = 0;
    std::vector<host::DirEntry> entries;
    if (host::ListDir(g_sUserDataPath, &entries))
        for (const host::DirEntry& e : entries) {
            if (e.bDirectory || !EndsWithTez(e.sName))
                continue;
            std::string path = g_sUserDataPath + e.sName;
            if (g_RezMgr.OpenAdditional(path.c_str(), 0))
                count++;
        }
    Utils_LogTrace("Added %i theme rez (.tez) files...\n", count);
}

// A word list from the user's word-tree file, else from the shipped text resource.
void LoadWordList(CQorWordMgr* list, const char* file, const char* resource, const char* label)
{
    list->Init(nullptr, nullptr, false, false, true);
    if (list->ReadWordTreeFromFile(file) <= 0) {
        char* text = Utils_GetResourceText(g_hInst, resource);
        if (text) {
            list->AddWordsFromMem(text);
            Utils_FreeResourceText(text);
        }
    }
    Utils_LogTrace("Number of %s words = %i\n", label, list->GetTotalWords(nullptr));
}

} // namespace

CGameMgr::CGameMgr()
    : m_bTermDone(true)
    , m_bScoreKeptAtEnd(true)
    , m_bStoresSavedAtEnd(true)
{
    CGameMgr::Clear();
}

CGameMgr::~CGameMgr()
{
    CGameMgr::Term();
}

void CGameMgr::Clear()
{
    ClearOptions();
    m_nDisplayWidth = 0;
    m_nDisplayHeight = 0;
    m_bBadDesktopDepth = 0;
    m_nSaveError = 0;
    m_bLoadedWordLists = false;
    m_bLoadedPhrases = false;
    m_bLoadedOptions = false;
    m_bLoadedProfiles = false;
    m_nStoresCur = m_nStoresSave = 0;
    CQorGameMgr::Clear();
}

bool CGameMgr::LoadPhrasesFrom(const char* path)
{
    int count = g_PhraseMgr.LoadPhrasesFromFile(path);
    Utils_LogTrace("Loaded %i phrases from %s\n", count, path);
    return count > 0;
}

// The phrase database: the user's copy, else the shipped one (copied into the user folder). The
// built-in resource fallbacks of other platforms do not exist here, so they are not tried.
void CGameMgr::InitPhraseDatabase()
{
    g_PhraseMgr.Init();
    if (LoadPhrasesFrom(g_sDatabaseFile)) {
        m_bLoadedPhrases = true;
        return;
    }
    // A database named on the command line is never replaced by the shipped one.
    if (s_sPhraseDatabase[0])
        return;
    std::string shipped = host::ResourcesDir() + "Lexitrope2.dat";
    if (LoadPhrasesFrom(shipped.c_str())) {
        m_bLoadedPhrases = true;
        // Copied whole or not at all: a copy cut short by a full disk or a kill would load as a
        // smaller database next time, and be saved back so at the end of that run.
        bool copied = host::CopyFileAtomic(shipped.c_str(), g_sDatabaseFile, "the phrase database");
        Utils_LogTrace(copied ? "Copied the phrase database to the user folder\n"
                              : "Copying the phrase database to the user folder failed\n");
        return;
    }
    if (Utils_ExtractResourceToFile(g_hInst, "CONTENT", "QORDB", g_sDatabaseFile)
        && LoadPhrasesFrom(g_sDatabaseFile))
        m_bLoadedPhrases = true;
}

bool CGameMgr::InitEngine()
{
    bool fullScreen = m_bFullScreen != 0;
    DWORD flags = fullScreen ? 0x400 : 0x600;
    if (g_bDisableSysMemToVid)
        flags &= ~0x400u;
    if (g_bPreLoadAllImages)
        flags |= 0x800;
    flags |= 0x1000 | 0x80;
    int depth = g_bFullScreen32Bit ? 32 : 16;
    Utils_LogTrace("Initializing KEZ with Flags value = %i\n", (int)flags);
    Utils_LogTrace("StartFullScreen = %s\n", fullScreen ? "true" : "false");
    host::CHostWindow* window = GetGameWnd()->GetHostWindow();
    if (g_Kez.Init(window, 1024, 768, depth, flags))
        return true;
    if (fullScreen && depth != 16) {
        Utils_LogTrace("Trying to initialize KEZ again but in full-screen 16-bit color this time...\n");
        if (g_Kez.Init(window, 1024, 768, 16, flags))
            return true;
    }
    if (fullScreen) {
        Utils_LogTrace("Trying to initialize KEZ again in a window...\n");
        if (g_Kez.Init(window, 1024, 768, 16, flags | 0x200)) {
            m_bFullScreen = 0;
            return true;
        }
    }
    Utils_LogTrace("ERROR - Can't initialize KEZ32! (error %u)\n", (unsigned)g_Kez.GetInitError());
    Dlg_DoQnfMessageBox("ERROR_CANTINITKEZ", "GAME_TITLE", nullptr, 16);
    return false;
}

namespace {

// A library may end the process with exit() while a game is under way (Xlib does when the display
// goes away). The globals are then destroyed in an order of the linker's choosing, so the play
// screen's saving could read a grid or board already gone, and the window's teardown would talk to
// a display that is no more. A handler registered now, after every global was built, runs before
// any of them is destroyed: the game, the options and the profiles are saved while everything they
// read still stands, and the process then ends with the status it was given, without tearing down
// the rest. After a normal shut-down it does nothing.
void TermAtExit(int status, void*)
{
    if (!g_GameMgr.IsRunning())
        return;
    Utils_LogTrace("The program is ending from outside the game (status %d): saving first\n", status);
    g_GameMgr.Term();
    fflush(nullptr);
    _exit(status);
}

} // namespace

bool CGameMgr::InitUserFolder()
{
    // Switches the loaders read.
    g_bUseAppLog = false;
    g_bUsePNGAlphaMasksInJuxs = true;
    g_bLoadPngAlphaMasks = true;
    g_nWindowsVersion = 0;

    // The user folder. Without it nothing can be kept, so the game does not start: it never
    // falls back to the root or the current folder.
    std::string user = host::UserDir();
    if (user.empty() || user.size() > 255 || access(user.c_str(), W_OK) != 0) {
        fprintf(stderr, "lexitrope2: cannot create or write the user folder %s\n", user.c_str());
        Dlg_DoMessageBox("Lexitrope 2 cannot create or write its folder in your data folder "
                         "($XDG_DATA_HOME/LEXITROPE2, normally ~/.local/share/LEXITROPE2).",
            "Lexitrope 2", nullptr, 16);
        return false;
    }
    // The folder is at most 255 bytes (above), so every name in it fits its 1024.
    CopyText(g_sUserDataPath, sizeof(g_sUserDataPath), user.c_str());
    CopyText(g_sIniFile, sizeof(g_sIniFile), (user + "Lexitrope2.ini").c_str());
    if (s_sPhraseDatabase[0])
        CopyText(g_sDatabaseFile, sizeof(g_sDatabaseFile), s_sPhraseDatabase);
    else
        CopyText(g_sDatabaseFile, sizeof(g_sDatabaseFile), (user + "Lexitrope2.dat").c_str());
    CopyText(g_sBadWordFile, sizeof(g_sBadWordFile), (user + "Lexitrope2.bwl").c_str());
    CopyText(g_sRemoveWordFile, sizeof(g_sRemoveWordFile), (user + "Lexitrope2.rwl").c_str());
    CopyText(g_sAddWordFile, sizeof(g_sAddWordFile), (user + "Lexitrope2.awl").c_str());
    CopyText(g_sExePath, sizeof(g_sExePath), host::ProgramDir().c_str());
    return true;
}

void CGameMgr::InitLog()
{
    // The log, in the user folder.
    LoadOptionFor(&m_bEnableLogging);
    if (m_bEnableLogging) {
        g_bUseAppLog = true;
        char name[64];
        snprintf(name, sizeof(name), "%s.log", kAppName);
        g_Log.Init(name, true, false);
        QorLog_SetAppLog(&g_Log);
        Utils_LogTrace("Application started.\n");
    }
}

bool CGameMgr::InitBase(CQorGameWnd* window, const char* commandLine)
{
    // The framework's part.
    if (!CQorGameMgr::Init(window, commandLine)) {
        Utils_LogTrace("ERROR - the base manager did not start\n");
        return false;
    }
    g_hWnd = window->GetHandle();
    g_int64AppStartTime = (long long)Qor_GetSystemTime();
    CQorGameWnd::GetMainScreenSize(&m_nDisplayWidth, &m_nDisplayHeight);
    m_bBadDesktopDepth = 0;
    SetFpsLimit(60);
    srand(GetTickCount());
    // The game's own draws come from the seedable source, which would otherwise start the same way
    // every run.
    Qor_Randomize((int)GetTickCount());
    Utils_LogTrace("Display is %i x %i\n", m_nDisplayWidth, m_nDisplayHeight);
    return true;
}

bool CGameMgr::OpenArchives(const char* commandLine)
{
    // The main archive. Without it there is nothing to show, so the player is told why.
    if (!g_RezMgr.OpenFromResource(g_hInst, "MAIN")) {
        std::string where = host::ResourcesDir();
        Utils_LogTrace("ERROR - Can't open MAIN rez file: %sMAIN.REZ\n", where.c_str());
        fprintf(stderr, "lexitrope2: cannot open %sMAIN.REZ (see --help for --data)\n", where.c_str());
        char text[1400];
        snprintf(text, sizeof(text),
            "Lexitrope 2 cannot find its resources: %sMAIN.REZ is missing or damaged. "
            "Reinstall the game, or start it with --data FOLDER.",
            where.c_str());
        Dlg_DoMessageBox(text, "Lexitrope 2", nullptr, 16);
        return false;
    }
    Utils_LogTrace("Opened MAIN rez file\n");

    // Optional archives, each overriding what came before.
    if (!g_RezMgr.OpenAdditionalFromResource(g_hInst, "PARTNER", 1))
        Utils_LogTrace("PARTNER rez file not found\n");
    if (!g_RezMgr.OpenAdditionalFromResource(g_hInst, "TidewellPortL", 1))
        Utils_LogTrace("LOCALIZE rez file not found\n");
    if (!g_RezMgr.OpenAdditionalFromResource(g_hInst, "EXTRA", 1))
        Utils_LogTrace("EXTRA rez file not found\n");

    // Theme archives.
    OpenThemeArchives(commandLine);
    return true;
}

void CGameMgr::LoadInfoFiles()
{
    // FreeType.
    if (!CQorFont::InitFreeTypeLibrary())
        Utils_LogTrace("WARNING - FreeType did not start\n");

    // Information files.
    g_QorInfo.SetLog(g_bUseAppLog ? &g_Log : nullptr);
    for (const char* name : { "game.qnf", "build.qnf", "config.qnf" }) {
        int from = LoadInfoFile(name);
        Utils_LogTrace(from ? "loaded info\\%s\n" : "failed to load info\\%s\n", name);
    }
    switch (LoadInfoFile("language.qnf")) {
    case 1:
        Utils_LogTrace("loaded info\\language.qnf from file in exe directory\n");
        break;
    case 2:
        Utils_LogTrace("loaded info\\language.qnf\n");
        break;
    default:
        Utils_LogTrace("failed to load info\\language.qnf\n");
        break;
    }

    // Language and region.
    CopyQorInfoString(g_sLanguage, sizeof(g_sLanguage), "language", "default", "english");
    g_bLanguageIsEnglish = strcasecmp(g_sLanguage, "english") == 0;
    char langFile[300];
    snprintf(langFile, sizeof(langFile), "lang-%s.qnf", g_sLanguage);
    switch (LoadInfoFile(langFile)) {
    case 1:
        Utils_LogTrace("loaded %s from file in exe directory\n", langFile);
        break;
    case 2:
        Utils_LogTrace("loaded %s\n", langFile);
        break;
    default:
        Utils_LogTrace("failed to load %s\n", langFile);
        break;
    }
    if (g_bUseAppLog)
        g_QorInfo.DumpToLog();
    CopyQorInfoString(g_sRegion, sizeof(g_sRegion), "locale", "region", "northamerica");
    Service_LoadHosts();
    if (GetQorInfoBool("debug", "relpacexchartest", false)) {
        g_QorInfo.ReplaceCharsWithString("text", "val", 'X', " ");
        g_QorInfo.ReplaceCharsWithString("string", "val", 'X', " ");
    }
}

void CGameMgr::ReadBuildStrings()
{
    // Build keys.
    LoadBuildKeys();
    QorInfoLoadString("THOUSANDS_SEPARATOR", g_sThousandsSeparator, 63, ",");
    Utils_LogTrace("Build keys read\n");

    // Channel id.
    if (CC_LookForCustomChannelID())
        Utils_LogTrace("Custom channel id found: %s\n", g_sChannelID);
    else
        Utils_LogTrace("Custom channel id not found\n");
    char channel[128] = "";
    if (Utils_GetRegString("ChannelID", g_sRegistryFolder, channel, sizeof(channel)) && channel[0])
        CopyText(g_sChannelID, sizeof(g_sChannelID), channel);

    // Version strings.
    std::string version = g_sVersionStringBase;
    if (g_sVersionSuffix[0])
        version = version + "." + g_sVersionSuffix;
    CopyText(g_sVersionString, sizeof(g_sVersionString), version.c_str());
    snprintf(g_sVersionStringWithTimeStamp, sizeof(g_sVersionStringWithTimeStamp), "%s (%s)", g_sVersionString,
        g_sTimeStamp);
    Utils_LogTrace("Version string with time stamp is %s\n", g_sVersionStringWithTimeStamp);
    if (g_sChannelID[0])
        Utils_LogTrace("Channel ID is %s\n", g_sChannelID);
    else
        Utils_LogTrace("Channel ID is empty\n");

    // The scrambler's key, which the phrase database, the saved games and the online posts need.
    std::string key = host::ResourcesDir() + "Data/scrambler.key";
    if (QorEncryptLoadKeyFile(key.c_str()))
        Utils_LogTrace("Scrambler key loaded\n");
    else
        Utils_LogTrace("WARNING - scrambler key %s did not load\n", key.c_str());
}

void CGameMgr::InitText(CQorGameWnd* window)
{
    // Text renderer and fonts.
    Utils_LogTrace(g_QorText.Init(&g_QorInfo, g_pQorRez, "/usr/share/fonts/truetype/", true)
            ? "Text renderer started\n"
            : "WARNING - the text renderer did not start\n");

    // The input translation table.
    int low = GetQorInfoInt("TRANSLATIONTABLE", "VERSION_LOW", 0);
    int high = GetQorInfoInt("TRANSLATIONTABLE", "VERSION_HIGH", 0);
    char table[256] = "";
    CopyQorInfoString(table, sizeof(table), "TRANSLATIONTABLE", "FILE", "");
    Utils_LogTrace("translation table low = %i high = %i file = %s\n", low, high, table);
    if (low <= g_nWindowsVersion && g_nWindowsVersion <= high && table[0]) {
        g_pTranslateInput = new CQorTranslateCharsToUniCode;
        Utils_LogTrace(g_pTranslateInput->LoadTable(g_pQorRez, table) ? "Translation table loaded successfully.\n"
                                                                     : "Translation table failed to load!\n");
    }

    // Window title.
    char title[100];
    QorInfoLoadString("GAME_TITLE", title, sizeof(title), "Lexitrope 2");
    window->GetHostWindow()->SetTitle(title);
}

void CGameMgr::LoadDictionary()
{
    // Dictionary and word lists. The word tree ships beside the archive too, read when the
    // archive has none.
    g_WordMgr.Init(nullptr, nullptr, true, false, true);
    if (g_WordMgr.ReadWordTreeFromQorRezFile(g_pQorRez, "Data\\wordtree.qwt") <= 0) {
        std::string tree = host::ResourcesDir() + "Data/wordtree.qwt";
        g_WordMgr.ReadWordTreeFromFile(tree.c_str());
    }
    Utils_LogTrace("Number of dictionary words = %i\n", g_WordMgr.GetTotalWords(nullptr));
    LoadWordList(&g_BadWords, g_sBadWordFile, "BADWORDS", "bad");
    LoadWordList(&g_RemoveWords, g_sRemoveWordFile, "REMOVEWORDS", "remove");
    LoadWordList(&g_AddWords, g_sAddWordFile, "ADDWORDS", "add");
    g_WordMgr.AddWordsFromQorWordMgr(&g_AddWords);
    g_WordMgr.RemoveWordsFromQorWordMgr(&g_RemoveWords);
    m_bLoadedWordLists = true;
}

bool CGameMgr::OpenPhrases(CQorGameWnd* window)
{
    // The phrase database.
    InitPhraseDatabase();
    if (!m_bLoadedPhrases && s_sPhraseDatabase[0]) {
        // The file the player named: the box says which, and whether it is there at all.
        bool missing = access(s_sPhraseDatabase, F_OK) != 0;
        Utils_LogTrace("ERROR - the phrase database %s could not be loaded\n", s_sPhraseDatabase);
        fprintf(stderr, "lexitrope2: cannot read the phrases of %s (%s; see --help for --phrases)\n",
            s_sPhraseDatabase, missing ? "no such file" : "no phrase it can read");
        char text[1400];
        snprintf(text, sizeof(text),
            "Lexitrope 2 cannot read its phrases: %s %s. "
            "Start it with --phrases naming a phrase database, or without --phrases for the game's own.",
            s_sPhraseDatabase, missing ? "is missing" : "holds no phrase it can read");
        Dlg_DoMessageBox(text, "Lexitrope 2", nullptr, 16);
        window->PostMessage(WM_CLOSE, 0, 0);
        return false;
    }
    if (!m_bLoadedPhrases) {
        const char* text = GetQorInfoStringByID(
            "string", "ERROR_ACCESS_PHRASE_DATABASE", "val", "ERROR - Unable to access the phrase database file!");
        Utils_LogTrace("ERROR - no phrase database could be loaded\n");
        Dlg_DoMessageBox(text, "Lexitrope 2", nullptr, 48);
        window->PostMessage(WM_CLOSE, 0, 0);
        return false;
    }
    return true;
}

void CGameMgr::InitOnlineTables()
{
    // The server-post queue and the online tables.
    if (g_bUseAppLog)
        g_QorServerPost.SetQorLog(&g_Log);
    g_QorServerPost.Init();
    g_aryHighScoresDaily[0].Init("classic_daily", false, 20);
    g_aryHighScoresAllTime[0].Init("classic_alltime", false, 20);
    g_aryHighScoresDaily[1].Init("strategy_daily", false, 20);
    g_aryHighScoresAllTime[1].Init("strategy_alltime", false, 20);
    g_aryHighScoreMgrsParty[1].Init("party_daily", false, 20);
    g_aryHighScoreMgrsParty[2].Init("party_alltime", true, 20);
    Utils_LogTrace("Server posts and online tables started\n");
}

void CGameMgr::LoadOptionsAndScores()
{
    // Options, and with them the local high-score tables of finished games, cached in the
    // preferences beside the options.
    Options_SetLocalScoreTables(&Utils_LoadLocalScoreTables, &Utils_SaveLocalScoreTables);
    LoadOptions();
    m_bLoadedOptions = true;
    if (s_bForceWindowed) {
        m_bWindowedThisRunOnly = m_bFullScreen != 0;
        m_bFullScreen = 0;
    }
    g_pScoresGameMgr = this;
    g_pfnShellGetFps = [] { return g_GameMgr.GetFps(); };
    Utils_LogTrace("Options loaded (run %i)\n", GetNumRuns());
}

void CGameMgr::LoadThemesAndProfiles()
{
    // Themes.
    bool themes = g_SkinMgr.Init();
    if (!themes && g_bSkipInternalThemes) {
        g_bSkipInternalThemes = false;
        themes = g_SkinMgr.Init();
    }
    char theme[63] = "";
    if (Utils_GetRegString("DefaultTheme", g_sRegistryFolder, theme, sizeof(theme)) && theme[0]
        && g_SkinMgr.ExistSkinName(theme))
        CopyText(g_sDefaultTheme, sizeof(g_sDefaultTheme), theme);
    Utils_LogTrace("Themes: %i\n", g_SkinMgr.GetNumItems());

    // Profiles.
    g_UserMgr.Init();
    g_UserMgr.Load(g_sIniFile);
    g_UserMgr.UpdateDefaultUser();
    g_SkinMgr.ActivateItemByName(g_User.GetSkinName());
    m_bLoadedProfiles = true;
    Utils_LogTrace("Profiles loaded\n");
}

bool CGameMgr::CheckDesktopHeight(CQorGameWnd* window)
{
    // A window needs a desktop at least 768 pixels high.
    if (!m_bFullScreen && m_nDisplayHeight > 0 && m_nDisplayHeight <= 767) {
        if (Dlg_DoQnfMessageBox("ERROR_DESKTOP_RESOLUTION", "GAME_TITLE", nullptr, 0x24) == 6)
            m_bFullScreen = 1;
        else {
            window->PostMessage(WM_CLOSE, 0, 0);
            return false;
        }
    }
    return true;
}

bool CGameMgr::StartScreens()
{
    CSoundMgr* sounds = g_Kez.GetSoundMgr();
    // The screens, starting with the loading screen.
    if (!g_StateMgr.Init(nullptr)) {
        Utils_LogTrace("ERROR - the state manager did not start\n");
        return false;
    }
    Utils_LogTrace("Setting loading state...\n");
    g_StateMgr.SetState(STATE_LOADING, 0, nullptr, 0);

    // Global assets.
    if (CRezDir* dir = g_RezMgr.GetDirFromPath("GAME_IMAGES"))
        g_Kez.GetImageMgr()->AddImageSets(dir, "GAME", "_");
    if (CRezDir* dir = g_RezMgr.GetDirFromPath("GAME_SOUNDS"))
        sounds->AddSounds(dir, "GAME", "_");
    if (CRezDir* dir = g_RezMgr.GetDirFromPath("GAME_ANIS"))
        g_Kez.GetAniMgr()->AddAnis(dir, "GAME", "_");
    Utils_LogTrace("Global assets loaded\n");

    // Message-box renderer.
    CMessageBoxDrawQorFontKez32::InitStatics(&g_Kez);

    // Output format.
    if (sounds->SetPrimaryBufferFormat(1, 0))
        Utils_LogTrace("Successfully set primary audio buffer format to first sound's settings\n");
    else
        Utils_LogTrace("WARNING - Unable to set the primary buffer format for the sounds!\n");

    // Replay guards.
    if (CSound* s = sounds->GetSound("GAME_REVEALPHRASELETTER"))
        s->SetNoReplayTime(33);
    if (CSound* s = sounds->GetSound("GAME_LETTERSSPINNINGSTOP"))
        s->SetNoReplayTime(35);

    // Music loader.
    g_MusicLoader.Init();

    // What loading read and freed goes back to the system: the archive's pages (read again from the
    // file when an item is used again) and the allocator's free memory.
    g_RezMgr.ReleaseMappedPages();
    host::TrimHeap();

    // The first screen.
    int first = g_bSkipLogo1 ? STATE_TITLE : STATE_LOGO;
    Utils_LogTrace("Setting starting state (%i)...\n", first);
    if (!g_StateMgr.SetState(first, 0, nullptr, 0)) {
        Utils_LogTrace("ERROR - the starting state did not start\n");
        return false;
    }
    return true;
}

bool CGameMgr::Init(CQorGameWnd* window, const char* commandLine)
{
    m_bTermDone = false;
    m_bScoreKeptAtEnd = m_bStoresSavedAtEnd = false;
    static bool s_bTermAtExit = false;
    if (this == &g_GameMgr && !s_bTermAtExit)
        s_bTermAtExit = on_exit(TermAtExit, nullptr) == 0;
    // Each step logs what it did; a step that cannot go on has told the player why.
    if (!InitUserFolder())
        return false;
    InitLog();
    Utils_LogTrace("CGameMgr::Init() - Enter\n");
    if (!InitBase(window, commandLine) || !OpenArchives(commandLine))
        return false;
    LoadInfoFiles();
    ReadBuildStrings();
    InitText(window);
    LoadDictionary();
    if (!OpenPhrases(window))
        return false;
    InitOnlineTables();
    LoadOptionsAndScores();
    LoadThemesAndProfiles();
    if (!CheckDesktopHeight(window))
        return false;
    // The engine with its display and sound.
    if (!InitEngine())
        return false;
    Utils_LogTrace("Engine started\n");
    SetUpEngine();
    if (!StartScreens())
        return false;
    Utils_LogTrace("CGameMgr::Init() - Exit\n");
    return true;
}
