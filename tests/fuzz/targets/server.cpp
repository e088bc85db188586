// Requests to lexitrope2-server as its HTTP listener hands them to the services: one after another,
// each a selector byte (the path: phrases, leaderboard, multi-game, tell-a-friend, newsletter, or a
// path no service has), a 16-bit little-endian length and that many body bytes, plain or scrambled.
// Each goes through the service table to every service, on an in-memory database opened afresh now
// and then so it stays small; each body is also read as a form on its own and its numbers checked.
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "FuzzSupport.h"
#include "ServerApp.h"
#include "ServerServices.h"

namespace {

const char* const kPaths[] = { WIRE_PATH_PHRASES, WIRE_PATH_LEADERBOARD, WIRE_PATH_MULTIGAME,
    WIRE_PATH_TELLFRIEND, WIRE_PATH_EMAIL, "/nothing/here" };
const int kRunsPerDatabase = 2000;

CServerApp* s_pApp = nullptr;
int s_nRuns = 0;

// The store reads through connections of its own beside its writer, so its database is a file (an
// in-memory one would be a different, empty database on each connection).
std::string DatabaseFile()
{
    static std::string s_sDir;
    if (s_sDir.empty()) {
        char dir[] = "/tmp/lex-fuzz-server-XXXXXX";
        FUZZ_CHECK(mkdtemp(dir) != nullptr);
        s_sDir = dir;
        atexit([] {
            for (const char* tail : { "", "-wal", "-shm" })
                unlink((s_sDir + "/fuzz.db" + tail).c_str());
            rmdir(s_sDir.c_str());
        });
    }
    std::string file = s_sDir + "/fuzz.db";
    for (const char* tail : { "", "-wal", "-shm" })
        unlink((file + tail).c_str());
    return file;
}

void Open()
{
    delete s_pApp;
    s_pApp = nullptr;
    s_pApp = new CServerApp;
    ServerSettings settings;
    settings.m_nPort = 0; // the party game server's ports too
    settings.m_sDataFile = DatabaseFile();
    settings.m_sKeyFile = LEX_SOURCE_DIR "/data/online/scrambler.key";
    settings.m_sGetPassword = "get-secret";
    settings.m_sSubmitPassword = "submit-secret";
    FUZZ_CHECK(s_pApp->Init(settings));
}

// A number the parser took must be that number written plainly, apart from a sign and zeros in front.
void CheckNumber(const std::string& text)
{
    int64_t v = 0;
    if (!CServerForm::ParseInt(text, &v))
        return;
    size_t i = text[0] == '-' ? 1 : 0;
    while (i + 1 < text.size() && text[i] == '0')
        ++i;
    std::string digits = text.substr(i);
    std::string back = std::to_string(v);
    FUZZ_CHECK(back == (v < 0 ? "-" + digits : digits));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Open();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (++s_nRuns % kRunsPerDatabase == 0)
        Open();
    size_t pos = 0;
    while (pos + 3 <= size) {
        const char* path = kPaths[data[pos] % (sizeof(kPaths) / sizeof(kPaths[0]))];
        size_t len = data[pos + 1] | (size_t)data[pos + 2] << 8;
        pos += 3;
        if (len > size - pos)
            len = size - pos;
        std::string body((const char*)data + pos, len);
        pos += len;

        CServerReply reply;
        s_pApp->Table().Dispatch(path, body, &reply);
        FUZZ_CHECK(reply.m_nStatus == 200 || reply.m_nStatus == 400 || reply.m_nStatus == 404
            || reply.m_nStatus == 413);

        CServerForm form;
        std::string reason;
        if (form.Parse(body, &reason)) {
            for (auto& f : form.Fields()) {
                FUZZ_CHECK(!f.first.empty());
                CheckNumber(f.second);
            }
        } else {
            FUZZ_CHECK(!reason.empty() && form.Fields().empty());
        }
    }
    return 0;
}
