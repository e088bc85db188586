// A leaderboard's reply (the unscrambled text the score service answers with, or that a client keeps
// scrambled in the preferences): read by both score clients as they read a reply, key by key and
// entry by entry; the older client reads it through its scrambled cache, as it does at start.
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "core/web/QorEncrypt.h"
#include "game/online/QorNetScores.h"
#include "game/online/QorScores.h"
#include "platform/win/Profile.h"

namespace {

CQorScores* s_pScores = nullptr;
const char* const kKeys[] = { "retval", "rank", "dailyrank", "name", "score", "bestword", "round",
    "gameguid", "count", "error" };

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FUZZ_CHECK(QorEncryptLoadKeyFile(LEX_SOURCE_DIR "/data/online/scrambler.key"));
    InitProfileStore(""); // in memory only
    s_pScores = new CQorScores;
    FUZZ_CHECK(s_pScores->Init("http://127.0.0.1/", "scores.php", "lexitrope2", 200, false));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text((const char*)data, size);
    text = text.c_str();
    char value[CQorScores::TEXT_SIZE];
    for (const char* key : kKeys) {
        if (CQorNetScores::GetItemFromBuffer(text.c_str(), key, value, sizeof(value)))
            FUZZ_CHECK(strlen(value) < sizeof(value));
        if (CQorScores::GetItemFromBuffer(text.c_str(), key, value, sizeof(value)))
            FUZZ_CHECK(strlen(value) < sizeof(value));
    }
    std::string scrambled(text.size() * 4 + 64, '\0');
    if (qorEncryptToHTTPString(text.c_str(), &scrambled[0], (int)scrambled.size(), 0) != 1)
        return 0;
    WritePrivateProfileString("Scores", "legacy", scrambled.c_str(), nullptr);
    if (s_pScores->GetEntriesFromIni("legacy", "Lexitrope2.ini", "Scores")) {
        for (int entry = 0; entry <= 26; entry++)
            for (const char* key : kKeys) {
                if (s_pScores->GetEntryItem(entry, key, value, sizeof(value)))
                    FUZZ_CHECK(strlen(value) < sizeof(value));
                s_pScores->GetEntryItemInt64(entry, key, 0);
                s_pScores->GetEntryItemBool(entry, key, false);
            }
        s_pScores->GetInputItem("rank", value, sizeof(value));
    }
    s_pScores->RemoveInputEntries();
    return 0;
}
