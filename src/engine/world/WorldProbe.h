// The probe walk the movement code tests a move box's edge with, shared by the side-view and the
// top-down moves.
#pragma once
#include "engine/Dynamic.h"

// Points from start to end in steps of spacing, the last one always end itself; stops at the first
// probe that answers true, and answers whether one did.
template <typename F> bool WorldProbe_Walk(int start, int end, int spacing, F probe)
{
    if (spacing < 1)
        spacing = 1;
    for (long long p = start;; p += spacing) {
        if (p >= end) {
            return probe(end);
        }
        if (probe((int)p))
            return true;
    }
}

// An object's move box; one without a box moves as a single point.
inline tagRECT WorldProbe_Box(const CDynamic* object)
{
    return object->HasMoveBox() ? object->GetMoveBox() : tagRECT { 0, 0, 0, 0 };
}
