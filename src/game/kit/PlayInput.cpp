// The play screen's per-frame input flags; see PlayInput.h.
#include "game/kit/PlayInput.h"

bool g_bKeyDown = false;
bool g_bGuiButtonClick = false;
DWORD g_dwIgnoreClickTime = 0;
