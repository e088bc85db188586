// The Win32-shaped path calls of the platform layer: the resources folder (the game's built data),
// the user's data folder, temporary and current folders, file specifications and splitting a path
// into its parts. Every call that writes a buffer stays within the size it is given and terminates
// what it writes.
#pragma once

// Buffer sizes for _splitpath's outputs; each part is cut to 255 characters.
#define _MAX_PATH 260
#define _MAX_DRIVE 256
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256

enum {
    noErr = 0,
    fnfErr = -43, // the file does not exist (its folder does)
};

// A resolved file specification: the absolute POSIX path of the item, which may not exist yet
// when its folder does.
struct FSSpec {
    char m_szPath[4096];
};

// The resources folder (host::ResourcesDir: --data, else $LEXITROPE2_DATA, else beside the program)
// when name is null, or the resource called name inside it; followed by '/'.
// False when there is no such resource or the path with its '/' does not fit in size bytes.
bool GetResourcePath(const char* name, void* buf, int size);

// 0 when path names an existing item, fnfErr when only its folder exists (the specification is
// still filled), -1 otherwise. A path that is not a POSIX one is tried as a colon-separated
// "Volume:folder:file" path.
int PathToFSSpec(const char* path, FSSpec* spec);
// As PathToFSSpec for a POSIX path; length is unused (the path is a C string).
int FSpLocationFromFullPath(short length, const void* path, FSSpec* spec);
// The POSIX path of an existing item; false when it does not exist or does not fit.
bool FSSpecToFullPath(FSSpec* spec, char* buf, int size);

// Splits a path into drive (everything up to the first separator, unless the path starts with
// one), folder, file name and extension. The separator is '/' when present, else '\', else ':'.
// Each output needs _MAX_DIR bytes; a null output is skipped.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);

// The temporary folder ($TMPDIR or /tmp) and the system folder, without a trailing '/'. Both
// return the length written, 0 when it does not fit.
unsigned long GetTempPath(unsigned long size, char* buf);
unsigned long GetWindowsDirectory(char* buf, unsigned long size);
// The user's data folder ($XDG_DATA_HOME, else ~/.local/share), created when missing; the length,
// 0 on failure.
unsigned long GetAppSupportPath(char* buf, unsigned long size);
// The process's current folder: the length written, or the size needed (terminator included) when
// buf is too small.
unsigned long GetCurrentDirectory(unsigned long size, char* buf);
// name joined to the current folder (an absolute name stands as it is); the length written, or the
// size needed when buf is too small. filePart, when given, points at the name's last part in buf.
unsigned long GetFullPathName(const char* name, unsigned long size, char* buf, char** filePart);
