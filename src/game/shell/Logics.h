// The game's named sprite logics: the registry that enters every logic template the game spawns
// sprites with into the engine's logic manager. The slots and shared steps the logic bodies use are
// in game/kit/LogicSlots.h.
#pragma once
#include "game/kit/LogicSlots.h"

class CKez;

// Enters the game's logic templates into the engine's logic manager, ids 0 to
// LOGICS_NUM_REGISTERED - 1 in the table's order, each with flags 0. Nothing for a null engine or one
// without a logic manager.
void AddLogics(CKez* engine);
enum { LOGICS_NUM_REGISTERED = 54 };
// The registered name with that id (0-based), or null.
const char* Logics_GetName(int id);
