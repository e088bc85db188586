// A table rather than code, so a shortcut is added in one line.
#include "platform/host/KeyBindings.h"

#include "platform/host/HostEvent.h"
#include "platform/host/MacKeyCodes.h"

namespace host {
namespace {

    // Turns a key press with its modifiers into a command id by searching one fixed table from the
    // top, where the first match wins.
    const KeyBinding s_bindings[] = {
        { kMacKeyQ, kModControl, kKeyCommandQuit },
        { kMacKeyReturn, kModOption, kKeyCommandFullScreen },
        { kMacKeyKeypadEnter, kModOption, kKeyCommandFullScreen },
        { kMacKeyF11, 0, kKeyCommandFullScreen },
        { kMacKeyF1, 0, kKeyCommandHelp },
    };

    // Other bits are masked off the press before comparing, so Caps Lock does not stop Control+Q,
    // while Control+Shift+Q matches nothing.
    const DWORD kMatchedModifiers = kModCommand | kModControl | kModOption | kModShift;

} // namespace

const KeyBinding* KeyBindingTable(int* count)
{
    *count = (int)(sizeof(s_bindings) / sizeof(s_bindings[0]));
    return s_bindings;
}

DWORD FindKeyBinding(BYTE macKey, DWORD modifiers)
{
    for (const KeyBinding& b : s_bindings)
        if (b.byMacKey == macKey && b.dwModifiers == (modifiers & kMatchedModifiers))
            return b.dwCommand;
    return 0;
}

} // namespace host
