// A player's hand on the game's own letter chain, for the tests on the puzzle tests' grid with its
// sprite logics running (puzzle/PuzzleTestEnv.h, GridLogicsTest): a word dragged across its tiles
// frame by frame and submitted as the play screen submits it. The frames are the test's own (its
// engine on its fake clock), given as a step of so many milliseconds.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/party/PartyWire.h"
#include "game/kit/CommandIds.h"
#include "game/kit/PlayInput.h"
#include "game/puzzle/GridMgr.h"
#include "game/puzzle/LetterChain.h"
#include "game/puzzle/LetterUtils.h"
#include "puzzle/PuzzleTestEnv.h"

namespace lextest {

class ChainHand {
public:
    explicit ChainHand(std::function<void(DWORD)> step)
        : m_step(std::move(step))
    {
    }

    // Whether every tile of the grid is at rest.
    static bool Settled()
    {
        for (int c = 0; c < CGridModel::COLS; ++c)
            for (int r = 0; r < CGridModel::ROWS; ++r)
                if (g_GridMgr.GetGridLetterAtCow(c, r)->GetSpriteLogicState() != GRIDTILE_AT_REST)
                    return false;
        return true;
    }
    // Frames until every tile is at rest and its badge shows (ten seconds of them at most).
    bool Settle() const
    {
        for (int i = 0; i < 400 && !Settled(); ++i)
            m_step(25);
        return Settled();
    }

    // The word on the path as the tiles show it, in capitals.
    static std::string Shown(const PartyWordPath& path)
    {
        std::string word;
        for (int i = 0; i < path.count; ++i) {
            int letter = g_GridMgr.GetLetterAtCow(path.col[i], path.row[i]);
            word += (char)LU_LetterToUpperChar(letter);
            if (letter == LETTER_Q)
                word += 'U';
        }
        return word;
    }

    // A press on the first tile, a drag through the others to each centre, a frame at each, the release.
    void Drag(const PartyWordPath& path) const
    {
        g_nLeftPresses++;
        g_bLeftButtonDown = true;
        g_LetterChain.OnLButtonDown(X(path.col[0]), Y(path.row[0]));
        for (int i = 1; i < path.count; ++i) {
            m_step(25);
            g_LetterChain.OnMouseMove(X(path.col[i]), Y(path.row[i]));
        }
        m_step(25);
        g_bLeftButtonDown = false;
        g_LetterChain.OnLButtonUp(X(path.col[path.count - 1]), Y(path.row[path.count - 1]));
    }

    // A second press on the chain's last tile asks the play screen to submit the word, which it does:
    // whether the press asked and the chain took the word.
    static bool Submit(const PartyWordPath& path)
    {
        std::vector<int>& posted = puzzletest::Posted();
        size_t before = posted.size();
        g_nLeftPresses++;
        g_LetterChain.OnLButtonDown(X(path.col[path.count - 1]), Y(path.row[path.count - 1]));
        if (posted.size() != before + 1 || posted.back() != GCMD_SUBMIT_WORD)
            return false;
        return g_LetterChain.SubmitWord();
    }

private:
    static int X(int col) { return g_GridMgr.GetItemDrawX(col); }
    static int Y(int row) { return g_GridMgr.GetItemDrawY(row); }

    std::function<void(DWORD)> m_step;
};

} // namespace lextest
