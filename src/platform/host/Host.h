// The host contract: everything the layers above ask of the desktop, one header each, over SDL2,
// OpenGL (Mesa), POSIX, libcurl and the image libraries. Nothing above host/ includes those
// libraries' headers itself. Each service has a test double in host/fake/ (library hostfake), which
// only tests and tools link. Include the one header you need; this list is the map.
#pragma once

#include "platform/host/HostWindow.h" // window: the game's one window, its GL context, full screen, cursor
#include "platform/host/SdlWindow.h" // window: the real one, on SDL2 (fake/FakeWindow.h for tests)
#include "platform/host/HostGL.h" // window: the GL entry points beyond 1.1 the display emulation draws with
#include "platform/host/EventHost.h" // events: the main-thread queue, frame timer, sends, quitting
#include "platform/host/HostEvent.h" // events: the one record every event travels in
#include "platform/host/SdlEvents.h" // events: keyboard, mouse and window input (fake/ScriptedEvents.h)
#include "platform/host/MacKeyCodes.h" // events: physical keys to the game's key codes and characters
#include "platform/host/KeyBindings.h" // events: shortcut keys that become commands
#include "std/HostClock.h" // clock: the one millisecond clock (fake/FakeClock.h drives it by hand)
#include "std/HostRandom.h" // random: the one seedable random source
#include "platform/host/AudioDevice.h" // audio: the sound card, fed by the mixer; silent without one
#include "platform/host/Mixer.h" // audio: the software mixer behind every sound buffer
#include "platform/host/HostPaths.h" // paths and files: user and resources folders, folder listing
#include "core/host/AtomicFile.h" // saving a file: whole or not at all, never a damaged old file
#include "platform/host/Preferences.h" // preferences: options, profiles and settings under "section:key"
#include "platform/host/InstanceLock.h" // one copy per player: the lock a second copy finds taken
#include "platform/host/AlertHost.h" // alerts: modal message boxes (fake/ScriptedAlerts.h answers them)
#include "platform/host/DialogHost.h" // dialogs: the native dialogs (fake/ScriptedDialogs.h plays them)
#include "platform/host/FileChooser.h" // dialogs: the file and folder chooser
#include "platform/host/LinkOpener.h" // links: browser, mail, file manager (fake/ScriptedLinks.h)
#include "platform/host/HttpStream.h" // HTTP: one non-blocking request on libcurl
#include "platform/host/ImageKit.h" // files: PNG, JPEG, JPEG 2000, TGA and PCX pictures in memory
#include "core/host/HostSystem.h" // system: identity bytes, the user's name
#include "platform/host/Clipboard.h" // system: the clipboard's plain text
#include "platform/host/HostMemory.h" // memory: mapped archives, scratch pages given back, heap trimming
#include "platform/host/ThreadCritical.h" // threads: the process-wide critical section
