// The play screen's block of the saved game: the image of a Classic or Strategy game in progress,
// which the game manager keeps in memory and writes to the profile's save file. The layout is fixed:
// the phrase-pack flag and path, the clocks, every model object's own block in a fixed order, and the
// round's trailer of 60 values (its figures and the screen's own, laid out by Play_SaveRound). Every
// block has a fixed size, so the image does too.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/Dynamic.h"
#include "engine/DynamicMgr.h"
#include "engine/Kez.h"
#include "engine/Logic.h"
#include "game/kit/CommandIds.h"
#include "game/kit/LogicSlots.h"
#include "game/kit/UtilsSprites.h"
#include "game/puzzle/LetterLogics.h"
#include "game/puzzle/LevelEndSigns.h"
#include "game/puzzle/ModeMgr.h"
#include "game/puzzle/ModeStrategyMgr.h"
#include "core/puzzle/ScoreRules.h"
#include "game/puzzle/GameStats.h"
#include "game/puzzle/GridMgr.h"
#include "game/puzzle/GuessMeter.h"
#include "game/puzzle/LetterChain.h"
#include "game/puzzle/LetterTracker.h"
#include "game/puzzle/LevelMgr.h"
#include "game/puzzle/PatNum.h"
#include "game/puzzle/PhraseDisplay.h"
#include "game/puzzle/PhraseMgr.h"
#include "game/puzzle/SaveBytes.h"
#include "game/puzzle/TokenMgr.h"
#include "game/kit/PlayInput.h"
#include "game/puzzle/PlayRound.h"
#include "game/kit/ScoreContext.h"
#include "game/shell/GameMgr.h"
#include "game/shell/PlayState.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSystem.h"
#include "lib/clicks/NavServices.h"
#include "lib/gui/QorGuiMgr.h"
#include "std/HostClock.h"

namespace {

const size_t kPathSize = 512;
const size_t kHeaderSize = 4 + kPathSize + 4 + 4;
const size_t kTokenBlockSize = 12 + PATNUM_SAVE_SIZE;
const size_t kCheatBlockSize = 4;

// The pack path is taken only when it is a terminated path to a file inside the user folder, so a
// damaged or hostile image can never point the game at, and later rewrite, a file elsewhere.
bool IsAcceptablePackPath(const char* path)
{
    if (memchr(path, '\0', kPathSize) == nullptr || path[0] == '\0' || g_sUserDataPath[0] == '\0')
        return false;
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::weakly_canonical(g_sUserDataPath, ec);
    if (ec)
        return false;
    std::filesystem::path file = std::filesystem::weakly_canonical(path, ec);
    if (ec || !std::filesystem::is_regular_file(file, ec))
        return false;
    std::string f = file.string(), d = folder.string();
    if (!d.empty() && d.back() != '/')
        d += '/';
    return f.size() > d.size() && f.compare(0, d.size(), d) == 0;
}

// What the sprites still on their way carry into the figures when they arrive.
struct InFlight_struct {
    int nMeterPoints = 0; // a word's points flying to the guess meter, or in its flash
    int nExtraTurns = 0; // stars flying to the turns counter
    int nTokens = 0; // token power-ups flying to the tokens
    int nAwardPoints = 0; // big words' bonuses flying to the score
};

InFlight_struct CollectInFlight()
{
    const DWORD kFlyingID = 201;
    InFlight_struct f;
    CDynamicMgr* mgr = g_Kez.IsValidFast() ? g_Kez.GetDynamicMgr() : nullptr;
    if (!mgr)
        return f;
    CObList* list = mgr->GetDynamics();
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        CDynamic* object = static_cast<CDynamic*>(list->GetNext(pos));
        // A sprite marked for removal has delivered what it carried.
        if (!object || !object->GetLogic() || object->IsFlagSet(DYNFLAG_REMOVE))
            continue;
        LogicSlots slots(object->GetLogic());
        switch (object->GetID()) {
        case kFlyingID:
            // The word's score pictures carry the meter's command from the start, then hand it to
            // the arc they fly on.
            if (slots.m_nParam1 == CMD_POINTS_AT_METER)
                f.nMeterPoints += (int)slots.m_nParam2;
            else if (slots.m_nParam1 == CMD_EXTRA_TURN)
                f.nExtraTurns++;
            else if (slots.m_nParam1 == CMD_ADD_TOKEN || slots.m_nParam1 == CMD_ADD_ONE_TOKEN)
                f.nTokens++;
            break;
        case SPRITEID_METERFLASH:
            if (slots.m_nParam1 == CMD_METER_ADD)
                f.nMeterPoints += (int)slots.m_nParam2;
            break;
        case SPRITEID_BIGWORDAWARD:
            f.nAwardPoints += ScoreRules_BigWordBonus((int)object->GetLogic()->m_nUser[AWARDLOGIC_USER_LENGTH]);
            break;
        }
    }
    return f;
}

} // namespace

