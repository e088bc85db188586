// The screen state machine: which state hears what, in which order and with which ids, when screens
// are set, dialogs pushed and popped, and when a switch is refused or a new state fails to start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/framework/QorGameStateMgr.h"

namespace {

std::vector<std::string> g_log;
int g_nLive = 0; // states alive: every one made must be deleted exactly once

void Note(UINT id, const char* what, long arg)
{
    g_log.push_back(std::to_string((int)id) + "." + what + "(" + std::to_string(arg) + ")");
}

const UINT kNoClass = 99; // the factory has no state for it
const UINT kFailsInit = 77; // a state whose Init fails

class CRecState : public CQorGameState {
public:
    explicit CRecState(UINT made)
        : m_nMade(made)
    {
        g_nLive++;
    }
    ~CRecState() override
    {
        g_nLive--;
        g_log.push_back(std::to_string(m_nMade) + ".delete");
    }
    bool Init(UINT id, int param, void* data, UINT flags) override
    {
        g_log.push_back(std::to_string(id) + ".Init(" + std::to_string(param) + "," + (data ? "data" : "null")
            + "," + std::to_string(flags) + ")");
        CQorGameState::Init(id, param, data, flags);
        return id != kFailsInit;
    }
    void Term() override
    {
        Note(m_nMade, "Term", 0);
        CQorGameState::Term();
    }
    bool OnEnter(UINT from) override
    {
        Note(m_nID, "OnEnter", (int)from);
        return true;
    }
    bool OnExit(UINT to) override
    {
        Note(m_nID, "OnExit", (int)to);
        return true;
    }
    bool OnPush(UINT id) override
    {
        Note(m_nID, "OnPush", (int)id);
        return true;
    }
    bool OnPop(UINT id) override
    {
        Note(m_nID, "OnPop", (int)id);
        return true;
    }

    UINT m_nMade;
};

std::vector<std::pair<UINT, int>> g_factoryCalls;

CQorGameState* Factory(UINT id, int param, void* data, UINT flags)
{
    g_factoryCalls.push_back({ id, param + (data ? 1000 : 0) + (int)flags });
    return id == kNoClass ? nullptr : new CRecState(id);
}

class StateMgr : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        g_factoryCalls.clear();
        g_nLive = 0;
        ASSERT_TRUE(m_mgr.Init(Factory));
    }
    void TearDown() override
    {
        m_mgr.Term();
        EXPECT_EQ(g_nLive, 0) << "a state was leaked or deleted twice";
    }
    std::string Take()
    {
        std::string s;
        for (const std::string& l : g_log)
            s += (s.empty() ? "" : " ") + l;
        g_log.clear();
        return s;
    }
    CQorGameStateMgr m_mgr;
};

int g_data;

} // namespace

