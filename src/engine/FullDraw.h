// What switching between a window and the full screen needs to keep: the game window and the size
// of its content while windowed. This is its least form, enough for the engine to start and stop;
// the window switching completes it.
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
    int Init(host::CHostWindow* window, int width, int height);
    void Term()
    {
        if (m_bValid)
            Clear();
    }
    int IsValid() const { return m_bValid; }
    // Saves the window's content size (not its place on the screen).
    void UpdateWindowPosition();
    // The window's side of a mode switch; 0 when not valid.
    int SetFullScreen() { return m_bValid; }
    int SetWindowed() { return m_bValid; }

private:
    int m_bValid;
    host::CHostWindow* m_pWindow;
    tagRECT m_rcContent;
};
