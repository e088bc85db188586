// The game's numbered text resources and their translations, read from the strings file
// "strings.txt" in the resources folder. Each line is one of
//   str <TAB> number <TAB> text        a numbered string (at most 255 bytes; a translation may be longer)
//   loc <TAB> text <TAB> translation   the current language's text for a string's text
// with \t, \n and \\ standing for a tab, a line feed and a backslash; '#' starts a comment line.
#pragma once
#include <string>

// Loads the strings file (resources folder's strings.txt when pszPath is null), replacing what was
// loaded. Damaged lines are skipped with a message. False when the file cannot be read.
bool LoadStringResources(const char* pszPath);

// Number id's text, translated when the strings file has a translation for it, into buf (at most
// size bytes with the terminator). Returns the length written; 0 when there is no such string or it
// does not fit (buf then holds an empty string). The strings file is loaded on first use.
int LoadString(char** instance, unsigned long id, char* buf, int size);
