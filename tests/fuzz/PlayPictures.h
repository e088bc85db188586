// The pictures the play screen's model asks for when its sprites are made (the grid's letters and
// powers, the phrase board's small letters, the token numbers, the chain's connectors, the pop-up
// tips), each a small blank frame in the running engine: for the targets and seed makers that restore
// or write a saved game.
#pragma once
#include <cstdio>

#include "FuzzSupport.h"
#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "game/kit/ShellGlobals.h"

namespace fuzz {

inline void AddPlayPicture(const char* set, int frame)
{
    FUZZ_CHECK(g_Kez.GetImageMgr()->AddImage(4, 4, set, frame, 0));
}

inline void AddPlayPictures()
{
    char name[64];
    for (const char* blank : { "GAME_LETTERS_BIG_BLANK", "GAME_LETTERS_BIG_BLANK_SEL" }) {
        AddPlayPicture(blank, 0);
        AddPlayPicture(blank, 20);
    }
    for (int code = 1; code <= 26; code++)
        for (const char* form : { "GAME_LETTERS_BIG_LETTER%c", "GAME_LETTERS_BIG_LETTER%c_SEL" }) {
            snprintf(name, sizeof name, form, 'A' + code - 1);
            AddPlayPicture(name, 0);
            AddPlayPicture(name, 20);
        }
    for (const char* set : { "GAME_POWERUPS_FREE", "GAME_POWERUPS_DOUBLE", "GAME_POWERUPS_TRIPLE",
             "GAME_POWERUPS_4X", "GAME_POWERUPS_TURNS1", "GAME_POWERUPS_TURNS2", "GAME_POWERUPS_TURNS3",
             "GAME_POWERUPS_TOKEN", "GAME_LETTERS_FIRSTLETTER", "GAME_LAYOUTS_COMMON_SUBMITGLOW" })
        AddPlayPicture(set, 0);
    AddPlayPicture("GAME_LETTERS_SMALL_BLANK", 0);
    for (int code = 0; code < 26; code++) {
        snprintf(name, sizeof name, "GAME_LETTERS_SMALL_LETTER%c", 'A' + code);
        AddPlayPicture(name, 0);
    }
    for (int frame = 0; frame < 14; frame++)
        AddPlayPicture("GAME_LAYOUTS_STRATEGY_TOKENNUMBERS", frame);
    for (int dir = 1; dir <= 9; dir++) {
        snprintf(name, sizeof name, "GAME_LETTERS_CONNECTORS_DIR%i", dir);
        AddPlayPicture(name, 0);
    }
    for (int tip = 1; tip <= 22; tip++)
        AddPlayPicture("GAME_POPUPS", tip);
}

} // namespace fuzz
