// The toolbox's reach into the desktop and the engine: the clipboard for the text fields, files and
// the user's data folder, the browser, two blocking sound waits, and the trace line to the log.
#pragma once
#include "platform/win/WinTypes.h"

// The clipboard's plain text, at most size bytes and no terminator added (callers pass a zeroed
// buffer one byte larger). 0 for a null buffer, a size below 1 or no text on the clipboard.
int Utils_GetClipboardText(char* buffer, int size);
// 1 when the text is on the clipboard.
int Utils_SetClipboardText(const char* text);

// The file exists and opens for reading.
bool Utils_ExistFile(const char* path);
// Folder id 35, the user's data folder (made when missing), into buffer (at most 512 bytes); any
// other id fails.
enum { UTILS_FOLDER_APPDATA = 35 };
bool Utils_GetFolderPath(char* buffer, int folderId, bool create);

// Opens the address in the user's browser. 0 only when the browser launcher cannot start; 1 once it
// was asked, whether or not the address opened.
int Utils_BrowseWeb(const char* url);
// Not offered on this desktop: does nothing and returns 0.
int Utils_BrowseWebFormal(const char* url);

// Blocks for ms, advancing the sound effects every 5 ms; nothing else runs meanwhile.
void Utils_UpdateSoundEffectsSnooze(DWORD ms);
// When sound is on and the named sound is playing: fades it to volume 20 over ms and waits for it.
void Utils_QuickFadeSound(const char* name, DWORD ms);

// No game is being played.
bool Utils_IsDemoPlay();

// One formatted line (at most 511 characters kept) to the application log, only while logging is on.
void Utils_LogTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Memory debugging hooks of other platforms; nothing to do here.
void Utils_HeapDump(int flag);
int Utils_HeapSize(int flag, const char* label);