TEST_F(StateMgr, SetPushPopCallOrderAndArguments)
{
    struct Step {
        char op; // S set, P push, O pop
        UINT id;
        bool ok;
        const char* calls;
        UINT cur; // GetCurStateID afterwards
        int saved; // id of the saved state, -1 for none
        int prev; // GetPrevStateID afterwards
    };
    const Step steps[] = {
        // From no state: the new screen hears it came from nowhere.
        { 'S', 3, true, "3.Init(5,data,2) 3.OnEnter(-1)", 3, -1, -1 },
        // A switch: the old screen leaves towards the new one, is torn down, then the new one starts.
        { 'S', 27, true, "3.OnExit(27) 3.Term(0) 3.delete 27.Init(5,data,2) 27.OnEnter(3)", 27, -1, 3 },
        // A dialog over it: the screen is told and kept; the dialog enters from -1.
        { 'P', 5, true, "27.OnPush(5) 5.Init(5,data,2) 5.OnEnter(-1)", 5, 27, 3 },
        // Only one dialog at a time, and nothing is made for the refused one.
        { 'P', 6, false, "", 5, 27, 3 },
        // Popping: the dialog leaves towards the screen, which hears of the pop before it re-enters.
        { 'O', 0, true, "5.OnExit(27) 5.Term(0) 5.delete 27.OnPop(5) 27.OnEnter(5)", 27, -1, 3 },
        { 'O', 0, false, "", 27, -1, 3 },
        // A switch while a dialog is open replaces the dialog; the covered screen stays saved.
        { 'P', 25, true, "27.OnPush(25) 25.Init(5,data,2) 25.OnEnter(-1)", 25, 27, 3 },
        { 'S', 9, true, "25.OnExit(9) 25.Term(0) 25.delete 9.Init(5,data,2) 9.OnEnter(25)", 9, 27, 25 },
        { 'O', 0, true, "9.OnExit(27) 9.Term(0) 9.delete 27.OnPop(9) 27.OnEnter(9)", 27, -1, 25 },
        // Refusals change nothing.
        { 'S', CQorGameStateMgr::kNoState, false, "", 27, -1, 25 },
        { 'P', CQorGameStateMgr::kNoState, false, "", 27, -1, 25 },
        { 'S', kNoClass, false, "", 27, -1, 25 },
        { 'P', kNoClass, false, "", 27, -1, 25 },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(1, s.op) + " " + std::to_string((int)s.id));
        bool ok = s.op == 'S' ? m_mgr.SetState(s.id, 5, &g_data, 2)
            : s.op == 'P'     ? m_mgr.PushState(s.id, 5, &g_data, 2)
                              : m_mgr.PopState();
        EXPECT_EQ(ok, s.ok);
        EXPECT_EQ(Take(), s.calls);
        EXPECT_EQ(m_mgr.GetCurStateID(), s.cur);
        EXPECT_EQ(m_mgr.GetSaveState() ? (int)m_mgr.GetSaveState()->GetID() : -1, s.saved);
        EXPECT_EQ(m_mgr.ExistSaveState(), s.saved != -1);
        EXPECT_EQ(m_mgr.GetPrevStateID(), s.prev);
    }
    // The factory is asked with the id alone; the values reach the state through Init.
    for (auto& call : g_factoryCalls)
        EXPECT_EQ(call.second, 0);
    EXPECT_NE(m_mgr.GetCurState(), m_mgr.GetSaveState());
}

TEST_F(StateMgr, NoStateAndNoFactory)
{
    EXPECT_EQ(m_mgr.GetCurStateID(), 0u);
    EXPECT_EQ(m_mgr.GetCurState(), nullptr);
    EXPECT_EQ(m_mgr.GetPrevStateID(), -1);
    // A push with nothing current makes the dialog current but saves nothing: it cannot be popped.
    EXPECT_TRUE(m_mgr.PushState(5, 0, nullptr, 0));
    EXPECT_EQ(Take(), "5.Init(0,null,0) 5.OnEnter(-1)");
    EXPECT_FALSE(m_mgr.ExistSaveState());
    EXPECT_FALSE(m_mgr.PopState());

    CQorGameStateMgr bare;
    ASSERT_TRUE(bare.Init(nullptr));
    EXPECT_EQ(bare.CreateGameState(3), nullptr);
    EXPECT_FALSE(bare.SetState(3, 0, nullptr, 0));
    EXPECT_FALSE(bare.PushState(3, 0, nullptr, 0));
}

TEST_F(StateMgr, AStateThatFailsToStartIsDeletedOnce)
{
    ASSERT_TRUE(m_mgr.SetState(3, 0, nullptr, 0));
    Take();

    // A dialog that cannot start: it is deleted, the screen under it stays current and is not also
    // held as the saved state, and it is not told of a pop for a dialog that never ran.
    EXPECT_FALSE(m_mgr.PushState(kFailsInit, 0, nullptr, 0));
    EXPECT_EQ(Take(), "3.OnPush(77) 77.Init(0,null,0) 77.Term(0) 77.delete");
    EXPECT_EQ(m_mgr.GetCurStateID(), 3u);
    EXPECT_FALSE(m_mgr.ExistSaveState());
    EXPECT_FALSE(m_mgr.PopState());
    // The screen can open a dialog again.
    EXPECT_TRUE(m_mgr.PushState(5, 0, nullptr, 0));
    EXPECT_TRUE(m_mgr.PopState());
    Take();

    // A screen that cannot start after the old one left: no state is current.
    EXPECT_FALSE(m_mgr.SetState(kFailsInit, 0, nullptr, 0));
    EXPECT_EQ(Take(), "3.OnExit(77) 3.Term(0) 3.delete 77.Init(0,null,0) 77.Term(0) 77.delete");
    EXPECT_EQ(m_mgr.GetCurState(), nullptr);
    EXPECT_EQ(m_mgr.GetPrevStateID(), 3);
}

