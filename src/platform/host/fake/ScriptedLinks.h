// The test double of the link opener: a record of every address the game opens.
#pragma once
#include <string>
#include <vector>

#include "platform/host/LinkOpener.h"

namespace host {

// An opener a test drives: records every address and answers with m_bResult. Installs itself on
// construction and puts xdg-open back when destroyed.
class ScriptedLinks {
public:
    ScriptedLinks();
    ~ScriptedLinks();
    ScriptedLinks(const ScriptedLinks&) = delete;
    ScriptedLinks& operator=(const ScriptedLinks&) = delete;

    const std::vector<std::string>& Opened() const { return m_opened; }
    bool m_bResult;

private:
    static bool Record(void* ctx, const char* address);
    std::vector<std::string> m_opened;
};

} // namespace host
