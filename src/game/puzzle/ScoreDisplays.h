// The play screen's score, round and turn counters, rows of digit sprites that roll one digit after
// another to a new value, and the flying word score: after an accepted word its letters, its
// multiplier and its points zoom in as pictures, pause, then fly to the guess meter (Classic) or fade
// where they stopped (Strategy, Party). The letter chain and the play screen call these.
#pragma once
#include "game/kit/CommandIds.h"
#include "platform/win/WinTypes.h"

class CDynamic;
class CMultiSprite;

enum {
    SCORE_COUNTER_ID = 501,
    SCORE_DIGIT_ID = 502,
    SCORE_CHAR_ID = 201,
    SCORE_DIGIT_PITCH = 47,
    SCORE_COUNTER_Z = 1000,
    SCORE_CHAR_Z = 1100,
    // Posted by the first points digit when it reaches the meter, with points x multiplier.
    SCORE_METER_COMMAND = CMD_POINTS_AT_METER,
};

// The play screen's counters (it makes and clears them): score, 7 digits (not in Party); round,
// 3 digits (not in Party); turns, 2 digits (Classic only). Null while absent.
extern CMultiSprite* g_pScoreMultiSprite;
extern CMultiSprite* g_pRoundMultiSprite;
extern CMultiSprite* g_pTurnMultiSprite;

// A counter showing value zero-padded to digits; null when the engine refuses it.
CMultiSprite* Score_AddNumberMultiSprite(int x, int y, int z, int value, int digits);
// The target the counter rolls to. Null counters are ignored and read as 0.
void Score_SetNumber(CMultiSprite* counter, int value);
int Score_AddNumber(CMultiSprite* counter, int n);
int Score_SubNumber(CMultiSprite* counter, int n);
int Score_GetNum(CMultiSprite* counter);
// Whether the counter still has to take its target or one of its digits still rolls; false for a
// null counter.
bool Score_IsRolling(CMultiSprite* counter);
// The target as 4 host-order bytes; null for a null counter or buffer.
unsigned char* Score_SaveNum(CMultiSprite* counter, unsigned char* buffer);
unsigned char* Score_LoadNum(CMultiSprite* counter, unsigned char* buffer);

// The play screen's counters; each does nothing (reads 0) while its counter is absent.
void Score_AddScore(int n);
void Score_IncRound();
void Score_DecTurns();
void Score_IncTurns();
void Score_AddTurns(int n);
void Score_SetTurns(int n);
int Score_GetScore();
int Score_GetRound();
int Score_GetTurns();

// Throws the word's score from (x, y). The times, z and flag are the callers' and not used: the
// throw has fixed timing and depth.
void Score_AddFlyingGuessMeterScore(
    const char* word, DWORD start, DWORD end, int x, int y, int z, int points, int multiplier, bool flag);
// While set, the throw hands its arguments here in place of throwing, which is how tests of the
// letter chain see what it threw without the flying pictures.
extern void (*g_tapFlyingGuessMeterScore)(
    const char* word, DWORD start, DWORD end, int x, int y, int z, int points, int multiplier, bool flag);

// The logics, registered by name.
int ScoreNumberLogic(CDynamic* object);
int ScoreDigitLogic(CDynamic* object);
int ScoreMatchCharLogic(CDynamic* object);
