// The library's file and folder choosers: an open or save chooser that returns the chosen file, a
// chooser for a folder, and the title screen's "add a picture file" question. An optional list of
// file types offers one choice per type and then shows only files ending in that type's four
// characters.
#pragma once
#include "platform/win/Path.h"

// One file type of a chooser: the last four characters a file name must end in (".pez"; not
// terminated) and the choice's text.
struct FileTypeEntry {
    char m_szExtension[4];
    char m_szPopupText[64];
};

struct FileTypeList {
    int m_nCount;
    FileTypeEntry* m_pEntries;
};

// The full path DoAddPictureDialog chose, empty when none.
extern char g_sAddPictureFile[512];

// Readies the choosers (the filter and the type choice); 1. The choosers ready themselves on
// first use when it was not called.
int InitNavServices();

// An open chooser, or a save chooser when save is non-zero, titled title. True with the chosen file
// in spec (for a save, a file that may not exist yet); false when cancelled or it cannot be shown,
// spec then untouched. types may be null.
bool SelectFileName(int save, FSSpec* spec, const char* title, FileTypeList* types);
// A chooser for one existing item, folders included.
bool SelectDirectoryName(const char* title, FSSpec* spec);
// Asks for a picture file; true with its full path in g_sAddPictureFile.
bool DoAddPictureDialog();

// Whether the open chooser shows an item under the type chosen now: every folder, every file when
// no type (or no valid one) is chosen, else a file whose name ends in the type's four characters
// (case counts).
bool NavFilterProc(const char* path, bool isFolder);
// The player picked type index (-1: all files) in the open chooser.
void NavTypeChosen(int index);

// Copies length bytes, the areas may overlap; nothing for length <= 0.
void BlockMove(const void* source, void* destination, long length);
