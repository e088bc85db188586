// The party game server's HTTP side as any peer reaches it, unauthenticated: the input is a few
// requests split at "\n#\n", each a poll or lookup body (the match server's check and statistics
// lookups, scrambled or not, and the game's polls with their records) or, when it starts with "POST ",
// a whole HTTP request with its head. One seat is joined first, and "$G", "$P" and "$T" in a request
// stand for its game, its index and its token, so the fuzzer reaches a seat's own records as well
// as a stranger's. Every answer must be a reply of the party protocol.
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "GameServer.h"
#include "peers/GameServerDriver.h"
#include "core/web/QorEncrypt.h"
#include "game/online/QorMultiClient.h"

namespace {

void ReplaceAll(std::string& s, const char* from, const std::string& to)
{
    size_t len = strlen(from);
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, len, to);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FUZZ_CHECK(QorEncryptLoadKeyFile(LEX_SOURCE_DIR "/data/online/scrambler.key"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lexserver::GameServerSettings settings;
    settings.phrases = { { 7, "A STITCH IN TIME", "Saying", "" } };
    settings.maxGames = 4;
    lexserver::CGameServer server;
    lexserver::CGameServerDriver driver(server);
    // The server is not started: its parts run on this thread, the start only set the settings.
    driver.UseSettings(settings);

    unsigned char join[128], rec[160];
    QorMultiClient_Player_Join_Data jd;
    jd.m_sPlayerID = "FUZZID";
    jd.m_sName = "Fuzz";
    int n = jd.Put(join, sizeof(join));
    int r = QorMultiClientWriteRecord(rec, QORMULTICLIENT_SEND_JOIN, 0, 0, join, n);
    std::string answer = server.HandleHttpBody("action=message&game=-2&player=0&gameinstname=fuzz&data="
        + std::string((const char*)rec, (size_t)r));
    FUZZ_CHECK(answer.size() >= 15 + 8 + 18);
    const unsigned char* a = (const unsigned char*)answer.data() + 15;
    std::string game = std::to_string(a[8] | a[9] << 8), index = std::to_string(a[4] | a[5] << 8);
    bool error = false;
    const unsigned char* c = a + 10;
    unsigned long long v1 = (unsigned long long)QorMultiClientReadInt64FromBuffer(c, a + 26, error);
    unsigned long long v2 = (unsigned long long)QorMultiClientReadInt64FromBuffer(c, a + 26, error);
    char token[40];
    snprintf(token, sizeof(token), "%016llX%016llX", v1, v2);

    std::string input((const char*)data, size);
    size_t at = 0;
    while (at <= input.size()) {
        size_t end = input.find("\n#\n", at);
        std::string one = input.substr(at, end == std::string::npos ? std::string::npos : end - at);
        ReplaceAll(one, "$G", game);
        ReplaceAll(one, "$P", index);
        ReplaceAll(one, "$T", token);
        if (one.compare(0, 5, "POST ") == 0) {
            std::string reply = driver.HandleHttpRequest(one);
            FUZZ_CHECK(reply.empty() || reply.compare(0, 9, "HTTP/1.1 ") == 0);
        } else {
            std::string reply = server.HandleHttpBody(one);
            FUZZ_CHECK(reply.compare(0, 7, "retval=") == 0);
        }
        if (end == std::string::npos)
            break;
        at = end + 3;
    }
    return 0;
}