bool CPlayState::IsLevelWon() const
{
    if (m_nSubState == PLAYSUB_OUTRO_REVEAL || m_nSubState == PLAYSUB_OUTRO_BONUS)
        return true;
    // A right guess waits a moment before the reveal; a phrase found letter by letter ends the
    // level once what is flying has landed.
    return m_nSubState == PLAYSUB_PLAY
        && (m_nDelaySubState == PLAYSUB_OUTRO_REVEAL
            || (g_PhraseDisplay.GetPhrase() && g_PhraseDisplay.GetNumHiddenLetters() == 0));
}

bool CPlayState::TakeImageAsLeft()
{
    if (g_nPlayMode == PLAYMODE_PARTY || g_bGameOver || !g_pModeMgr || !g_Kez.IsValidFast())
        return false;
    const bool play = m_nSubState == PLAYSUB_PLAY;
    const bool won = IsLevelWon();
    const bool intro = m_nSubState == PLAYSUB_RESET || m_nSubState == PLAYSUB_INTRO_LEVEL
        || m_nSubState == PLAYSUB_INTRO_GAMEPLAY || m_nSubState == PLAYSUB_INTRO_GO;
    if ((!play && !won && !intro) || (intro && !m_bImageInMemory))
        return false;

    // What is on its way counts as arrived, by the rules its arrival would meet.
    const InFlight_struct flying = CollectInFlight();
    if (g_nPlayMode == PLAYMODE_CLASSIC && play) {
        if (flying.nMeterPoints > 0 && !g_GuessMeter.IsFull())
            g_GuessMeter.SetCurrent(g_GuessMeter.GetCurrent() + flying.nMeterPoints);
        for (int i = 0; i < flying.nExtraTurns; i++)
            Play_AddExtraTurn();
    }
    if (g_nPlayMode == PLAYMODE_STRATEGY && flying.nTokens > 0)
        g_TokenMgr.AddTokens(flying.nTokens);
    if (flying.nAwardPoints > 0)
        Play_AddScore(flying.nAwardPoints);

    // A won level is finished: the bonuses the signs have not given yet, then the next level, which
    // a continued game sets up as the level-end sign's leaving does (the intro of a level after the
    // first is taken the same way).
    if (won) {
        bool signBonus = Utils_ExistSpriteID(SPRITEID_BONUSSIGN)
            || (play && m_nDelaySubState != PLAYSUB_OUTRO_REVEAL);
        if (signBonus)
            g_pModeMgr->GiveBonusAtOnce(GCMD_BONUS_SIGN);
        g_pModeMgr->GiveBonusAtOnce(GCMD_LEVEL_BONUS);
        Play_SetLevel(g_nLevel + 1);
    }
    g_pModeMgr->SettleForSave();
    if (won || intro) {
        m_nSubState = PLAYSUB_RESET;
        m_nDelaySubState = 0;
        m_nDelayCommand = 0;
        m_bFinalGuess = false;
    }
    if (!SaveToMemory())
        return false;
    m_bImageInMemory = true;
    Utils_LogTrace("CPlayState - the game is kept as left: level %i, score %i, turns %i, tokens %i\n", g_nLevel,
        g_nScore, g_nTurns, g_nPlayMode == PLAYMODE_STRATEGY ? g_TokenMgr.GetCurrentTokens() : 0);
    return true;
}

DWORD CPlayState::GetSaveInterval()
{
    const DWORD kDefaultMs = 30000;
    const char* text = getenv("LEXITROPE2_SAVE_INTERVAL_MS");
    if (!text || !*text)
        return kDefaultMs;
    char* end = nullptr;
    unsigned long ms = strtoul(text, &end, 10);
    if (*end || ms < 1000 || ms > 3600000)
        return kDefaultMs;
    return (DWORD)ms;
}

bool CPlayState::IsSettledForSave() const
{
    const InFlight_struct flying = CollectInFlight();
    if (flying.nMeterPoints || flying.nExtraTurns || flying.nTokens || flying.nAwardPoints)
        return false;
    if (g_nPlayMode == PLAYMODE_STRATEGY && g_ModeStrategyMgr.GetPendingTokens() > 0)
        return false;
    return m_nSubState != PLAYSUB_PLAY || !IsLevelWon();
}

