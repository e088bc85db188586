// The party protocol's records and game messages as the game's client writes them, for the tests
// that speak to the party game server themselves.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "core/party/PartyWire.h"
#include "core/party/QorMultiClientWire.h"

namespace lextest {

// One record of the type with its two words and payload, as it goes on the wire.
inline std::string PartyRecord(int type, int word2, int word3, const void* payload, size_t size)
{
    std::vector<unsigned char> out(size + QORMULTICLIENT_RECORD_HEADER);
    int n = QorMultiClientWriteRecord(out.data(), type, word2, word3, payload, (int)size);
    return std::string((const char*)out.data(), (size_t)n);
}
inline std::string PartyRecord(int type, int word2, int word3, const std::string& payload)
{
    return PartyRecord(type, word2, word3, payload.data(), payload.size());
}
inline std::string PartyRecord(int type, int word2, int word3, const std::vector<unsigned char>& payload)
{
    return PartyRecord(type, word2, word3, payload.data(), payload.size());
}

// One record as the server sent it.
struct PartyRec {
    int type = 0, word2 = 0, word3 = 0;
    std::vector<unsigned char> payload;
};

// The records of a poll reply ("retval=ok&data=" and the records); none when the reply is no
// success, and those before the first cut-short one when one is.
inline std::vector<PartyRec> PollRecords(const std::string& reply)
{
    std::vector<PartyRec> out;
    if (reply.compare(0, 15, "retval=ok&data=") != 0)
        return out;
    const unsigned char* p = (const unsigned char*)reply.data() + 15;
    const unsigned char* end = (const unsigned char*)reply.data() + reply.size();
    while (end - p >= 8) {
        int length = p[0] | p[1] << 8;
        if (length < 6 || end - p < length + 2)
            break;
        PartyRec r;
        r.type = p[2] | p[3] << 8;
        r.word2 = p[4] | p[5] << 8;
        r.word3 = p[6] | p[7] << 8;
        r.payload.assign(p + 8, p + 2 + length);
        out.push_back(r);
        p += length + 2;
    }
    return out;
}

// The join request's record for a player ID and name, as a client asks for a seat.
inline std::string JoinRecord(const char* id, const char* name)
{
    unsigned char join[128];
    QorMultiClient_Player_Join_Data jd;
    jd.m_sPlayerID = id;
    jd.m_sName = name;
    int n = jd.Put(join, sizeof(join));
    return PartyRecord(QORMULTICLIENT_SEND_JOIN, 0, 0, join, (size_t)n);
}

// The seat token a join answer's payload carries (its two join values, in hex), as a poll gives it.
inline std::string SeatToken(const std::vector<unsigned char>& answer)
{
    bool error = false;
    const unsigned char* c = answer.data() + 2;
    unsigned long long v1 = (unsigned long long)QorMultiClientReadInt64FromBuffer(c, answer.data() + answer.size(), error);
    unsigned long long v2 = (unsigned long long)QorMultiClientReadInt64FromBuffer(c, answer.data() + answer.size(), error);
    char t[40];
    snprintf(t, sizeof(t), "%016llX%016llX", v1, v2);
    return t;
}

// A game message (its type and length in front of its data), as the players' games send each other.
inline std::vector<unsigned char> Envelope(int type, const std::vector<unsigned char>& data)
{
    std::vector<unsigned char> e(PARTY_GAME_ENVELOPE_SIZE + data.size());
    e.resize((size_t)PartyWire_WriteGameMessage(e.data(), type, data.data(), (int)data.size()));
    return e;
}

// The records of count chat lines of 990 bytes to the whole table, as a mate flooding it sends them:
// each line numbered (its first four bytes) from *line on, *line left past the last.
inline std::string ChatFlood(int* line, int count = 20)
{
    std::string records;
    for (int i = 0; i < count; ++i, ++*line) {
        std::vector<unsigned char> chat(990, 'x');
        QorMultiClientPutInt(chat.data(), *line);
        records += PartyRecord(QORMULTICLIENT_SEND_GAME_MESSAGE_TO_ALL, 0, 0, Envelope(1005, chat));
    }
    return records;
}

} // namespace lextest
