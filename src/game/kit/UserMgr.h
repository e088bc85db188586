// The list of up to five player profiles, kept in the options store under "User0" to "User4" with the
// count and the current profile's GUID in [Misc]. Loaded once at start-up and saved once at shut-down;
// UpdateDefaultUser makes sure a current profile exists before anything needs one.
#pragma once
#include "game/kit/User.h"

class CUserMgr {
public:
    enum { MAX_USERS = 5, SYSTEM_NAME_MAX = 24 };

    CUserMgr() { Init(); }

    // Clears all profiles.
    bool Init();
    void Term() { Init(); }
    // Reads the list and makes the stored default profile current in g_User; the number loaded.
    int Load(const char* storeName);
    // Writes the count, the default GUID ("None" for null) and all five slots, the empty ones too.
    // The count, 0 for a null store name.
    int Save(const char* storeName, const char* defaultGuid);

    // A new profile in the next free slot, made current in g_User when asked. False for a null or
    // empty name or a full list.
    bool AddUser(const char* name, bool makeCurrent);
    // Removes the profile with exactly this GUID; later profiles move down a slot.
    bool DeleteUser(const char* guid);
    CUser* GetUserAt(int index);
    // Name lookups ignore case; GUID lookups do not.
    CUser* GetUserFromName(const char* name);
    CUser* GetUserFromGuid(const char* guid);
    bool ExistUserName(const char* name) { return GetUserFromName(name) != nullptr; }
    int GetNumUsers() const { return m_nNumUsers; }
    bool IsFull() const { return m_nNumUsers >= MAX_USERS; }

    // Makes sure g_User holds a valid profile: the first one, or a new one named after the system user
    // (or the language's guest name, with an empty score name).
    void UpdateDefaultUser();

    // Where the system user's name comes from; null restores the account database. Tests replace it.
    typedef bool (*SystemNameFn)(char* buffer, int size);
    static void SetSystemNameTap(SystemNameFn fn);

private:
    // The system user's name, at most SYSTEM_NAME_MAX bytes cut at a character boundary; false when
    // there is none.
    static bool GetSystemUserName(char* buffer, int size);
    static void GetGuestName(char* buffer, int size);

    CUser m_aryUsers[MAX_USERS];
    int m_nNumUsers;
};

extern CUserMgr g_UserMgr;
