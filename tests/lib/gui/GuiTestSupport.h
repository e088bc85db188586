// Shared by the GUI tests: the commands controls post, read back from the main event loop, and a
// recording control that logs every call the manager makes on it.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/gui/QorGuiCtrl.h"
#include "platform/host/EventHost.h"
#include "platform/host/HostEvent.h"

namespace guitest {

// A window handle the controls post to; nothing looks inside it.
inline HWND TestWnd()
{
    static char s_window;
    return reinterpret_cast<HWND>(&s_window);
}

// Takes the main loop's records while installed, so a test can read which commands were posted.
class CPostedCommands : public host::CEventHandler {
public:
    CPostedCommands()
    {
        host::MainEventHost().Clear();
        host::MainEventHost().Init(this, nullptr);
    }
    ~CPostedCommands() override
    {
        host::MainEventHost().Term();
        host::MainEventHost().Clear();
    }
    bool OnHostEvent(const host::HostEvent& ev) override
    {
        if (ev.nKind == host::kEventCommand)
            m_commands.push_back((int)ev.dwCommand);
        return true;
    }
    void OnHostTimer() override { }
    // Every command posted since the last call, in posting order.
    std::vector<int> Take()
    {
        host::MainEventHost().RunOnce(0);
        std::vector<int> out;
        out.swap(m_commands);
        return out;
    }
    // The mouse button as the event loop knows it, for the manager's idle-focus rule.
    void SetButton(bool down)
    {
        host::MainEventHost().PostInput(
            host::MakeMouse(down ? host::kEventMouseDown : host::kEventMouseUp, host::kButtonLeft, 0, 0, 0));
        host::MainEventHost().RunOnce(0);
    }

private:
    std::vector<int> m_commands;
};

// Logs each call as "name" or "name x,y" into a shared list.
class CRecCtrl : public CQorGuiCtrl {
public:
    CRecCtrl(std::vector<std::string>* log, int id, tagRECT rect, int flags = 0)
        : m_pLog(log)
    {
        Init(id, rect, 0, flags);
    }
    ~CRecCtrl() override
    {
        if (m_pDeleted)
            (*m_pDeleted)++;
    }
    bool OnLButtonDown(unsigned short, int x, int y) override { return Add("LDown", x, y); }
    bool OnRButtonDown(unsigned short, int x, int y) override { return Add("RDown", x, y); }
    bool OnLButtonUp(unsigned short, int x, int y) override { return Add("LUp", x, y); }
    bool OnRButtonUp(unsigned short, int x, int y) override { return Add("RUp", x, y); }
    bool OnLButtonDblClick(unsigned short, int x, int y) override { return Add("LDbl", x, y); }
    bool OnMouseMove(unsigned short keys, int x, int y) override
    {
        Add("Move", x, y);
        return CQorGuiCtrl::OnMouseMove(keys, x, y);
    }
    void ChangeFocus(bool gained) override
    {
        m_pLog->push_back(std::string(gained ? "Gain " : "Lose ") + std::to_string(GetID()));
        CQorGuiCtrl::ChangeFocus(gained);
    }
    bool Draw() override
    {
        m_pLog->push_back("Draw " + std::to_string(GetID()));
        return true;
    }
    int* m_pDeleted = nullptr;

private:
    bool Add(const char* name, int x, int y)
    {
        m_pLog->push_back(std::string(name) + " " + std::to_string(GetID()) + " " + std::to_string(x) + ","
            + std::to_string(y));
        return true;
    }
    std::vector<std::string>* m_pLog;
};

} // namespace guitest
