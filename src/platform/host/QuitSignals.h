// The session's request to end the program: SIGTERM (a logout, `systemctl stop`, `kill`), SIGINT
// (Ctrl+C in the terminal) and SIGHUP (the terminal closed). The first such signal only raises a
// flag, which the event loop, the native dialogs and the alert boxes look at, so the game ends by
// its ordinary way out and saves on it; a second one while the first is being acted on ends the
// program at once, as the signal's default would.
#pragma once

namespace host {

// Installs the handlers (before the video subsystem starts, which then leaves them alone), and
// ignores SIGPIPE, so that a write to a connection gone (the display's) fails rather than ending
// the program unsaved.
void InstallQuitSignals();
// Whether one of the signals has arrived; the signal's number, 0 when none has.
bool QuitSignalled();
int QuitSignal();
// As if the signal had arrived (for tests); 0 clears the flag.
void SetQuitSignalled(int sig);

// The display going away (the X server ends with the session) cannot be met in order: Xlib
// allows its handler no return, and the window and its context can no longer be closed. The
// handler runs pfnSave once (what the program holds is written), then ends the program at once
// with nExitCode, before any exit handler could close the window a second time. A second loss
// met while saving ends it straight away. A protocol error that no caller was ready for (the
// window destroyed by another client, say) is met the same way, where Xlib's default would end
// the program with nothing saved.
void SetDisplayLostHandler(void (*pfnSave)(), int nExitCode);
// Puts the handlers in place in the X library the video driver has loaded; nothing on a display
// of another kind.
void WatchDisplayLoss();

} // namespace host
