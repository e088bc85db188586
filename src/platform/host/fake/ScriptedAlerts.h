// The test double of the alert box: a queue of answers and a record of every alert asked.
#pragma once
#include <deque>
#include <vector>

#include "platform/host/AlertHost.h"

namespace host {

// A responder a test drives: answers alerts in order from a queue and records each one asked. With
// the queue empty it answers as the cancel button would. Installs itself on construction and puts
// the screen back when destroyed.
class ScriptedAlerts {
public:
    ScriptedAlerts();
    ~ScriptedAlerts();
    ScriptedAlerts(const ScriptedAlerts&) = delete;
    ScriptedAlerts& operator=(const ScriptedAlerts&) = delete;

    void Push(int nAnswer) { m_answers.push_back(nAnswer); }
    const std::vector<AlertRequest>& Asked() const { return m_asked; }
    size_t Pending() const { return m_answers.size(); }

private:
    static int Respond(void* ctx, const AlertRequest& req);

    std::deque<int> m_answers;
    std::vector<AlertRequest> m_asked;
};

} // namespace host
