// The party game server's TCP port as a peer sends to it: the input's first byte chooses whether the
// link opens with the hello of a seat joined just before (so the records after it reach the game) and
// how the bytes are cut into the pieces that arrive; the rest is the link's bytes. A second seat in
// the same game receives whatever the first one's records relay. The server must frame, check and
// relay them, or drop the link, without a fault.
#include <string>

#include "FuzzSupport.h"
#include "GameServer.h"
#include "peers/GameServerDriver.h"
#include "game/online/QorMultiClient.h"

namespace {

// Joins a seat through the poll path; its index and join values.
bool Join(lexserver::CGameServer& server, const char* id, int* index, std::string* values)
{
    unsigned char join[128], rec[160];
    QorMultiClient_Player_Join_Data jd;
    jd.m_sPlayerID = id;
    jd.m_sName = id;
    int n = jd.Put(join, sizeof(join));
    int r = QorMultiClientWriteRecord(rec, QORMULTICLIENT_SEND_JOIN, 0, 0, join, n);
    std::string answer = server.HandleHttpBody("action=message&game=-2&player=0&gameinstname=fuzz&data="
        + std::string((const char*)rec, (size_t)r));
    if (answer.size() < 15 + 8 + 18)
        return false;
    const unsigned char* a = (const unsigned char*)answer.data() + 15;
    *index = a[4] | a[5] << 8;
    values->assign((const char*)a + 10, 16);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    lexserver::GameServerSettings settings;
    settings.phrases = { { 7, "A STITCH IN TIME", "Saying", "" } };
    lexserver::CGameServer server;
    lexserver::CGameServerDriver driver(server);
    driver.UseSettings(settings);
    int index = 0, other = 0;
    std::string values, otherValues;
    FUZZ_CHECK(Join(server, "FUZZID", &index, &values));
    FUZZ_CHECK(Join(server, "OTHERID", &other, &otherValues));

    std::string link;
    if (data[0] & 1) {
        unsigned char hello[QORMULTICLIENT_HELLO_SIZE];
        QorMultiClientWriteRecord(hello, QORMULTICLIENT_SEND_HELLO, 0, index, values.data(), 16);
        link.assign((const char*)hello, sizeof(hello));
    }
    link.append((const char*)data + 1, size - 1);
    static const size_t kPieces[] = { 1, 3, 8, 24, 100, 1000, 4096, 65536 };
    driver.FeedTcpLink(link, kPieces[(data[0] >> 1) % 8]);
    // The other seat's poll takes what was relayed to it.
    std::string token;
    const unsigned char* v = (const unsigned char*)otherValues.data();
    bool error = false;
    const unsigned char* c = v;
    unsigned long long v1 = (unsigned long long)QorMultiClientReadInt64FromBuffer(c, v + 16, error);
    unsigned long long v2 = (unsigned long long)QorMultiClientReadInt64FromBuffer(c, v + 16, error);
    char t[40];
    snprintf(t, sizeof(t), "%016llX%016llX", v1, v2);
    std::string reply
        = server.HandleHttpBody("action=message&game=1&player=" + std::to_string(other) + "&token=" + t + "&data=");
    FUZZ_CHECK(reply.compare(0, 15, "retval=ok&data=") == 0);
    return 0;
}
