// The play screen's side of a Party game: the chat panel's and mute buttons' commands, the lost
// link and the session's errors, the round's phrase asked for at each new level and the board that
// shows the whole phrase told to the server.
#pragma once
#include "platform/win/WinTypes.h"

// True when the command was the party's and is handled.
bool PlayParty_OnCommand(int id, LPARAM param);
// True when the chat panel or its fast-chat menus took the pointer.
bool PlayParty_OnMouseMove(WORD flags, int x, int y);
bool PlayParty_OnLButtonDown(WORD flags, int x, int y);
// A new level's board waits for the server's phrase.
void PlayParty_OnReset();
// The player leaves the party (for the scores, or as the play screen ends): the link is closed so
// the other players see the seat empty at once.
void PlayParty_Leave();
// Every hidden letter is shown: the first time in a round, the server hears of it.
void PlayParty_OnBoardRevealed();
