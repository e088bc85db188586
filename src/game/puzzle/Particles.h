// Star bursts: sprites that fly in straight lines from random points inside one rectangle to random
// points between it and a larger one, fading in as they go.
#pragma once
#include "platform/win/Rect.h"

// The flying sprites' id and the shell's logic that moves them.
enum { PARTICLE_SPRITE_ID = 201 };
#define PARTICLE_LOGIC_NAME "DirectFlyingObjectLogic"

// Where a flying sprite's logic finds its flight in the logic record's user words.
enum {
    DFO_START_TIME = 0,
    DFO_END_TIME = 1,
    DFO_START_X = 2,
    DFO_END_X = 3,
    DFO_START_Y = 4,
    DFO_END_Y = 5,
    DFO_COMMAND = 6, // posted on arrival when above 0
    DFO_PARAM = 7,
    DFO_ALPHA = 8, // alpha from 0 to 255 over the flight
    DFO_ANIMATE = 9, // steps through the set's frames over the flight
};

// Makes count sprites at speed pixels a second with Z z, their starts spread over maxDelay ms, each
// showing that frame of the set; returns count. spare is not used.
int Particles_AddRandomInToOut(int count, int speed, int z, tagRECT& inner, tagRECT& outer,
    unsigned long spare, unsigned long maxDelay, const char* setName, int frame, bool animateFrames,
    bool fadeAlpha);
