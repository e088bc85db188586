// Plain stand-in pictures for the play screen's image sets that the game's data does not hold yet:
// each a flat panel of the picture's intended size with a border and its set's name, so the screen
// shows where the real picture goes instead of nothing. Only a missing frame is made; a real
// picture always wins.
#pragma once

// Makes every missing frame the play screen, its mode plates and buttons, its signs and its
// dialogs name; returns how many were made.
int PlayPlaceholders_Make();
// One frame of a set, when it is missing; true when the frame exists afterwards.
bool Play_EnsurePicture(const char* setName, int frame, int width, int height);
