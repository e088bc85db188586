// The start-up options dialog, offered when Shift is held as the program starts: the display, sound
// and logging options start-up depends on, written to the preferences on OK. Cancel ends the program
// before anything is set up.
#pragma once
#include "platform/win/Messages.h"

// Control ids of the dialog "STARTUP_OPTIONS".
enum {
    STARTUP_FULLSCREEN = 1002,
    STARTUP_WINDOWED = 1004,
    STARTUP_DISABLEOPTIBLITS = 1006,
    STARTUP_LOGGING = 1008,
    STARTUP_NOAUDIO = 1009,
    STARTUP_16BIT = 1010,
    STARTUP_NOLOWMEMDS = 1011,
    STARTUP_FORCEAUDIODS = 1012,
    STARTUP_NOFREQ = 1013,
    STARTUP_OPENFOLDER = 1014,
};

// 1 after OK (the options written), 2 after Cancel (nothing written), -1 when it cannot show.
int DoStartupDialog();
void ReadStartupOptions();
void WriteStartupOptions();
int StartupDialog(OpaqueWindowPtr* window, int msg, WPARAM wParam, LPARAM lParam);
