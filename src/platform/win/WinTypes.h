// The Windows-shaped fixed-width types, for the emulated Windows interfaces and the code written
// against them. They are defined once, with the lowest library.
#pragma once
#include "std/FixedTypes.h"
