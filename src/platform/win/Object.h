// The root of the Windows-shaped containers and the opaque handle their walks are made with.
#pragma once

// The empty root class of the containers and of what the object lists hold: no fields, no
// virtual operations.
class CObject { };

// An iteration handle: the address of a list node or a map association; null means no position.
struct __POSITION { };
typedef __POSITION* POSITION;

// The map position that stands before the first association.
#define BEFORE_START_POSITION ((POSITION)-1L)
