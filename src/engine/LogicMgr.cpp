// The logic registry.
#include "engine/LogicMgr.h"

// Maps each name to one CLogic template that the manager owns. AddLogic builds a template and puts
// it in place of any earlier one of that name, GetLogic looks it up by name, and GetLogicName
// searches the other way.
CLogicMgr::CLogicMgr(CKez* kez, DWORD id, DWORD flags)
    : CKezObj(kez, id, flags)
    , m_mapLogics(10)
{
}

CLogicMgr::~CLogicMgr()
{
    Term();
}

void CLogicMgr::Term()
{
    POSITION pos = m_mapLogics.GetStartPosition();
    while (pos) {
        CString name;
        CObject* value = nullptr;
        m_mapLogics.GetNextAssoc(pos, name, value);
        // The map holds plain pointers and RemoveAll drops only its entries, so the templates are
        // deleted first.
        delete static_cast<CLogic*>(value);
    }
    m_mapLogics.RemoveAll();
    CKezObj::Term();
}

CLogic* CLogicMgr::AddLogic(KEZLOGICFUNC func, const char* name, DWORD flags)
{
    if (!name)
        return nullptr;
    CLogic* logic = new CLogic(m_pKez, (DWORD)GetNumLogics(), 0);
    if (!logic->Init(func, flags)) {
        delete logic;
        return nullptr;
    }
    // Objects hold their own copy of the function, so the template a new registration replaces can
    // go at once.
    CObject* old = nullptr;
    if (m_mapLogics.Lookup(name, old))
        delete static_cast<CLogic*>(old);
    m_mapLogics.SetAt(name, logic);
    return logic;
}

CLogic* CLogicMgr::GetLogic(const char* name) const
{
    CObject* value = nullptr;
    if (!name || !m_mapLogics.Lookup(name, value))
        return nullptr;
    return static_cast<CLogic*>(value);
}

CString CLogicMgr::GetLogicName(const CLogic* logic) const
{
    if (!logic)
        return CString();
    POSITION pos = m_mapLogics.GetStartPosition();
    while (pos) {
        CString name;
        CObject* value = nullptr;
        m_mapLogics.GetNextAssoc(pos, name, value);
        // Compares functions rather than records, so an object's own logic record still finds the
        // name of its template.
        if (static_cast<CLogic*>(value)->GetFunction() == logic->GetFunction())
            return name;
    }
    return CString();
}