bool CPlayState::TakeImageAtLevelEnd()
{
    // The figures stay as the player sees them: only what leaving on the sign would change in
    // the image (the next level, to be set up when the game is continued) is changed for the
    // moment the image is taken.
    const int level = g_nLevel, subState = m_nSubState, delaySubState = m_nDelaySubState,
              delayCommand = m_nDelayCommand;
    const bool finalGuess = m_bFinalGuess;
    Play_SetLevel(g_nLevel + 1);
    m_nSubState = PLAYSUB_RESET;
    m_nDelaySubState = 0;
    m_nDelayCommand = 0;
    m_bFinalGuess = false;
    bool ok = SaveToMemory();
    Play_SetLevel(level);
    m_nSubState = subState;
    m_nDelaySubState = delaySubState;
    m_nDelayCommand = delayCommand;
    m_bFinalGuess = finalGuess;
    if (ok)
        m_bImageInMemory = true;
    return ok;
}

bool CPlayState::WriteImageToFile(const char* what)
{
    DWORD start = host::ClockMs();
    bool ok = g_GameMgr.WriteSaveFile(g_SaveData, g_dwSaveDataSize, g_nPlayMode);
    // The profile's figures (plays, tips seen) and the options go with the game.
    g_GameMgr.SaveStores();
    DWORD spent = host::ClockMs() - start;
    if (!ok) {
        Utils_LogTrace("CPlayState - the game could not be written (%s)\n", what);
        return false;
    }
    m_bChangedSinceFileSave = false;
    m_dwFileSaveCountdown = GetSaveInterval();
    Utils_LogTrace("CPlayState - the game is saved %s in %u ms: level %i, score %i, turns %i, tokens %i\n", what,
        (unsigned)spent, g_nLevel, g_nScore, g_nTurns,
        g_nPlayMode == PLAYMODE_STRATEGY ? g_TokenMgr.GetCurrentTokens() : 0);
    return true;
}

void CPlayState::UpdateSavingToFile()
{
    if (g_nPlayMode == PLAYMODE_PARTY || g_bGameOver || !g_pModeMgr || !g_Kez.IsValidFast())
        return;
    m_dwFileSaveCountdown = m_dwFileSaveCountdown > g_dwDeltaTime ? m_dwFileSaveCountdown - g_dwDeltaTime : 0;
    // The level-end sign at rest: its bonus given and counted in, its prompt up.
    if (m_nSubState == PLAYSUB_OUTRO_BONUS && !m_bLevelEndSaved && g_pModeMgr->IsBonusGiven(GCMD_LEVEL_BONUS)
        && Utils_ExistSpriteID(SPRITEID_LEVELPROMPT) && IsSettledForSave()) {
        m_bLevelEndSaved = true;
        if (TakeImageAtLevelEnd())
            WriteImageToFile("at the level's end");
        return;
    }
    if (m_dwFileSaveCountdown > 0 || !m_bChangedSinceFileSave || m_nSubState != PLAYSUB_PLAY || !IsSettledForSave())
        return;
    if (UpdateSaveGameData(true))
        WriteImageToFile("in play");
}

