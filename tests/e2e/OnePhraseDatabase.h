// The phrase database a window test has its game play: one phrase of one category, written by the
// game's own library (with the scrambler key it stores phrases under).
#pragma once

#include <string>

#include "core/web/QorEncrypt.h"
#include "game/puzzle/PhraseMgr.h"

namespace lextest {

inline bool WriteOnePhraseDatabase(const std::string& path, const char* category, const char* phrase)
{
    if (!QorEncryptLoadKeyFile(LEX_SOURCE_DIR "/data/online/scrambler.key"))
        return false;
    CPhraseMgr db;
    if (!db.Init())
        return false;
    bool ok = db.AddPhrase(1, category, phrase, "", 0) != nullptr && db.SavePhrasesToFile(path.c_str(), false, false);
    db.Term();
    return ok;
}

} // namespace lextest
