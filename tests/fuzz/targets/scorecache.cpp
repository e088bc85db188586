// The local high-score cache (a scrambled value under [Scores] in the preferences, which anyone can
// edit): read into a table as the game reads it at start. The first byte says whether the rest is the
// stored text as it stands or a plain entry list for the game's own scrambler to store first, so the
// reader behind the scrambler is reached too.
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "game/online/HighScoreMgr.h"
#include "core/web/QorEncrypt.h"
#include "platform/win/Profile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FUZZ_CHECK(QorEncryptLoadKeyFile(LEX_SOURCE_DIR "/data/online/scrambler.key"));
    InitProfileStore(""); // in memory only
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    std::string text((const char*)data + 1, size - 1);
    text = text.substr(0, strlen(text.c_str()));
    if (data[0] & 1) {
        std::string out(text.size() * 4 + 64, '\0');
        if (qorEncryptToHTTPString(text.c_str(), &out[0], (int)out.size(), 0) != 1)
            return 0;
        text = out.c_str();
    }
    WritePrivateProfileString(HighScoreUtil::kCacheSection, "classic", text.c_str(), nullptr);
    CHighScoreMgr table;
    FUZZ_CHECK(table.Init("classic", false, 25));
    int n = table.LoadEntries("Lexitrope2.ini", "Scores0");
    FUZZ_CHECK(n >= 0 && n == table.GetNumEntries() && n <= 25);
    for (int i = 0; i < n; i++)
        FUZZ_CHECK(table.GetEntryAtIndex(i) && table.GetEntryAtIndex(i)->GetName());
    table.Term();
    return 0;
}
