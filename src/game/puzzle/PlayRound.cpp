// The play round's figures, their writers and the saved game's trailer; see the header.
#include "game/puzzle/PlayRound.h"

#include <cstring>

#include "game/kit/SkinMgr.h"
#include "game/puzzle/SaveBytes.h"
#include "core/puzzle/ScoreRules.h"

// Keeps the running game's figures in globals that other code reads directly and changes through
// the small functions here. Most writers are plain assignments; the mode also switches the skin,
// and some score and turn writers hold a limit. Saving interleaves these figures with the play
// screen's own values in one fixed byte sequence, and loading walks the same sequence, so the two
// functions must change together. A load leaves g_nPlayMode and g_nPlaySubState as they were, so
// the caller has to set both.
int g_nPlayMode = PLAYMODE_CLASSIC;
int g_nLevel = 1;
int g_nStartLevel = 1;
int g_nPlaySubState = 0;
int g_nNumWordsMade = 0;
int g_nNumLettersClicked = 0;
bool g_bMorePowerups = false;
int g_nScore = 0;
int g_nTurns = 0;

// Assigning g_nPlayMode alone would leave the skin behind: any mode but PLAYMODE_PARTY passes
// false here, which turns the Party positions off again.
void Play_SetMode(int mode)
{
    g_nPlayMode = mode;
    Skin_SetPartyPositions(mode == PLAYMODE_PARTY);
}

void Play_SetLevel(int level)
{
    g_nLevel = level;
}

void Play_SetStartLevel(int level)
{
    g_nStartLevel = level;
}

void Play_MirrorSubState(int subState)
{
    g_nPlaySubState = subState;
}

// Answers from the mirrored value, so it is only as current as the last Play_MirrorSubState call.
// A sub-state not listed here counts as not in play.
bool Play_IsInPlay()
{
    return g_nPlaySubState == PLAYSUB_PLAY || g_nPlaySubState == PLAYSUB_INTRO_LEVEL
        || g_nPlaySubState == PLAYSUB_INTRO_GAMEPLAY || g_nPlaySubState == PLAYSUB_INTRO_GO;
}

void Play_SetWordsMade(int words)
{
    g_nNumWordsMade = words;
}

void Play_CountWordMade()
{
    g_nNumWordsMade++;
}

void Play_SetLettersClicked(int letters)
{
    g_nNumLettersClicked = letters;
}

void Play_CountLetterClicked()
{
    g_nNumLettersClicked++;
}

void Play_SetMorePowerups(bool on)
{
    g_bMorePowerups = on;
}

void Play_SetScore(int score)
{
    g_nScore = score;
}

void Play_AddScore(int points)
{
    g_nScore += points;
}

// Taking 80 from a score of 50 would give -30, so the score becomes 0 and the remaining 30 is
// dropped.
void Play_SubScore(int points)
{
    g_nScore = g_nScore - points > 0 ? g_nScore - points : 0;
}

void Play_SetTurns(int turns)
{
    g_nTurns = turns;
}

void Play_AddTurns(int turns)
{
    g_nTurns += turns;
}

// A count already above the cap, which Play_SetTurns and Play_AddTurns can produce, is left alone
// rather than lowered.
void Play_AddExtraTurn()
{
    if (g_nTurns < SCORERULES_MAX_TURNS)
        g_nTurns++;
}

bool Play_UseTurn()
{
    if (g_nTurns <= 0)
        return false;
    g_nTurns--;
    return true;
}

