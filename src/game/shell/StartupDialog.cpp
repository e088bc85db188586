// The start-up options dialog; see StartupDialog.h.
#include "game/shell/StartupDialog.h"

#include <string>

#include "game/kit/GameMgrOptions.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/UtilsSystem.h"
#include "platform/host/HostPaths.h"
#include "platform/win/Dialogs.h"
#include "platform/win/Profile.h"

namespace {

// The dialog's switches are the option rows flagged OPTION_STARTUP. Each check box names the field of
// its row; an inverted box shows the switch on as unticked (16-bit colour is 32-bit colour off), and
// the full-screen switch has a pair of radio buttons.
class CStartupSwitches : public CGameMgrOptions {
public:
    struct Box {
        int nControl;
        const void* pField;
        bool bInverted;
    };

    CStartupSwitches()
        : m_Boxes {
            { STARTUP_FULLSCREEN, &m_bFullScreen, false },
            { STARTUP_WINDOWED, &m_bFullScreen, true },
            { STARTUP_LOGGING, &m_bEnableLogging, false },
            { STARTUP_NOAUDIO, &g_bDisableAllAudio, false },
            { STARTUP_16BIT, &g_bFullScreen32Bit, true },
            { STARTUP_DISABLEOPTIBLITS, &g_bDisableOptmizedBlits, false },
            { STARTUP_NOLOWMEMDS, &g_bDisableLowMemDS, false },
            { STARTUP_NOFREQ, &g_bDisableFreqControl, false },
            { STARTUP_FORCEAUDIODS, &g_bForceAudioDS, false },
        }
    {
        m_nRows = GetOptionRows(m_Rows, NUM_OPTION_ROWS);
        for (int i = 0; i < m_nRows; i++)
            m_bOn[i] = false;
    }

    // Each switch as the store holds it.
    void Read()
    {
        for (int i = 0; i < m_nRows; i++)
            if (m_Rows[i].nFlags & OPTION_STARTUP)
                m_bOn[i] = ReadStoredValue(m_Rows[i]) != 0;
    }
    // Every switch written back.
    void Write() const
    {
        CProfileWriteGroup group;
        for (int i = 0; i < m_nRows; i++)
            if (m_Rows[i].nFlags & OPTION_STARTUP)
                WriteStoredValue(m_Rows[i], m_bOn[i] ? 1 : 0);
    }
    void ShowIn(OpaqueWindowPtr* window) const
    {
        for (const Box& box : m_Boxes)
            if (const bool* on = Switch(box))
                SetCheckBoxValue(window, box.nControl, *on != box.bInverted);
    }
    // What the boxes say; the full-screen switch only changes when one of its pair is chosen.
    void TakeFrom(OpaqueWindowPtr* window)
    {
        for (const Box& box : m_Boxes) {
            bool* on = Switch(box);
            if (!on)
                continue;
            if (box.pField == &m_bFullScreen) {
                if (box.nControl == STARTUP_FULLSCREEN && IsOn(window, STARTUP_FULLSCREEN))
                    *on = true;
                else if (box.nControl == STARTUP_FULLSCREEN && IsOn(window, STARTUP_WINDOWED))
                    *on = false;
                continue;
            }
            *on = IsOn(window, box.nControl) != box.bInverted;
        }
    }

private:
    enum { NUM_BOXES = 9 };

    static bool IsOn(OpaqueWindowPtr* window, int id) { return GetDialogControlValue(window, id) != 0; }
    // The value of the start-up row over the box's field, or null when no such row is there.
    bool* Switch(const Box& box)
    {
        for (int i = 0; i < m_nRows; i++)
            if (m_Rows[i].pField == box.pField && (m_Rows[i].nFlags & OPTION_STARTUP))
                return &m_bOn[i];
        return nullptr;
    }
    const bool* Switch(const Box& box) const { return const_cast<CStartupSwitches*>(this)->Switch(box); }

    Box m_Boxes[NUM_BOXES];
    OptionRow_struct m_Rows[NUM_OPTION_ROWS];
    bool m_bOn[NUM_OPTION_ROWS];
    int m_nRows;
};

CStartupSwitches& Switches()
{
    static CStartupSwitches switches;
    return switches;
}

} // namespace

void ReadStartupOptions()
{
    Switches().Read();
}

void WriteStartupOptions()
{
    Switches().Write();
}

int StartupDialog(OpaqueWindowPtr* window, int msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_INITDIALOG) {
        Switches().ShowIn(window);
        return 1;
    }
    if (msg != WM_COMMAND)
        return 0;
    switch ((int)(wParam & 0xFFFF)) {
    case IDOK:
        Switches().TakeFrom(window);
        WriteStartupOptions();
        EndDialog(window, 1);
        return 1;
    case IDCANCEL:
        EndDialog(window, 2);
        return 1;
    case STARTUP_OPENFOLDER: {
        // The game's own user folder, which holds the log and the saved games.
        std::string folder = host::UserDir();
        if (!folder.empty())
            Utils_BrowseWeb(folder.c_str());
        return 0;
    }
    default:
        return 0;
    }
}

int DoStartupDialog()
{
    ReadStartupOptions();
    int result = DialogBox(g_hInst, "STARTUP_OPTIONS", nullptr, StartupDialog);
    return result == 1 || result == 2 ? result : -1;
}
