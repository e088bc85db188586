// The named slots of a logic record and the steps logic bodies share; see LogicSlots.h.
#include "game/kit/LogicSlots.h"

#include "engine/Dynamic.h"
#include "game/kit/ShellGlobals.h"
#include "core/kit/UtilsNumbers.h"
#include "platform/win/Messages.h"

namespace {

// Returns a reference into the record, so a time stored through it lands in m_nUser itself.
DWORD& TimeWord(CLogic* logic, int index)
{
    // A word of the record read as unsigned: the unsigned counterpart of the stored type.
    return reinterpret_cast<DWORD&>(logic->m_nUser[index]);
}

} // namespace

// Binds every name to a word of the record and copies nothing, so a write through a slot changes
// the logic at once. The logic must not be null and must outlive the view.
LogicSlots::LogicSlots(CLogic* logic)
    : m_nUser1(logic->m_nUser[0])
    , m_nUser2(logic->m_nUser[1])
    , m_nUser3(logic->m_nUser[2])
    , m_nUser4(logic->m_nUser[3])
    , m_nUser5(logic->m_nUser[4])
    , m_nUser6(logic->m_nUser[5])
    , m_nUser7(logic->m_nUser[6])
    , m_nUser8(logic->m_nUser[7])
    , m_nUser9(logic->m_nUser[8])
    , m_nUser10(logic->m_nUser[9])
    , m_nUser11(logic->m_nUser[10])
    , m_nParam1(logic->m_nUser[11])
    , m_nParam2(logic->m_nUser[12])
    , m_nParam3(logic->m_nUser[13])
    , m_nParam4(logic->m_nUser[14])
    , m_nParam5(logic->m_nUser[15])
    , m_nParam6(logic->m_nUser[16])
    , m_nParam7(logic->m_nUser[17])
    , m_nParam8(logic->m_nUser[18])
    , m_nValue1(logic->m_nUser[19])
    , m_nValue2(logic->m_nUser[20])
    , m_nValue3(logic->m_nUser[21])
    , m_nValue4(logic->m_nUser[22])
    , m_nValue5(logic->m_nUser[23])
    , m_dwTime1(TimeWord(logic, 24))
    , m_dwTime2(TimeWord(logic, 25))
    , m_dwTime3(TimeWord(logic, 26))
    , m_dwTime4(TimeWord(logic, 27))
    , m_pUserData(logic->m_pUser[0])
    , m_pPath(logic->m_pUser[1])
{
}

void Logic_PostEndCommand(CLogic* logic)
{
    if (!logic)
        return;
    LogicSlots slots(logic);
    // An id of 0 or below means the object carries no command. PostMessage only queues the
    // message, so its handler runs after this call has returned.
    if (slots.m_nParam1 > 0)
        PostMessage(g_hWnd, WM_COMMAND, (WPARAM)slots.m_nParam1, (LPARAM)slots.m_nParam2);
}

void Logic_RemoveAndPost(CDynamic* object)
{
    object->Remove();
    // An object without a logic is accepted here, because a null logic posts nothing.
    Logic_PostEndCommand(object->GetLogic());
}

// Maps now from the span start..end onto from..to. Widening to 64 bits keeps large tick counts
// positive, and the cast keeps only the low 8 bits, so from and to belong within 0 to 255.
BYTE Logic_FadeLevel(DWORD start, DWORD end, int from, int to, DWORD now)
{
    return (BYTE)Utils_ScaleToRange((int64_t)start, (int64_t)end, (int64_t)from, (int64_t)to, (int64_t)now);
}
