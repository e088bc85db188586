// The Party client's handling of what the server relays from the other players: records one after
// another, each a type byte (the server's message type), the two words of its header (a byte each,
// signed: word 2, then word 3, the player concerned), a 16-bit little-endian length and that many
// payload bytes (fewer at the end of the input). Each record is handed to the round manager as the
// frame's pump hands it one (joins, leaves, the next round, the standings, the relayed game
// messages: a player's update and fast chat), and every seat then takes its pending update as a frame
// does. The round ends with the standings read and the medals awarded.
#include <cstring>

#include "FuzzSupport.h"
#include "game/puzzle/PlayRound.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/UtilsSprites.h"
#include "game/online/ChatWindow.h"
#include "game/online/NetPlayerMgr.h"
#include "game/online/QorMultiClient.h"

namespace {

void SwallowPost(WORD, LPARAM) { }

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_tapPostCommand = SwallowPost;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CNetPlayer local;
    local.Init("Ann", 3, 0, 0, -1, nullptr);
    FUZZ_CHECK(g_NetPlayerMgr.Init(&local));
    g_NetPhrase.Init(41, "SAYINGS", "A STITCH IN TIME", "", 0);
    g_ChatWindow.Init(true);
    g_ChatWindow.Term();
    Play_MirrorSubState(2);

    size_t at = 0;
    int records = 0;
    while (at + 5 <= size && records++ < 64) {
        CQorMultiClientMessage m;
        m.m_nType = data[at];
        m.m_nB = (int8_t)data[at + 1];
        m.m_nA = (int8_t)data[at + 2];
        size_t length = data[at + 3] | (size_t)data[at + 4] << 8;
        at += 5;
        if (length > size - at)
            length = size - at;
        // The client's receive buffer is one message's size whatever the record holds.
        m.m_pData = new unsigned char[2048];
        if (length > 2048)
            length = 2048;
        memcpy(m.m_pData, data + at, length);
        m.m_nDataLength = (int32_t)length;
        at += length;
        g_NetPlayerMgr.HandleServerMessage(&m);
        for (int slot = 0; slot < PARTY_NUM_SEATS; slot++)
            if (CNetPlayer* p = g_NetPlayerMgr.GetPlayerFromGoIndex(slot)) {
                FUZZ_CHECK(p->GetGoIndex() == slot);
                FUZZ_CHECK(strlen(p->GetName()) < 32);
                p->Update();
            }
    }
    FUZZ_CHECK(g_NetPlayerMgr.GetNumValidPlayers() <= PARTY_NUM_SEATS);
    char name[64], value[64];
    for (int rank = 0; rank < PARTY_NUM_SEATS + 1; rank++) {
        int slot = -1;
        if (g_NetPlayerMgr.GetRankedBestWordStrings(rank, name, value, &slot))
            FUZZ_CHECK(strlen(name) < 32 && strlen(value) < 16 && slot >= 0 && slot < PARTY_NUM_SEATS);
        if (g_NetPlayerMgr.GetRankedMostPointsStrings(rank, name, value, &slot))
            FUZZ_CHECK(strlen(name) < 32 && strlen(value) < 16);
        g_NetPlayerMgr.GetRankedPhraseLettersStrings(rank, name, value, &slot);
        g_NetPlayerMgr.GetRankedMostWordsStrings(rank, name, value, &slot);
    }
    g_NetPlayerMgr.AwardEndLevelMedals(false);
    // The local seat's score decides whether leaving sends one more message; none is sent here.
    if (CNetPlayer* p = g_NetPlayerMgr.GetLocalPlayer())
        p->GetGameStats().SetScore(0);
    g_NetPlayerMgr.Term();
    g_NetPhrase.Clear();
    Play_MirrorSubState(0);
    return 0;
}
