// The game's dictionary as the party game server checks words in it, for the tests that run the game
// server without the server program: the word tree this build made, read once and shared.
#pragma once
#include <memory>

#include "PartyRules.h"

namespace lextest {

inline std::shared_ptr<const lexserver::CPartyWords> GameWords()
{
    static std::shared_ptr<const lexserver::CPartyWords> words = [] {
        auto w = std::make_shared<lexserver::CPartyWords>();
        if (!w->Init(LEX_DATA_DIR "/Data/wordtree.qwt") || !w->Seal())
            return std::shared_ptr<const lexserver::CPartyWords>();
        return std::shared_ptr<const lexserver::CPartyWords>(w);
    }();
    return words;
}

} // namespace lextest
