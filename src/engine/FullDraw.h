// What switching between a window and the full screen needs to keep: the game window and the size
// of its content while windowed. Going full screen the content covers the main screen from its top
// left corner; coming back the window takes its saved content size again, centred on the screen.
#pragma once
#include "platform/win/Rect.h"

namespace host {
class CHostWindow;
}

class CFullDraw {
public:
    CFullDraw() { Clear(); }
    ~CFullDraw() { Term(); }
    CFullDraw(const CFullDraw&) = delete;
    CFullDraw& operator=(const CFullDraw&) = delete;

    void Clear()
    {
        m_bValid = 0;
        m_pWindow = nullptr;
        m_rcContent = tagRECT { 0, 0, 0, 0 };
    }
    // Width and height are not used: the window as it is gives the content size.
    int Init(host::CHostWindow* window, int width, int height);
    void Term()
    {
        if (m_bValid)
            Clear();
    }
    int IsValid() const { return m_bValid; }
    // Saves the window's content size (not its place on the screen).
    void UpdateWindowPosition();
    // The window's side of a mode switch; 0 (and nothing done) when not valid.
    int SetFullScreen();
    int SetWindowed();
    int SetFullScreenWindowAttribs();
    int SetWindowedWindowAttribs();
    // The saved content rectangle, at the origin.
    const tagRECT& GetContentRect() const { return m_rcContent; }

private:
    int m_bValid;
    host::CHostWindow* m_pWindow;
    tagRECT m_rcContent;
};
