// A seat's board as an honest game keeps it, for the tests that play against the party server: the
// grid the server dealt it (the game's own grid model, from the seed that came with the round), the
// dictionary words found on that grid, and the updates that report them as the game packs them, each
// with its word's path. Forged updates start from these and change one thing.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "PartyRules.h"
#include "core/party/PartyWire.h"
#include "core/puzzle/GridModel.h"
#include "support/PartyRecords.h"

namespace lextest {

// An update as a board sent it (a game message: the 200 bytes and the path, when it has one), read
// into its fields so that a test can forge one of them and send it again.
struct UpdateParts {
    PartyMsg_Update_struct u;
    PartyWordPath path;
    bool hasPath = false;

    explicit UpdateParts(const std::vector<unsigned char>& message)
    {
        u.Clear();
        PartyGameMessage m;
        if (PartyWire_ReadGameMessage(message.data(), (int)message.size(), &m)
            && m.nLength >= PartyMsg_Update_struct::WIRE_SIZE) {
            u.Unpack(m.pData);
            hasPath = PartyMsg_Update_struct::UnpackPath(m.pData, m.nLength, &path);
        }
    }
    std::vector<unsigned char> Message() const
    {
        std::vector<unsigned char> w(hasPath ? PartyMsg_Update_struct::WIRE_WITH_PATH_SIZE : PartyMsg_Update_struct::WIRE_SIZE);
        if (hasPath)
            u.Pack(w.data(), path);
        else
            u.Pack(w.data());
        return Envelope(PARTYGAMEMSG_UPDATE, w);
    }
};

struct PartyBoard {
    CGridModel grid;
    PartyMsg_Update_struct figures; // the round's totals so far, as the board counts them
    PartyWordPath last; // the last word's path, which every update carries

    void Deal(int phraseId, uint64_t seed, const std::string& phrase)
    {
        grid.Deal(seed, phrase.c_str());
        figures.Clear();
        figures.nPhraseID = phraseId;
        last = PartyWordPath();
        last.deal = seed;
    }

    // A dictionary word on the grid, beginning with `first` when it is a letter, of at least
    // minCells cells: its path. False when the grid holds none.
    bool Find(const lexserver::CPartyWords& words, PartyWordPath* path, char first = 0, int minCells = 3) const
    {
        for (int c = 0; c < CGridModel::COLS; ++c)
            for (int r = 0; r < CGridModel::ROWS; ++r) {
                int cols[CGridModel::MAX_WORD_CELLS] = { c }, rows[CGridModel::MAX_WORD_CELLS] = { r };
                std::string text;
                if (Step(words, cols, rows, 1, &text, first, minCells, path))
                    return true;
            }
        return false;
    }

    // The word on the path taken as the game takes it, and the update (with its path) it sends.
    std::vector<unsigned char> Take(const PartyWordPath& path)
    {
        int cols[CGridModel::MAX_WORD_CELLS], rows[CGridModel::MAX_WORD_CELLS];
        for (int i = 0; i < path.count; ++i) {
            cols[i] = path.col[i];
            rows[i] = path.row[i];
        }
        char text[CGridModel::MAX_WORD_TEXT];
        grid.WordOf(cols, rows, path.count, text);
        WordScore_struct score;
        grid.TakeWord(cols, rows, path.count, &score);
        for (char* t = text; *t; ++t)
            *t = (char)(*t - 'A' + 'a');
        snprintf(figures.sCurWord, 14, "%.13s", text);
        figures.nCurWordPoints = score.nPoints;
        figures.nWords++;
        figures.nPoints += score.nTotal;
        if (score.nTotal >= figures.nBestWordPoints) {
            snprintf(figures.sBestWord, 14, "%.13s", text);
            figures.nBestWordPoints = score.nTotal;
        }
        last = path;
        last.deal = grid.GetDeal();
        last.shuffles = grid.GetShuffles();
        return Update();
    }

    // The board's last update again, as the game resends it.
    std::vector<unsigned char> Update() const
    {
        std::vector<unsigned char> u(PartyMsg_Update_struct::WIRE_WITH_PATH_SIZE, 0);
        figures.Pack(u.data(), last);
        return Envelope(PARTYGAMEMSG_UPDATE, u);
    }

    // A word found (shuffling until one is there) and taken: its update. Empty when none is found.
    std::vector<unsigned char> Word(const lexserver::CPartyWords& words, char first = 0, int minCells = 3)
    {
        PartyWordPath path;
        for (int tries = 0; tries < 50; ++tries) {
            if (Find(words, &path, first, minCells))
                return Take(path);
            grid.Shuffle();
        }
        return {};
    }

private:
    bool Step(const lexserver::CPartyWords& words, int* cols, int* rows, int n, std::string* text, char first,
        int minCells, PartyWordPath* path) const
    {
        int letter = grid.GetLetter(cols[n - 1], rows[n - 1]);
        size_t len = text->size();
        *text += (char)('A' + letter - 1);
        if (text->back() == 'Q')
            *text += 'U';
        bool found = false;
        int node = (first && (*text)[0] != first) ? -1 : words.Find(text->c_str());
        if (node >= 0 && n >= minCells && words.Index()->IsWord(node)) {
            PartyWordPath taken;
            taken.count = n;
            for (int i = 0; i < n && i < PartyWordPath::MAX_CELLS; ++i) {
                taken.col[i] = (unsigned char)cols[i];
                taken.row[i] = (unsigned char)rows[i];
            }
            *path = taken;
            found = true;
        }
        for (int dc = -1; !found && node >= 0 && n < CGridModel::MAX_WORD_CELLS && dc <= 1; ++dc)
            for (int dr = -1; !found && dr <= 1; ++dr) {
                cols[n] = cols[n - 1] + dc;
                rows[n] = rows[n - 1] + dr;
                if (grid.IsChain(cols, rows, n + 1) || (n + 1 < CGridModel::MIN_WORD_CELLS && Fits(cols, rows, n + 1)))
                    found = Step(words, cols, rows, n + 1, text, first, minCells, path);
            }
        text->resize(len);
        return found;
    }

    // A chain too short for a word yet: in the grid, each cell once, each beside the one before.
    static bool Fits(const int* cols, const int* rows, int n)
    {
        for (int i = 0; i < n; ++i) {
            if (cols[i] < 0 || cols[i] >= CGridModel::COLS || rows[i] < 0 || rows[i] >= CGridModel::ROWS)
                return false;
            for (int j = 0; j < i; ++j)
                if (cols[i] == cols[j] && rows[i] == rows[j])
                    return false;
        }
        return true;
    }
};

} // namespace lextest
