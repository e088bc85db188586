// The registry of logic functions by name. The game registers its logic functions at start-up and
// then creates every moving thing by naming its logic; the manager owns the templates.
#pragma once
#include "engine/Logic.h"
#include "platform/win/Map.h"
#include "platform/win/String.h"

class CLogicMgr : public CKezObj {
public:
    CLogicMgr(CKez* kez, DWORD id, DWORD flags);
    ~CLogicMgr() override;

    int Init() override { return 1; }
    void Term() override;
    int GetType() override { return KEZTYPE_LOGICMGR; }
    // Registers func under name (a second registration under a name replaces the first); null for a
    // null function or name.
    virtual CLogic* AddLogic(KEZLOGICFUNC func, const char* name, DWORD flags);

    CLogic* GetLogic(const char* name) const;
    // The first name, in the map's order, registered with logic's function; empty when none is.
    CString GetLogicName(const CLogic* logic) const;
    int GetNumLogics() const { return m_mapLogics.GetCount(); }

private:
    CMapStringToOb m_mapLogics;
};
