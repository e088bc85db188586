// The toolbox's stored texts: registry-like values in the preferences store, text resources shipped in
// the resources folder, and the language strings and values of the merged information file. Every
// screen fetches its wording through QorInfoLoadString; the game manager keeps its registry values
// and falls back to text resources for its word lists through these calls.
#pragma once

struct OpaqueWindowPtr;

// Stores value as its "%i" text; the result of WritePrivateProfileString.
int WritePrivateProfileInt(const char* section, const char* key, int value, const char* file);

// Registry values. Note the order: key first, then section. Set returns 0 for a null key or value;
// Get returns 0 for a null key or buffer and reads a missing value as the empty string.
int Utils_SetRegString(const char* key, const char* section, const char* value);
int Utils_GetRegString(const char* key, const char* section, char* buffer, int size);
int Utils_SetRegInt(const char* key, const char* section, int value);
// A missing value reads as 0, not def: def comes back only when the read is refused (null key).
int Utils_GetRegInt(const char* key, const char* section, int def);

// A text resource is the file text/<name>.txt of the resources folder. The buffer holds the text and
// 32 zero bytes after it; the caller frees it with Utils_FreeResourceText. Null when the instance or
// name is null, the name is not a plain resource name, or the resource is missing or unreadable.
char* Utils_GetResourceText(void* instance, const char* name);
int Utils_FreeResourceText(char* buffer);
// The resource's text as the window's title, or as the text of one dialog item. 0 when the target or
// name is null or the resource is missing.
int Utils_FillResourceText(void* instance, OpaqueWindowPtr* window, const char* name);
int Utils_FillControlWithResourceText(void* instance, OpaqueWindowPtr* dialog, int itemId, const char* name);
// Nothing is embedded in the program here, so there is nothing to extract: reports success and writes
// nothing, and the caller simply retries the path.
int Utils_ExtractResourceToFile(void* instance, const char* name, const char* type, const char* path);

// Lookups in g_QorInfo, names without case. Int and Bool read the parameter of the type's first
// element; StringByID the parameter of the element whose "ID" is id.
int GetQorInfoInt(const char* type, const char* parameter, int def);
bool GetQorInfoBool(const char* type, const char* parameter, bool def);
const char* GetQorInfoStringByID(const char* type, const char* id, const char* parameter, const char* def);

// The language string key ([string] ID=key, its "val") into buffer, cut to size - 1 bytes. The buffer
// first receives def (empty when null), so without a match it holds def. Returns the length placed,
// 0 for a null buffer, a size below 1, a null key, or no match without a default.
int QorInfoLoadString(const char* key, char* buffer, int size, const char* def);
// The parameter of the type's first element, else def, into buffer (cut to size - 1 bytes). def may
// be the buffer itself, which keeps its value when the key is missing. Null for a null buffer or a
// negative size.
char* CopyQorInfoString(char* buffer, int size, const char* type, const char* parameter, const char* def);