TEST_F(StateMgr, TermDestroysCurrentThenSaved)
{
    ASSERT_TRUE(m_mgr.SetState(3, 0, nullptr, 0));
    ASSERT_TRUE(m_mgr.PushState(5, 0, nullptr, 0));
    Take();
    m_mgr.Term();
    EXPECT_EQ(Take(), "5.Term(0) 5.delete 3.Term(0) 3.delete");
    EXPECT_EQ(m_mgr.GetCurState(), nullptr);
    EXPECT_FALSE(m_mgr.ExistSaveState());
}

namespace {

// A dialog that closes itself from its own command handler, as a message box does.
class CSelfPopping : public CQorGameState {
public:
    bool OnCommand(WORD, DWORD, LPARAM) override
    {
        CQorGameStateMgr* mgr = m_pMgr; // read before the call destroys this state
        return mgr->PopState();
    }
    CQorGameStateMgr* m_pMgr = nullptr;
};

class CSelfPopMgr : public CQorGameStateMgr {
public:
    CQorGameState* CreateGameState(UINT id) override
    {
        if (id != 5)
            return new CQorGameState;
        CSelfPopping* s = new CSelfPopping;
        s->m_pMgr = this;
        return s;
    }
};

} // namespace

TEST(StateMgrReentry, ADialogPopsItselfFromItsHandler)
{
    CSelfPopMgr mgr;
    ASSERT_TRUE(mgr.Init(nullptr));
    ASSERT_TRUE(mgr.SetState(3, 0, nullptr, 0));
    ASSERT_TRUE(mgr.PushState(5, 0, nullptr, 0));
    EXPECT_TRUE(mgr.GetCurState()->OnCommand(0, 1, 0));
    EXPECT_EQ(mgr.GetCurStateID(), 3u);
    EXPECT_FALSE(mgr.ExistSaveState());
}

namespace {

// A state whose Init waits on the event loop, where the program is quit and the manager ended.
class CEndsTheMgrInInit : public CQorGameState {
public:
    explicit CEndsTheMgrInInit(CQorGameStateMgr* mgr)
        : m_pMgr(mgr)
    {
        s_nLive++;
    }
    ~CEndsTheMgrInInit() override { s_nLive--; }
    bool Init(UINT id, int param, void* data, UINT flags) override
    {
        CQorGameState::Init(id, param, data, flags);
        m_pMgr->Term();
        return true;
    }
    CQorGameStateMgr* m_pMgr;
    static int s_nLive;
};
int CEndsTheMgrInInit::s_nLive = 0;

class CEndingMgr : public CQorGameStateMgr {
public:
    CQorGameState* CreateGameState(UINT id) override
    {
        if (id == 9)
            return new CEndsTheMgrInInit(this);
        return new CQorGameState;
    }
};

} // namespace

TEST(StateMgrReentry, AStateWhoseInitOutlivesTheManagersEndIsNotInstalled)
{
    // Set as a screen and pushed as a dialog: either way nothing is left for the exit to end again.
    for (bool push : { false, true }) {
        CEndingMgr mgr;
        ASSERT_TRUE(mgr.Init(nullptr));
        ASSERT_TRUE(mgr.SetState(3, 0, nullptr, 0));
        EXPECT_FALSE(push ? mgr.PushState(9, 0, nullptr, 0) : mgr.SetState(9, 0, nullptr, 0)) << push;
        EXPECT_EQ(mgr.GetCurState(), nullptr) << push;
        EXPECT_FALSE(mgr.ExistSaveState()) << push;
        EXPECT_EQ(CEndsTheMgrInInit::s_nLive, 0) << push;
    }
}