unsigned char* Play_SaveRound(unsigned char* out, const PlayScreenTrailer_struct& s)
{
    // The DWORD casts are needed because a braced list refuses a narrowing conversion; the bits
    // survive, and Play_LoadRound casts them back. These 16 slots fill bytes 0 to 63, the time and
    // GUID 64 to 135.
    const int32_t head[] = { g_nLevel, g_nScore, g_nTurns, g_nStartLevel, s.nMulti, (int32_t)s.dwLastTipTime,
        s.bCheater, s.bDevMode, s.bGameOver, s.bGameActive, s.bLeftClick, s.bRightClick, s.bKeyDown,
        (int32_t)s.dwIgnoreClickTime, g_bMorePowerups, s.bAnyWord };
    for (int32_t value : head)
        out = PutInt32(out, value);
    // The start time as the host holds it, and the GUID's 64 bytes.
    memcpy(out, &s.int64GameStartTime, 8);
    out += 8;
    memcpy(out, s.sGameGuid, sizeof(s.sGameGuid));
    out += sizeof(s.sGameGuid);
    // These 26 slots take 104 bytes, so the whole trailer is 64 + 72 + 104 = 240 bytes, which is
    // PLAYROUND_TRAILER_SIZE. A new field changes that sum and the reading order below.
    const int32_t rest[] = { s.nMusicTrack, s.bAllPackPhrasesPlayed, s.bDidAllPackPhrasesPlayedDlg,
        g_nNumLettersClicked, g_nNumWordsMade, s.nNumShuffleButtons, s.nNumBuyVowelButtons, s.nNumBigWordButtons,
        s.nNumPhraseHintButtons, (int32_t)s.dwValidWordSitTime, (int32_t)s.dwNoLetterClickTime,
        (int32_t)s.dwNoNewWordTime, s.nSubState, (int32_t)s.dwTimeInSubState, s.nDelaySubState,
        (int32_t)s.dwDelaySubStateTime, s.nDelayCommand, (int32_t)s.dwDelayCommandTime, s.nClickSubState,
        s.nClickCommand, s.nClickParam, (int32_t)s.dwTipTime, s.nTipNumber, s.nTipPlacement, s.nTipX, s.nTipY };
    for (int32_t value : rest)
        out = PutInt32(out, value);
    return out;
}

const unsigned char* Play_LoadRound(const unsigned char* in, PlayScreenTrailer_struct* s)
{
    // Captures the pointer by reference, so each call moves it on by one slot. The order of the
    // statements below is therefore the file layout.
    auto next = [&in]() {
        int32_t value = GetInt32(in);
        in += 4;
        return value;
    };
    g_nLevel = next();
    Play_SetScore(next());
    Play_SetTurns(next());
    g_nStartLevel = next();
    s->nMulti = next();
    s->dwLastTipTime = (DWORD)next();
    s->bCheater = next() != 0;
    s->bDevMode = next() != 0;
    s->bGameOver = next() != 0;
    s->bGameActive = next() != 0;
    s->bLeftClick = next() != 0;
    s->bRightClick = next() != 0;
    s->bKeyDown = next() != 0;
    s->dwIgnoreClickTime = (DWORD)next();
    g_bMorePowerups = next() != 0;
    s->bAnyWord = next() != 0;
    memcpy(&s->int64GameStartTime, in, 8);
    in += 8;
    memcpy(s->sGameGuid, in, sizeof(s->sGameGuid));
    // The bytes come from a file and may lack a terminator, so the last one is forced to NUL
    // before the GUID is used as a string.
    s->sGameGuid[sizeof(s->sGameGuid) - 1] = '\0';
    in += sizeof(s->sGameGuid);
    s->nMusicTrack = next();
    s->bAllPackPhrasesPlayed = next() != 0;
    s->bDidAllPackPhrasesPlayedDlg = next() != 0;
    g_nNumLettersClicked = next();
    g_nNumWordsMade = next();
    s->nNumShuffleButtons = next();
    s->nNumBuyVowelButtons = next();
    s->nNumBigWordButtons = next();
    s->nNumPhraseHintButtons = next();
    s->dwValidWordSitTime = (DWORD)next();
    s->dwNoLetterClickTime = (DWORD)next();
    s->dwNoNewWordTime = (DWORD)next();
    s->nSubState = next();
    s->dwTimeInSubState = (DWORD)next();
    s->nDelaySubState = next();
    s->dwDelaySubStateTime = (DWORD)next();
    s->nDelayCommand = next();
    s->dwDelayCommandTime = (DWORD)next();
    s->nClickSubState = next();
    s->nClickCommand = next();
    s->nClickParam = next();
    s->dwTipTime = (DWORD)next();
    s->nTipNumber = next();
    s->nTipPlacement = next();
    s->nTipX = next();
    s->nTipY = next();
    return in;
}
