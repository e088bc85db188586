// The keyboard as the program starts: whether Shift is held while the game launches, which opens
// the start-up options dialog. Read from SDL once its video subsystem is up.
#pragma once

namespace host {

// True when either Shift key is down now. Starts SDL's video subsystem if it is not running (it
// stays running for the game's window); false when no display is reachable.
bool IsShiftHeldAtLaunch();

}
