// The working boxes: modal dialogs that run one server exchange while the screen underneath waits,
// with an animation and a Cancel button. A box starts its exchange when it opens, polls it every
// frame and closes itself when it ends, fails, times out or is cancelled; it never shows the
// outcome. Each box leaves its result in static members, which the screen underneath reads in its
// OnPop and reports.
#pragma once
#include <cstdint>

#include "game/online/QorHTTPPost.h"
#include "game/online/PartyComm.h"
#include "game/online/QorIDServerComm.h"
#include "game/online/QorServerPost.h"
#include "game/online/Service.h"
#include "game/online/TellFriendComm.h"
#include "core/web/WebWire.h"
#include "game/shell/MessageBoxState.h"

// The path of the party and identity service; its host is g_sPartyServerHost, the setting
// [servers] multigame.
#define MULTIGAME_SERVER_PATH WIRE_RELATIVE(WIRE_PATH_MULTIGAME)

class CWorkingNetCommBaseState : public CMessageBoxState {
public:
    enum { SUBSTATE_STARTING = 0, SUBSTATE_WORKING = 1, SUBSTATE_EXITING = 2, SUBSTATE_ERROR = 3 };
    static const int m_nWorkingAnimationStartFrame = 1;
    static const int m_nWorkingAnimationNumFrames = 5;
    static const int m_nWorkingAnimationPeriodMS = 150;

    CWorkingNetCommBaseState();
    ~CWorkingNetCommBaseState() override;

    bool Init(UINT id, int param, void* data, UINT flags) override;
    void Term() override;
    bool OnUpdate() override;
    bool OnCommand(WORD notify, DWORD id, LPARAM param) override;
    bool OnKeyDown(int ch, LONG key) override;
    bool OnRePaint(bool fromDialog) override;
    bool AddGuiControls() override;
    bool BuildBox(bool fromWorkPage) override;

    virtual bool StartComm() = 0;
    virtual void CancelComm() = 0;
    virtual void UpdateComm() = 0;
    virtual void DisplayComError();
    virtual void UpdateWorkingDisplay();
    virtual void DoExit();
    virtual void SetupNewBox(const char* name, int frame);
    virtual void SetSubState(int subState);

    int GetSubState() const { return m_nSubState; }
    int GetAnimationFrame() const { return m_nAnimationFrame; }

protected:
    // True once the box has worked longer than limitMs since it entered the working sub-state.
    bool TimedOut(int64_t limitMs) const;

    int m_nAnimationFrame;
    int64_t m_nLastAnimationStep;
    int64_t m_nSubStateTime;
};

// The identity boxes share one shape: start a request on their own client, poll it, judge the reply.
class CWorkingIDCommState : public CWorkingNetCommBaseState {
public:
    void CancelComm() override;
    void UpdateComm() override;

protected:
    // Starts the request on an initialised client; false when it could not be queued.
    virtual bool Request() = 0;
    // Reads the reply into the box's results once the request ended (completed or not).
    virtual void Finished(bool completed) = 0;
    virtual void SetCanceled(bool canceled) = 0;
    bool StartIDComm();

    CQorIDServerComm m_Comm;
};

// Generates a new player ID; the title screen stores it in the profile.
class CWorkingGenerateQorIDState : public CWorkingIDCommState {
public:
    bool StartComm() override;
    static bool GetCanceled() { return m_bCanceled; }
    static char m_sQorID[64];
    static bool m_bCanceled;

protected:
    bool Request() override;
    void Finished(bool completed) override;
    void SetCanceled(bool canceled) override { m_bCanceled = canceled; }
};

// Ties g_sAddEmail to the profile's player ID.
class CWorkingAddEMailState : public CWorkingIDCommState {
public:
    bool StartComm() override;
    static bool GetError() { return m_bError; }
    static bool GetCanceled() { return m_bCanceled; }
    static bool m_bError, m_bCanceled;

protected:
    bool Request() override;
    void Finished(bool completed) override;
    void SetCanceled(bool canceled) override { m_bCanceled = canceled; }
};

// Asks the service to mail the IDs tied to the address in g_sGetStats.
class CWorkingSendRecoveryEMailState : public CWorkingIDCommState {
public:
    bool StartComm() override;
    static bool GetError() { return m_bError; }
    static bool GetCanceled() { return m_bCanceled; }
    static bool m_bError, m_bCanceled;

protected:
    bool Request() override;
    void Finished(bool completed) override;
    void SetCanceled(bool canceled) override { m_bCanceled = canceled; }
};

// Tell a friend: the exchange is the client's (game/online/TellFriendComm.h); the box starts it
// with the form's values, polls it and leaves the count of mails sent.
class CWorkingTellAFriendState : public CWorkingNetCommBaseState {
public:
    bool StartComm() override;
    void CancelComm() override;
    void UpdateComm() override;
    static bool GetCanceled() { return m_bCanceled; }

    // Filled by the form, each escaped.
    static char m_sFromName[256], m_sFromEMail[256];
    static char m_sToEMail1[256], m_sToEMail2[256], m_sToEMail3[256], m_sToEMail4[256];
    static int m_nNumEMailsSent;
    static bool m_bCanceled;

private:
    CTellFriendComm m_Comm;
};