PlayScreenTrailer_struct CPlayState::TrailerValues() const
{
    PlayScreenTrailer_struct v = {};
    v.nMulti = g_nMulti;
    v.dwLastTipTime = g_dwLastTipTime;
    v.bCheater = g_bCheater;
    v.bDevMode = g_bDevMode;
    v.bGameOver = g_bGameOver;
    v.bGameActive = g_bGameActive;
    v.bLeftClick = g_bLeftClick;
    v.bRightClick = g_bRightClick;
    v.bKeyDown = g_bKeyDown;
    v.dwIgnoreClickTime = g_dwIgnoreClickTime;
    v.bAnyWord = g_bAnyWord;
    v.int64GameStartTime = g_int64GameStartTime;
    static_assert(sizeof(v.sGameGuid) == sizeof(g_sGameGuid), "the trailer holds the whole GUID");
    memcpy(v.sGameGuid, g_sGameGuid, sizeof(v.sGameGuid));
    v.nMusicTrack = Sounds_GetInternalMusicTrackIndex();
    v.bAllPackPhrasesPlayed = g_bAllPackPhrasesPlayed;
    v.bDidAllPackPhrasesPlayedDlg = g_bDidAllPackPhrasesPlayedDlg;
    v.nNumShuffleButtons = g_nNumShuffleButtons;
    v.nNumBuyVowelButtons = g_nNumBuyVowelButtons;
    v.nNumBigWordButtons = g_nNumBigWordButtons;
    v.nNumPhraseHintButtons = g_nNumPhraseHintButtons;
    v.dwValidWordSitTime = g_dwValidWordSitTime;
    v.dwNoLetterClickTime = g_dwNoLetterClickTime;
    v.dwNoNewWordTime = g_dwNoNewWordTime;
    v.nSubState = m_nSubState;
    v.dwTimeInSubState = m_dwTimeInSubState;
    v.nDelaySubState = m_nDelaySubState;
    v.dwDelaySubStateTime = m_dwDelaySubStateTime;
    v.nDelayCommand = m_nDelayCommand;
    v.dwDelayCommandTime = m_dwDelayCommandTime;
    v.nClickSubState = m_nClickSubState;
    v.nClickCommand = m_nClickCommand;
    v.nClickParam = m_nClickParam;
    v.dwTipTime = m_dwTipTime;
    v.nTipNumber = m_nTipNumber;
    v.nTipPlacement = m_nTipPlacement;
    v.nTipX = m_nTipX;
    v.nTipY = m_nTipY;
    return v;
}

void CPlayState::ApplyTrailerValues(const PlayScreenTrailer_struct& v)
{
    g_nMulti = v.nMulti;
    g_dwLastTipTime = v.dwLastTipTime;
    g_bCheater = v.bCheater;
    g_bDevMode = v.bDevMode;
    g_bGameOver = v.bGameOver;
    g_bGameActive = v.bGameActive;
    g_bLeftClick = v.bLeftClick;
    g_bRightClick = v.bRightClick;
    g_bKeyDown = v.bKeyDown;
    g_dwIgnoreClickTime = v.dwIgnoreClickTime;
    g_bAnyWord = v.bAnyWord;
    g_int64GameStartTime = v.int64GameStartTime;
    memcpy(g_sGameGuid, v.sGameGuid, sizeof(g_sGameGuid)); // the music track plays on as it is
    g_bAllPackPhrasesPlayed = v.bAllPackPhrasesPlayed;
    g_bDidAllPackPhrasesPlayedDlg = v.bDidAllPackPhrasesPlayedDlg;
    g_nNumShuffleButtons = v.nNumShuffleButtons;
    g_nNumBuyVowelButtons = v.nNumBuyVowelButtons;
    g_nNumBigWordButtons = v.nNumBigWordButtons;
    g_nNumPhraseHintButtons = v.nNumPhraseHintButtons;
    g_dwValidWordSitTime = v.dwValidWordSitTime;
    g_dwNoLetterClickTime = v.dwNoLetterClickTime;
    g_dwNoNewWordTime = v.dwNoNewWordTime;
    m_nSubState = v.nSubState;
    m_dwTimeInSubState = v.dwTimeInSubState;
    m_nDelaySubState = v.nDelaySubState;
    m_dwDelaySubStateTime = v.dwDelaySubStateTime;
    m_nDelayCommand = v.nDelayCommand;
    m_dwDelayCommandTime = v.dwDelayCommandTime;
    m_nClickSubState = v.nClickSubState;
    m_nClickCommand = v.nClickCommand;
    m_nClickParam = v.nClickParam;
    m_dwTipTime = v.dwTipTime;
    m_nTipNumber = v.nTipNumber;
    m_nTipPlacement = v.nTipPlacement;
    m_nTipX = v.nTipX;
    m_nTipY = v.nTipY;
}

bool CPlayState::IsSavedSubStateValid(const PlayScreenTrailer_struct& v)
{
    // A game is kept only while it is played or on its way to a level's start (the level-end
    // sign's leaving and the intros are saved as that start); what waits for a moment or a click
    // is one of the screen's own sub-states.
    auto known = [](int n) {
        switch (n) {
        case PLAYSUB_RESET:
        case PLAYSUB_PLAY:
        case PLAYSUB_INTRO_LEVEL:
        case PLAYSUB_INTRO_GAMEPLAY:
        case PLAYSUB_OUTRO_REVEAL:
        case PLAYSUB_OUTRO_BONUS:
        case PLAYSUB_OVER_EXPLANATION:
        case PLAYSUB_OVER_FINAL:
        case PLAYSUB_OUTRO_FIREWORKS:
        case PLAYSUB_INTRO_GO:
            return true;
        default:
            return false;
        }
    };
    return (v.nSubState == PLAYSUB_RESET || v.nSubState == PLAYSUB_PLAY)
        && (v.nDelaySubState == 0 || known(v.nDelaySubState)) && (v.nClickSubState == 0 || known(v.nClickSubState));
}

