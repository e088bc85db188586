// The toolbox's stored texts: registry values, text resources and language strings.
#include "game/kit/UtilsPrefs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/kit/ShellGlobals.h"
#include "lib/info/QorInfo.h"
#include "std/QorSystem.h"
#include "platform/host/HostPaths.h"
#include "platform/win/Dialogs.h"
#include "platform/win/Profile.h"

namespace {

// Text resources are small (word lists); anything larger is not one of ours.
const long kMaxResourceText = 16L * 1024 * 1024;

// Copies at most size - 1 bytes of src into dst and terminates it; src may overlap dst (callers pass
// the buffer itself as its own default).
int CopyBounded(char* dst, int size, const char* src)
{
    // The size must be at least 1, because the last byte is kept for the terminator; at 0 the
    // subtraction would wrap to a huge bound. Both callers return before this for smaller sizes.
    // With size 5 and "abcdefg", four bytes are copied, dst[4] becomes zero and the result is 4.
    size_t n = strnlen(src, (size_t)size - 1);
    memmove(dst, src, n);
    dst[n] = 0;
    return (int)n;
}

// Resource names are the program's own constants; anything that could leave the folder is refused.
bool IsPlainResourceName(const char* name)
{
    if (!*name || strlen(name) > 255)
        return false;
    // Dots, slashes and blanks fail the test, so "../x" is refused at its first character. Bytes
    // above the ASCII range fail too, whether char is signed or not.
    for (const char* p = name; *p; p++) {
        char c = *p;
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'
            || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

int WritePrivateProfileInt(const char* section, const char* key, int value, const char* file)
{
    // The longest value, -2147483648, takes 11 characters and a terminator, so 16 bytes hold every
    // int.
    char text[16];
    snprintf(text, sizeof(text), "%i", value);
    return WritePrivateProfileString(section, key, text, file);
}

int Utils_SetRegString(const char* key, const char* section, const char* value)
{
    if (!key || !value)
        return 0;
    WritePrivateProfileString(section, key, value, "Lexitrope2.ini");
    return 1;
}

int Utils_GetRegString(const char* key, const char* section, char* buffer, int size)
{
    if (!key || !buffer)
        return 0;
    GetPrivateProfileString(section, key, "", buffer, size, nullptr);
    return 1;
}

int Utils_SetRegInt(const char* key, const char* section, int value)
{
    char text[16];
    snprintf(text, sizeof(text), "%i", value);
    return Utils_SetRegString(key, section, text);
}

int Utils_GetRegInt(const char* key, const char* section, int def)
{
    char text[61] = "";
    if (!Utils_GetRegString(key, section, text, sizeof(text)))
        return def;
    // Reads the leading number only: "12abc" gives 12, and an empty text gives 0.
    return atoi(text);
}

char* Utils_GetResourceText(void* instance, const char* name)
{
    // The instance is merely tested for null; the name must pass the check before it becomes part
    // of a path.
    if (!instance || !name || !IsPlainResourceName(name))
        return nullptr;
    std::string path = host::ResourcesDir() + "text/" + name + ".txt";
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return nullptr;
    char* buffer = nullptr;
    // Stays -1 unless the file is regular and the seek works, which sends every such case to the
    // refusal below. The check matters because some systems let fopen open a directory.
    long size = -1;
    if (Qor_IsRegularFile(f) && fseek(f, 0, SEEK_END) == 0)
        size = ftell(f);
    if (size >= 0 && size <= kMaxResourceText && fseek(f, 0, SEEK_SET) == 0) {
        // The zeroed extra bytes terminate the text, so an empty file gives an empty string and
        // not null. If the allocation fails, the read is skipped and null is returned.
        buffer = (char*)calloc((size_t)size + 32, 1);
        if (buffer && fread(buffer, 1, (size_t)size, f) != (size_t)size) {
            fprintf(stderr, "text resource %s: short read of %ld bytes\n", path.c_str(), size);
            free(buffer);
            buffer = nullptr;
        }
    } else {
        fprintf(stderr, "text resource %s: size %ld refused\n", path.c_str(), size);
    }
    fclose(f);
    return buffer;
}

int Utils_FreeResourceText(char* buffer)
{
    if (!buffer)
        return 0;
    free(buffer);
    return 1;
}

int Utils_FillResourceText(void* instance, OpaqueWindowPtr* window, const char* name)
{
    if (!window || !name)
        return 0;
    char* text = Utils_GetResourceText(instance, name);
    if (!text)
        return 0;
    // The buffer belongs to this function and is freed as soon as the call returns.
    SetWindowText(window, text);
    Utils_FreeResourceText(text);
    return 1;
}

int Utils_FillControlWithResourceText(void* instance, OpaqueWindowPtr* dialog, int itemId, const char* name)
{
    if (!dialog || !name)
        return 0;
    char* text = Utils_GetResourceText(instance, name);
    if (!text)
        return 0;
    SetDlgItemText(dialog, itemId, text);
    Utils_FreeResourceText(text);
    return 1;
}

int Utils_ExtractResourceToFile(void*, const char*, const char*, const char*)
{
    return 1;
}

int GetQorInfoInt(const char* type, const char* parameter, int def)
{
    return g_QorInfo.GetValInt(type, nullptr, nullptr, parameter, def, true);
}

bool GetQorInfoBool(const char* type, const char* parameter, bool def)
{
    return g_QorInfo.GetValBool(type, nullptr, nullptr, parameter, def, true);
}

const char* GetQorInfoStringByID(const char* type, const char* id, const char* parameter, const char* def)
{
    return g_QorInfo.GetValString(type, "ID", id, parameter, def, true);
}

int QorInfoLoadString(const char* key, char* buffer, int size, const char* def)
{
    if (!buffer || size <= 0)
        return 0;
    // Done before the key is looked at, so a null key still leaves the default in the buffer
    // although the result is 0.
    CopyBounded(buffer, size, def ? def : "");
    if (!key)
        return 0;
    // The lookup gets the same default, so a missing key copies it again and returns its length. A
    // result of 0 can also mean that the stored text is empty.
    const char* val = GetQorInfoStringByID("string", key, "val", def);
    if (!val) {
        buffer[0] = 0;
        return 0;
    }
    return CopyBounded(buffer, size, val);
}

char* CopyQorInfoString(char* buffer, int size, const char* type, const char* parameter, const char* def)
{
    if (!buffer || size < 0)
        return nullptr;
    // Looked up before the buffer is written, since def may be the buffer; the copy below then
    // moves the text onto itself.
    const char* val = g_QorInfo.GetValString(type, nullptr, nullptr, parameter, def, true);
    // No room even for a terminator, so the buffer is returned untouched.
    if (size == 0)
        return buffer;
    CopyBounded(buffer, size, val ? val : "");
    return buffer;
}
