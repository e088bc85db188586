// The one writer of the game's score and turns (g_nScore and g_nTurns, declared in kit/PlayInput.h):
// every change to either goes through these calls, so their rules (the score never taken below zero,
// a turn used only while any are left, the extra turn's cap) live in one place.
#pragma once

// Sets the score (a new game, a loaded game).
void Play_SetScore(int score);
// Adds points (a word, a bonus, an award, the developer's extra points).
void Play_AddScore(int points);
// Takes points away, never below zero.
void Play_SubScore(int points);

// Sets the turns (a new game or level, a loaded game).
void Play_SetTurns(int turns);
// Adds turns (a word's turn power-ups).
void Play_AddTurns(int turns);
// One extra turn, never above the cap.
void Play_AddExtraTurn();
// Uses one turn when any are left; false when none were.
bool Play_UseTurn();
