// The keyboard as the program starts; see LaunchKeys.h.
#include "platform/host/LaunchKeys.h"

#include <SDL.h>

namespace host {

bool IsShiftHeldAtLaunch()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    SDL_PumpEvents();
    return (SDL_GetModState() & KMOD_SHIFT) != 0;
}

}
