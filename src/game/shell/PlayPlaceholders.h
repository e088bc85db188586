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
// The PNG pictures the play screen decodes as it opens (its own folder's, the tiles, the frames
// PlayPlaceholders_Make asks for) go to the worker that decodes pictures ahead, so that the level's
// start does not hold the frames while they are decoded: called while the player chooses a mode.
// How many went.
int PlayPlaceholders_DecodeAhead();
// The play screen has opened: what was decoded ahead and not used goes.
void PlayPlaceholders_DecodedAheadUsed();
