// Star bursts: sprites that fly in straight lines from random points inside one rectangle to random
// points between it and a larger one, fading in as they go.
#pragma once
#include "platform/win/Rect.h"

// Makes count sprites at speed pixels a second with Z z, their starts spread over maxDelay ms, each
// showing that frame of the set, moved by the shell's "DirectFlyingObjectLogic"; returns count.
// spare is not used.
int Particles_AddRandomInToOut(int count, int speed, int z, tagRECT& inner, tagRECT& outer,
    unsigned long spare, unsigned long maxDelay, const char* setName, int frame, bool animateFrames,
    bool fadeAlpha);
