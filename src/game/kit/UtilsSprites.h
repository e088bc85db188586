// Sprite helpers of the game: counting, finding, removing and signalling the engine's sprites by
// the numeric ids their spawners chose, by brand and by their logic's state; sprites that fly along
// an arc or a straight line and post a command on arrival; point tests against sprites and
// rectangles; and the short window in which the play screen ignores clicks.
#pragma once
#include "platform/win/Rect.h"
#include "platform/win/WinTypes.h"

class CSprite;

int Utils_GetNumSpritesWithID(DWORD id);
int Utils_GetNumSpritesWithIDAndLogicState(DWORD id, DWORD state);
bool Utils_ExistSpriteID(DWORD id);
bool Utils_ExistSpriteIDRange(DWORD low, DWORD high);
bool Utils_ExistSpriteWithIDAndLogicState(DWORD id, DWORD state);
// The first such sprite in Z order, or null.
CSprite* Utils_GetSpriteWithIDAndLogicState(DWORD id, DWORD state);

// Each flags the sprites for removal and returns how many; with purgeNow they are deleted before
// the call returns, otherwise at the end of the engine's update. 0 while the engine is not valid.
int Utils_RemoveSpriteID(DWORD id, bool purgeNow);
int Utils_RemoveSpritesWithIDAndLogicState(DWORD id, DWORD state, bool purgeNow);
int Utils_RemoveSpritesWithIDAndNotLogicState(DWORD id, DWORD state, bool purgeNow);
int Utils_RemoveSpriteBrand(DWORD brand, bool purgeNow);

// Set the logic state of every sprite with that id that has a logic; return how many.
int Utils_SetStateForSpriteID(DWORD id, DWORD state);
int Utils_SetStateForSpriteIDIfNotState(DWORD id, DWORD state, DWORD skipState);
// A state message: the logic runs once at once in that state, and its own state is put back
// afterwards, whatever the call did to it.
void Utils_SendStateToSprite(CSprite* sprite, DWORD state);
int Utils_SendStateToSpriteID(DWORD id, DWORD state);
void Utils_SendStateToSpriteBrand(DWORD brand, DWORD state);
// Runs the logic function once now.
void Utils_UpdateSpriteLogicFunction(CSprite* sprite);
// Returns how many sprites had the id.
int Utils_UpdateSpriteLogicFunctionForID(DWORD id);

// Sprites with id 201 that fly from (x0, y0) to (x1, y1) over the game times t0..t1 and post the
// command with its parameter on arrival (none when the command is 0 or less); null when the engine
// cannot add one. The arc rises to the screen y apexY.
CSprite* Utils_AddFlyingSprite(int x0, int y0, int x1, int y1, int z, int apexY, DWORD t0, DWORD t1,
    const char* imageSet, int frame, int command, int commandParam, bool framesForward, bool framesBackward,
    bool trail);
CSprite* Utils_AddFlyingAlphaSprite(int x0, int y0, int x1, int y1, int z, int apexY, DWORD t0, DWORD t1,
    const char* imageSet, int frame, BYTE alpha, int command, int commandParam);
// In a straight line.
CSprite* Utils_AddDirectFlyingAlphaSprite(int x0, int y0, int x1, int y1, int z, DWORD t0, DWORD t1,
    const char* imageSet, int frame, BYTE alpha, bool animateFrames, int command, int commandParam);

// All four edges inside.
bool Utils_IsPointInRect(int x, int y, const tagRECT& rect);
// The sprite's current picture placed centred on its position, grown by padX left and right and padY
// top and bottom; false for a null sprite or one without a picture.
bool Utils_IsPointInSprite(CSprite* sprite, int x, int y, int padX, int padY);

void Utils_AddIgnoreClickTime(DWORD ms);
// True up to and including the stored tick.
bool Utils_IsIgnoringClicks();
