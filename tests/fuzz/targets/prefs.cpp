// The preferences file ($XDG_CONFIG_HOME/lexitrope2/preferences, which anyone can edit): loaded as the
// game loads it at start, then the profiles and the options read from it as the game reads them.
#include "FuzzSupport.h"
#include "game/kit/GameMgrOptions.h"
#include "game/kit/User.h"
#include "game/kit/UserMgr.h"
#include "platform/host/Preferences.h"
#include "platform/win/Profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = fuzz::WriteScratchFile("preferences", data, size);
    host::Preferences prefs;
    prefs.Init(path.c_str());
    std::string value;
    prefs.Get("Misc:NumUsers", &value);
    InitProfileStore(path.c_str());
    CUserMgr users;
    int n = users.Load("store");
    FUZZ_CHECK(n >= 0 && n <= CUserMgr::MAX_USERS);
    for (int i = 0; i < n; i++) {
        char name[1024];
        users.GetUserAt(i)->GetSaveFileName(name);
    }
    CGameMgrOptions options;
    options.LoadOptions();
    // Nothing the reading did may have written over the player's file.
    FUZZ_CHECK(fuzz::ReadFile(path) == fuzz::Bytes(data, data + size));
    InitProfileStore("");
    return 0;
}
