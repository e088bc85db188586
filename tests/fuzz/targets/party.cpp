// A party record's payload as the game server relays it (a join request, a statistics update, a
// game-state request, the next round's phrase, a player record): the first byte picks the kind, the
// rest is the payload, read by the client's payload readers as a received record is read, then by
// the field readers one field after another.
#include <cstring>

#include "FuzzSupport.h"
#include "game/online/QorMultiClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    fuzz::Bytes payload(data + 1, data + size);
    const unsigned char* p = payload.empty() ? nullptr : payload.data();
    int n = (int)payload.size();
    switch (data[0] % 6) {
    case 0: {
        QorMultiClient_Player_Join_Data join;
        char id[64], name[64];
        if (join.Get(p, n, id, sizeof(id), name, sizeof(name)))
            FUZZ_CHECK(strlen(id) < sizeof(id) && strlen(name) < sizeof(name));
        break;
    }
    case 1: {
        QorMultiClient_Player_Update_Stats_Data stats;
        stats.Get(p, n);
        break;
    }
    case 2: {
        QorMultiClient_Player_Get_State_Data state;
        state.Get(p, n);
        break;
    }
    case 3: {
        QorMultiClient_Server_Next_Round_Data round;
        if (round.Get(p, n)) {
            FUZZ_CHECK(round.m_sPhrase && round.m_sCategory && round.m_sCredit);
            // A text read from the payload is a terminated copy shorter than the payload.
            FUZZ_CHECK(strlen(round.m_sPhrase) < (size_t)n);
        }
        break;
    }
    case 4: {
        QorMultiClient_Server_Joined_Data joined;
        if (joined.Get(p, n)) {
            for (int i = 0; i < joined.m_nNumMedals + 1; i++)
                joined.GetMedal(i);
            if (joined.m_sName)
                FUZZ_CHECK(strlen(joined.m_sName) < (size_t)n);
        }
        break;
    }
    default: {
        const unsigned char* cursor = p;
        const unsigned char* end = p + n;
        bool error = false;
        while (!error && cursor && cursor < end) {
            switch (*cursor % 4) {
            case 0:
                QorMultiClientReadIntFromBuffer(cursor, end, error);
                break;
            case 1:
                QorMultiClientReadShortFromBuffer(cursor, end, error);
                break;
            case 2:
                QorMultiClientReadInt64FromBuffer(cursor, end, error);
                break;
            default:
                delete[] QorMultiClientReadNullTerminatedStringFromBuffer(cursor, end, error);
                break;
            }
        }
        break;
    }
    }
    return 0;
}
