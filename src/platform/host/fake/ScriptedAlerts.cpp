// The test double of the alert box; see ScriptedAlerts.h.
#include "platform/host/fake/ScriptedAlerts.h"

namespace host {

ScriptedAlerts::ScriptedAlerts()
{
    AlertHost::SetResponderTap(&ScriptedAlerts::Respond, this);
}

ScriptedAlerts::~ScriptedAlerts()
{
    AlertHost::SetResponderTap(nullptr, nullptr);
}

int ScriptedAlerts::Respond(void* ctx, const AlertRequest& req)
{
    ScriptedAlerts* self = static_cast<ScriptedAlerts*>(ctx);
    // Recorded before an answer is looked for, so alerts that find the queue empty appear in Asked
    // too. Answers are used up one per alert, and unused ones stay in Pending.
    self->m_asked.push_back(req);
    if (self->m_answers.empty())
        return AlertHost::CancelAnswer(req.m_nButtons);
    int nAnswer = self->m_answers.front();
    self->m_answers.pop_front();
    return nAnswer;
}

} // namespace host
