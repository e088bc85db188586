// The list of player profiles; see UserMgr.h.
#include "game/kit/UserMgr.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "game/kit/UtilsPrefs.h"
#include "core/host/HostSystem.h"
#include "platform/win/Profile.h"
#include "platform/win/WinUtils.h"

// Keeps the profiles packed at the front of a fixed array: slots below m_nNumUsers are in use, and
// lookups search only those. Load fills the array and picks the current profile by GUID, and
// UpdateDefaultUser then supplies one if none was found. g_User is a separate copy, so changes to
// it do not reach the array here, nor do later changes to a slot reach g_User.
CUserMgr g_UserMgr;

namespace {

// When set, it replaces AccountName as the source of the name in GetSystemUserName.
CUserMgr::SystemNameFn s_pfnSystemName = nullptr;

bool AccountName(char* buffer, int size)
{
    std::string name;
    if (!host::SystemUserName(&name))
        return false;
    qor_strncpy(buffer, name.c_str(), (unsigned long)size);
    return true;
}

} // namespace

void CUserMgr::SetSystemNameTap(SystemNameFn fn)
{
    s_pfnSystemName = fn;
}

bool CUserMgr::Init()
{
    for (CUser& user : m_aryUsers)
        user.Clear();
    m_nNumUsers = 0;
    return true;
}

int CUserMgr::Load(const char* store)
{
    int count = GetPrivateProfileInt("Misc", "NumUsers", 0, store);
    // The count comes from an editable store and must not run past the array; a negative one
    // simply loads nothing.
    if (count > MAX_USERS)
        count = MAX_USERS;
    m_nNumUsers = 0;
    char section[16];
    for (int i = 0; i < count; i++) {
        snprintf(section, sizeof(section), "User%i", i);
        m_aryUsers[i].Load(section, store);
        m_nNumUsers++;
    }
    // Cleared first, so that a stored GUID matching no profile leaves g_User invalid, which
    // UpdateDefaultUser looks for.
    g_User.Clear();
    char guid[CUser::GUID_SIZE];
    GetPrivateProfileString("Misc", "DefaultUserGuid", "None", guid, sizeof(guid), store);
    if (CUser* user = GetUserFromGuid(guid))
        g_User.Copy(*user);
    return m_nNumUsers;
}

int CUserMgr::Save(const char* store, const char* defaultGuid)
{
    if (!store)
        return 0;
    CProfileWriteGroup group; // every profile, one rewrite
    WritePrivateProfileInt("Misc", "NumUsers", m_nNumUsers, store);
    WritePrivateProfileString("Misc", "DefaultUserGuid", defaultGuid ? defaultGuid : "None", store);
    char section[16];
    // Going through all the slots, not just the used ones, overwrites the keys a deleted profile
    // left in the store.
    for (int i = 0; i < MAX_USERS; i++) {
        snprintf(section, sizeof(section), "User%i", i);
        m_aryUsers[i].Save(section, store);
    }
    return m_nNumUsers;
}

// Duplicate names are not refused here; ExistUserName can be asked beforehand.
bool CUserMgr::AddUser(const char* name, bool makeCurrent)
{
    if (!name || !*name || IsFull())
        return false;
    CUser& user = m_aryUsers[m_nNumUsers];
    if (!user.Init(name))
        return false;
    if (makeCurrent)
        g_User.Copy(user);
    // Counted only after Init succeeded, so a failed attempt leaves the slot outside the list.
    m_nNumUsers++;
    return true;
}

bool CUserMgr::DeleteUser(const char* guid)
{
    if (!guid || m_nNumUsers == 0)
        return false;
    for (int i = 0; i < m_nNumUsers; i++) {
        if (strcmp(m_aryUsers[i].GetGuid(), guid) != 0)
            continue;
        // Closes the gap: deleting slot 1 of 4 copies 2 to 1 and 3 to 2, and slot 3 is then
        // cleared. Pointers from the lookups stay tied to a slot, so after this they may show
        // another profile. g_User is not touched.
        for (int j = i; j + 1 < m_nNumUsers; j++)
            m_aryUsers[j].Copy(m_aryUsers[j + 1]);
        m_nNumUsers--;
        m_aryUsers[m_nNumUsers].Clear();
        return true;
    }
    return false;
}

CUser* CUserMgr::GetUserAt(int index)
{
    return index >= 0 && index < m_nNumUsers ? &m_aryUsers[index] : nullptr;
}

CUser* CUserMgr::GetUserFromName(const char* name)
{
    if (!name)
        return nullptr;
    for (int i = 0; i < m_nNumUsers; i++)
        if (strcasecmp(m_aryUsers[i].GetName(), name) == 0)
            return &m_aryUsers[i];
    return nullptr;
}

CUser* CUserMgr::GetUserFromGuid(const char* guid)
{
    if (!guid)
        return nullptr;
    for (int i = 0; i < m_nNumUsers; i++)
        if (strcmp(m_aryUsers[i].GetGuid(), guid) == 0)
            return &m_aryUsers[i];
    return nullptr;
}

bool CUserMgr::GetSystemUserName(char* buffer, int size)
{
    char name[256] = "";
    bool ok = s_pfnSystemName ? s_pfnSystemName(name, sizeof(name)) : AccountName(name, sizeof(name));
    if (!ok || !name[0])
        return false;
    // A name cut inside a UTF-8 sequence would no longer decode, so the cut backs up to a lead byte.
    size_t n = strlen(name);
    size_t limit
        = (size_t)(size - 1) < (size_t)SYSTEM_NAME_MAX ? (size_t)(size - 1) : (size_t)SYSTEM_NAME_MAX;
    // With a 26-byte buffer the limit is 24. If a two-byte character occupies bytes 23 and 24,
    // name[24] is a continuation byte, so n backs up to 23 and the whole character is dropped.
    if (n > limit) {
        n = limit;
        while (n > 0 && ((unsigned char)name[n] & 0xC0) == 0x80)
            n--;
    }
    memcpy(buffer, name, n);
    buffer[n] = 0;
    return n > 0;
}

void CUserMgr::GetGuestName(char* buffer, int size)
{
    QorInfoLoadString("QIS_USER_GUEST", buffer, size, "Guest");
}

void CUserMgr::UpdateDefaultUser()
{
    char name[CUser::NAME_SIZE];
    if (m_nNumUsers == 0) {
        bool guest = !GetSystemUserName(name, sizeof(name));
        if (guest)
            GetGuestName(name, sizeof(name));
        if (AddUser(name, true)) {
            if (guest)
                m_aryUsers[0].SetScoreName("");
            // AddUser copied the profile before its score name was emptied, so g_User is copied
            // again to pick that change up.
            g_User.Copy(m_aryUsers[0]);
        }
    }
    if (g_User.IsValid())
        return;
    if (m_nNumUsers > 0) {
        m_aryUsers[0].SetScoreName("");
        g_User.Copy(m_aryUsers[0]);
        return;
    }
    if (GetSystemUserName(name, sizeof(name))) {
        AddUser(name, true);
        return;
    }
    GetGuestName(name, sizeof(name));
    if (AddUser(name, true))
        g_User.SetScoreName("");
}