size_t CPlayState::GetSaveSize()
{
    return kHeaderSize + CGridMgr::SAVE_SIZE + PHRASEDISPLAY_SAVE_SIZE + CLetterTracker::SAVE_SIZE
        + CLetterChain::SAVE_SIZE + CGuessMeter::SAVE_SIZE + CLevelMgr::SAVE_SIZE + kCheatBlockSize
        + kTokenBlockSize + CGameStats::SAVE_SIZE + PLAYROUND_TRAILER_SIZE;
}

bool CPlayState::SaveToMemory()
{
    if (!g_Kez.IsValidFast() || g_nPlayMode == 2)
        return false;
    unsigned char* end = Save(g_SaveData);
    if (!end || end < g_SaveData || end > g_SaveData + SAVE_DATA_SIZE)
        return false;
    g_dwSaveDataSize = (DWORD)(end - g_SaveData);
    return true;
}

unsigned char* CPlayState::Save(unsigned char* out)
{
    if (!out)
        return nullptr;
    out = PutBool(out, g_bPhrasePack);
    memcpy(out, g_sAddPictureFile, kPathSize);
    out += kPathSize;
    out = PutInt32(out, (int32_t)g_dwGameTime);
    out = PutInt32(out, (int32_t)g_dwPlayTime);
    out = g_GridMgr.Save(out);
    if (out)
        out = g_PhraseDisplay.Save(out);
    if (out)
        out = g_LetterTracker.Save(out);
    if (out)
        out = g_LetterChain.Save(out);
    if (out)
        out = g_GuessMeter.Save(out);
    if (out)
        out = g_LevelMgr.Save(out);
    if (out)
        out = PutBool(out, g_bCheater); // the cheat-used flag
    if (out)
        out = g_TokenMgr.Save(out);
    if (out)
        out = g_GameStats.Save(out);
    if (!out)
        return nullptr;
    return Play_SaveRound(out, TrailerValues());
}

const unsigned char* CPlayState::Load(const unsigned char* image, size_t length)
{
    if (!image || length < GetSaveSize())
        return nullptr;
    // The model's readers take a writable pointer; they only read.
    unsigned char* in = const_cast<unsigned char*>(image);
    bool pack = GetBool(in);
    char path[kPathSize];
    memcpy(path, in + 4, kPathSize);
    in += 4 + kPathSize;
    if (pack) {
        if (!IsAcceptablePackPath(path))
            return nullptr;
        g_PhrasePackMgr.Init();
        if (g_PhrasePackMgr.LoadPhrasesFromFile(path) <= 0)
            return nullptr;
        memcpy(g_sAddPictureFile, path, kPathSize);
    } else
        memset(g_sAddPictureFile, 0, kPathSize);
    g_bPhrasePack = pack;
    g_dwGameTime = (DWORD)GetInt32(in);
    g_dwPlayTime = (DWORD)GetInt32(in + 4);
    in += 8;
    in = g_GridMgr.Load(in);
    if (in)
        in = g_PhraseDisplay.Load(in);
    if (in)
        in = g_LetterTracker.Load(in);
    if (in)
        in = g_LetterChain.Load(in);
    if (in)
        in = g_GuessMeter.Load(in);
    if (in)
        in = g_LevelMgr.Load(in);
    if (in)
        in += kCheatBlockSize;
    if (in)
        in = g_TokenMgr.Load(in);
    if (in)
        in = g_GameStats.Load(in);
    if (!in)
        return nullptr;
    PlayScreenTrailer_struct screen;
    in = const_cast<unsigned char*>(Play_LoadRound(in, &screen));
    if (!IsSavedSubStateValid(screen)) {
        Utils_LogTrace("CPlayState::Load() - the saved sub-states (%i, delayed %i, on a click %i) are none a "
                       "game is kept in\n",
            screen.nSubState, screen.nDelaySubState, screen.nClickSubState);
        return nullptr;
    }
    ApplyTrailerValues(screen);
    Play_MirrorSubState(m_nSubState);
    GetQorGui()->Update();
    g_bOkToSave = true;
    m_bImageInMemory = true;
    return in;
}
