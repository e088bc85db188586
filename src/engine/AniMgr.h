// The owner of the named animations (ANI command lists) that sprites run, loaded from archive
// folders under names built like sound names ("GAME_SIGN_WAVE") and removed by prefix when the
// screen that loaded them ends.
#pragma once
#include "engine/KezObj.h"
#include "platform/win/Map.h"
#include "platform/win/String.h"

class CAni;
class CRezDir;
class CRezItm;

class CAniMgr : public CKezObj {
public:
    CAniMgr(CKez* kez, DWORD id, DWORD flags);
    ~CAniMgr() override;

    int Init() override { return 1; }
    void Term() override { RemoveAllAnis(); }

    // Every ANI item below dir, sub-folders first; an entry of the same name is replaced. The
    // number of animations added.
    int AddAnis(CRezDir* dir, const char* prefix, const char* separator);
    CAni* AddAni(const char* name, CRezItm* item);
    CAni* AddAni(const char* name, const char* path);
    CAni* AddAni(CRezItm* item);
    // Registers a ready animation, replacing (and deleting) an entry of that name.
    int AddAni(CAni* ani, const char* name);

    CAni* GetAni(const char* name) const;
    int RemoveAnis(const char* prefix, const char* separator);
    void RemoveAni(CAni* ani);
    void RemoveAllAnis();
    bool ExistPrefix(const char* prefix) const;
    CString GetAniName(CAni* ani) const;
    int GetNumAnis() const { return m_mapAnis.GetCount(); }

protected:
    template <typename InitFn> CAni* MakeAni(const char* name, InitFn init);

    CMapStringToPtr m_mapAnis;
};
