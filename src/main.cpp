// The program entry. Until the game's screens exist it opens the game's window, shows the test frame
// through the display path and runs the event loop, so the platform underneath can be seen working.
#include <cstdio>
#include <cstring>

#include "platform/host/EventHost.h"
#include "platform/host/HostPaths.h"
#include "platform/host/KeyBindings.h"
#include "platform/host/SdlEvents.h"
#include "platform/host/SdlWindow.h"
#include "platform/host/TestFrame.h"

namespace {

const char kUsage[] = "usage: lexitrope2 [--windowed] [--data DIR] [--help] [--version]\n"
                      "  --windowed   play in a 1024 x 768 window instead of full screen\n"
                      "  --data DIR   read the game's resources from DIR (default: $LEXITROPE2_DATA,\n"
                      "               else the folder 'data' beside the program)\n"
                      "  --help       show this text\n"
                      "  --version    show the version\n"
                      "keys: Ctrl+Q quit, Alt+Enter or F11 full screen, F1 help\n";

// The frame timer's period: 40 frames a second at most.
const DWORD kFrameMs = 25;

class CFrameProgram : public host::CEventHandler {
public:
    CFrameProgram(host::CEventHost* events, host::CHostWindow* window, host::CTestFrame* frame)
        : m_pEvents(events)
        , m_pWindow(window)
        , m_pFrame(frame)
    {
    }

    bool OnHostEvent(const host::HostEvent& ev) override
    {
        switch (ev.nKind) {
        case host::kEventCommand:
            return OnCommand(ev.dwCommand);
        case host::kEventClose:
        case host::kEventQuit:
            m_pEvents->Quit();
            return true;
        default:
            return false;
        }
    }

    void OnHostTimer() override
    {
        m_pFrame->Draw();
        m_pWindow->Swap();
    }

private:
    bool OnCommand(DWORD id)
    {
        switch (id) {
        case host::kKeyCommandQuit:
            m_pEvents->Quit();
            return true;
        case host::kKeyCommandFullScreen:
            m_pWindow->SetFullScreen(!m_pWindow->IsFullScreen());
            return true;
        case host::kKeyCommandHelp:
            printf("%s", kUsage);
            return true;
        default:
            return false;
        }
    }

    host::CEventHost* m_pEvents;
    host::CHostWindow* m_pWindow;
    host::CTestFrame* m_pFrame;
};

} // namespace

int main(int argc, char** argv)
{
    bool windowed = false;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        if (!strcmp(arg, "--version")) {
            printf("lexitrope2 2.0.0\n");
            return 0;
        }
        if (!strcmp(arg, "--help")) {
            printf("%s", kUsage);
            return 0;
        }
        if (!strcmp(arg, "--windowed")) {
            windowed = true;
            continue;
        }
        if (!strcmp(arg, "--data") || !strncmp(arg, "--data=", 7)) {
            const char* dir = arg[6] == '=' ? arg + 7 : (i + 1 < argc ? argv[++i] : nullptr);
            if (!dir || !*dir) {
                fprintf(stderr, "lexitrope2: --data needs a folder (see --help)\n");
                return 2;
            }
            host::SetResourcesDir(dir);
            continue;
        }
        fprintf(stderr, "lexitrope2: unknown option '%s' (see --help)\n", arg);
        return 2;
    }

    host::CSdlWindow window;
    host::WindowDesc desc
        = { "Lexitrope 2", host::CTestFrame::kWidth, host::CTestFrame::kHeight, !windowed, false, true };
    if (!window.Open(desc)) {
        fprintf(stderr, "lexitrope2: cannot open the game's window\n");
        return 1;
    }
    host::CTestFrame frame;
    if (!frame.Init(&window)) {
        fprintf(stderr, "lexitrope2: cannot draw into the game's window\n");
        return 1;
    }
    host::CSdlEvents input;
    if (!input.Init(&window))
        return 1;
    host::CEventHost& events = host::MainEventHost();
    CFrameProgram program(&events, &window, &frame);
    events.Init(&program, &input);
    events.StartTimer(kFrameMs);
    events.Run();
    events.Term();
    input.Term();
    frame.Term();
    window.Close();
    return 0;
}
