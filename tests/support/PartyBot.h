// A bot that farms a party game server, in this process or over HTTP: seats of one game, joined
// through its poll path, that find true words on the grids they are dealt (the game's own grid model, from the seeds
// every round record carries) and play them at the pace limit, each word aimed at a letter of the
// phrase that none of them has revealed yet so that the round ends as soon as it can; then they send
// their round's figures and click on at once. What a person cannot do is the point: it shows how
// many rounds the server records for the bot's IDs.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "GameServer.h"
#include "PartyRules.h"
#include "support/PartyBoard.h"
#include "support/PartyRecords.h"

namespace lextest {

class PartyBot {
public:
    struct Seat {
        std::string id;
        int game = 0, index = 0;
        std::string token;
        PartyBoard board;
        bool playing = false;
        int64_t lastWordMs = 0;
    };

    // A poll's body in, the reply's body ("retval=ok&data=" and the records) out.
    typedef std::function<std::string(const std::string& body)> Ask;

    // Seats for the IDs (one seat each, an ID named twice takes two) in the game of the code; false
    // when a join is refused.
    bool Join(lexserver::CGameServer& server, const std::vector<std::string>& ids, const std::string& code)
    {
        return Join([&server](const std::string& body) { return server.HandleHttpBody(body); }, ids, code);
    }
    // The same with every poll asked of ask, the server's HTTP port or a proxy in front of it.
    bool Join(const Ask& ask, const std::vector<std::string>& ids, const std::string& code)
    {
        m_Ask = ask;
        for (const std::string& id : ids) {
            std::unique_ptr<Seat> seat(new Seat);
            seat->id = id;
            std::vector<PartyRec> got = PollRecords(m_Ask(
                "action=message&game=-2&player=0&gameinstname=" + code + "&data=" + JoinRecord(id.c_str(), id.c_str())));
            bool answered = false;
            for (const PartyRec& r : got)
                if (r.type == QORMULTICLIENT_SERVER_JOIN_ANSWER && r.payload.size() >= 18) {
                    seat->index = r.word2;
                    seat->game = r.payload[0] | r.payload[1] << 8;
                    seat->token = SeatToken(r.payload);
                    answered = true;
                }
            if (!answered)
                return false;
            m_Seats.push_back(std::move(seat));
            Take(*m_Seats.back(), got);
        }
        return true;
    }

    // Plays for wallMs, each seat a word at most every paceMs (and a millisecond more, so the server
    // never finds one early), polling every pollMs (the game polls every 100 ms).
    void Play(const lexserver::CPartyWords& words, int64_t wallMs, int paceMs, int pollMs = 1)
    {
        m_pWords = &words;
        int64_t end = Now() + wallMs;
        while (Now() < end) {
            for (auto& seat : m_Seats) {
                std::string out;
                if (seat->playing && Now() - seat->lastWordMs > paceMs) {
                    std::vector<unsigned char> word = NextWord(*seat);
                    if (!word.empty()) {
                        seat->lastWordMs = Now();
                        out = PartyRecord(QORMULTICLIENT_SEND_GAME_MESSAGE_TO_ALL, 0, 0, word)
                            + PartyRecord(QORMULTICLIENT_SEND_END_ROUND, 0, 0, std::string());
                    }
                }
                Take(*seat, Poll(*seat, out));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
        }
    }

    int RoundsPlayed() const { return m_nRounds; } // the standings the first seat was shown
    int WordsPlayed() const { return m_nWords; }

private:
    static int64_t Now()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    std::vector<PartyRec> Poll(Seat& seat, const std::string& records)
    {
        return PollRecords(m_Ask("action=message&game=" + std::to_string(seat.game) + "&player="
            + std::to_string(seat.index) + "&token=" + seat.token + "&data=" + records));
    }

    void Take(Seat& seat, const std::vector<PartyRec>& got)
    {
        std::string out;
        for (const PartyRec& r : got) {
            if (r.type == QORMULTICLIENT_SERVER_NEXT_ROUND) {
                QorMultiClient_Server_Next_Round_Data d;
                if (!d.Get(r.payload.data(), (int)r.payload.size()))
                    continue;
                seat.board.Deal(d.m_nPhraseID, d.m_nDeal, d.m_sPhrase);
                seat.playing = true;
                if (d.m_nRound != m_nRound) {
                    m_nRound = d.m_nRound;
                    m_Missing.clear();
                    for (const char* c = d.m_sPhrase; *c; ++c)
                        if (*c >= 'A' && *c <= 'Z')
                            m_Missing.insert(*c);
                }
            } else if (r.type == QORMULTICLIENT_SERVER_NEED_STATS) {
                seat.playing = false;
                out += PartyRecord(QORMULTICLIENT_SEND_ROUND_END_STATS, 0, 0, seat.board.Update());
            } else if (r.type == QORMULTICLIENT_SERVER_DISPLAY_STATS) {
                if (&seat == m_Seats.front().get())
                    m_nRounds++;
                out += PartyRecord(QORMULTICLIENT_SEND_ROUND_CONTINUE_CLICK, 0, 0, std::string());
            }
        }
        if (!out.empty())
            Take(seat, Poll(seat, out));
    }

    // A word that reveals a letter the phrase still hides, else any word; a shuffle when the grid
    // holds none.
    std::vector<unsigned char> NextWord(Seat& seat)
    {
        PartyWordPath path;
        for (char letter : m_Missing)
            if (seat.board.Find(*m_pWords, &path, letter)) {
                m_Missing.erase(letter);
                m_nWords++;
                return seat.board.Take(path);
            }
        if (seat.board.Find(*m_pWords, &path)) {
            m_nWords++;
            return seat.board.Take(path);
        }
        seat.board.grid.Shuffle();
        return {};
    }

    Ask m_Ask;
    const lexserver::CPartyWords* m_pWords = nullptr;
    std::vector<std::unique_ptr<Seat>> m_Seats;
    std::set<char> m_Missing;
    int m_nRound = 0;
    int m_nRounds = 0;
    int m_nWords = 0;
};

} // namespace lextest
