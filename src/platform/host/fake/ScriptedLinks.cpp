// The test double of the link opener; see ScriptedLinks.h.
#include "platform/host/fake/ScriptedLinks.h"

namespace host {

ScriptedLinks::ScriptedLinks()
    : m_bResult(true)
{
    LinkOpener::SetOpenerTap(Record, this);
}

ScriptedLinks::~ScriptedLinks()
{
    LinkOpener::SetOpenerTap(nullptr, nullptr);
}

bool ScriptedLinks::Record(void* ctx, const char* address)
{
    ScriptedLinks* self = static_cast<ScriptedLinks*>(ctx);
    self->m_opened.push_back(address);
    return self->m_bResult;
}

} // namespace host
