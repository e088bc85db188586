// lexitrope2-server against a stranger's traffic, on real listeners on 127.0.0.1: values that smuggle
// control bytes in as escapes, a tell-a-friend sender that changes its addresses to send without end,
// and one client holding every link or seat of the party server, while an honest client from another
// address is still answered. Strangers speak from other loopback addresses (all of 127/8 is this
// machine), so the server tells them apart from the honest client as it would on a network.
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "GameServer.h"
#include "ServerApp.h"
#include "ServerServices.h"
#include "ServerStore.h"
#include "core/party/QorMultiClientWire.h"
#include "support/PartyRecords.h"
#include "support/TestEnv.h"

namespace {

typedef std::chrono::steady_clock Clock;

const std::string kKeyFile = std::string(LEX_SOURCE_DIR) + "/data/online/scrambler.key";

// One POST from a chosen address; the reply's status line and body ("" when none came in 20 s).
std::string Post(int port, const char* path, const std::string& body, const char* from = "127.0.0.1",
    std::string* status = nullptr)
{
    return lextest::ReplyBody(lextest::PostFrom(port, path, body, from, 20000, "Connection: close\r\n"), status);
}

struct Stranger : ::testing::Test {
    void SetUp() override
    {
        ServerStoreLimits() = ServerLimits();
        dir = lextest::MakeTempDir("lexstranger");
        ServerSettings settings;
        settings.m_nPort = 0;
        settings.m_sKeyFile = kKeyFile;
        settings.m_sGetPassword = "get-secret";
        settings.m_sSubmitPassword = "submit-secret";
        settings.m_sDataFile = dir + "/server.db";
        ASSERT_TRUE(app.Init(settings));
        ASSERT_TRUE(app.Start());
    }
    void TearDown() override
    {
        app.Term();
        lextest::RemoveTree(dir);
        ServerStoreLimits() = ServerLimits();
    }
    int64_t Count(const std::string& sql)
    {
        CServerStmt s(app.Db(), sql.c_str());
        return s.Step() ? s.Int(0) : -1;
    }

    std::string dir;
    CServerApp app;
};

// Values the game never sends. It writes a control byte as it is, which the form refuses; one that
// comes as an octal escape must be refused the same way, not stored and handed raw to every game
// that reads the board. Its install id and game name come from short buffers: a long one would be
// kept whole in a table capped only by its rows. Escaped form characters stay text of the value.
TEST_F(Stranger, ValuesTheGameNeverSendsAreRefusedAndEscapedFormCharactersStayText)
{
    const std::string install64(64, 'I'), install65(65, 'I'), big(200000, 'I');
    const struct {
        const char* path;
        std::string body;
        const char* reply; // the reply's head
    } cases[] = {
        { WIRE_PATH_LEADERBOARD, "action=addscores&board=b&name[1]=A&score[1]=5&gameguid[1]=g1&bestword[1]=X\\015\\012Y",
            "retval=error&reason=malformed" },
        { WIRE_PATH_LEADERBOARD, "action=addscores&board=b&name[1]=A&score[1]=5&gameguid[1]=g2&round[1]=\\001",
            "retval=error&reason=malformed" },
        { WIRE_PATH_LEADERBOARD, "action=addscores&board=b&name[1]=A&score[1]=5&gameguid[1]=g3&bestword[1]=\\177",
            "retval=error&reason=malformed" },
        { WIRE_PATH_MULTIGAME, "action=generateid&installguid=I\\012J", "retval=error&reason=malformed" },
        { WIRE_PATH_EMAIL, "action=addemail&email=a@example.org&game=\\015\\012Bcc: x", "retval=error&reason=malformed" },
        { WIRE_PATH_MULTIGAME, "action=generateid&installguid=" + install65, "retval=error&reason=badvalues" },
        { WIRE_PATH_MULTIGAME, "action=generateid&installguid=" + install64, "retval=ok&data=" },
        { WIRE_PATH_MULTIGAME, "action=recoverbyemail&email=a@example.org&installguid=" + big, "retval=error&reason=badvalues" },
        { WIRE_PATH_EMAIL, "action=addemail&email=a@example.org&game=" + big, "retval=error&reason=badvalues" },
        { WIRE_PATH_TELLFRIEND, "action=tellfriend&name=A&fromemail=a@example.org&toemail1=b@example.org&installguid=" + big,
            "retval=error&reason=badvalues" },
        { WIRE_PATH_PHRASES,
            "action=submit&password=submit-secret&phrase=HI&category=X&creator=Y&_guid=s1&installguid=" + big,
            "retval=error&reason=badphrase" },
        // A row item that spells another row's items is one value, sent back escaped.
        { WIRE_PATH_LEADERBOARD, "action=addscores&board=b&name[1]=B&score[1]=6&gameguid[1]=g4&bestword[1]=Z\\046rank[1]\\0751",
            "retval=ok&rank[1]=1" },
        { WIRE_PATH_LEADERBOARD, "action=addscores&board=b&name[1]=C&score[1]=4&gameguid[1]=g5&bestword[1]=OK",
            "retval=ok&rank[1]=2" },
    };
    for (auto& c : cases) {
        std::string reply = Post(app.Port(), c.path, c.body);
        EXPECT_EQ(reply.rfind(c.reply, 0), 0u) << c.body << " -> " << reply;
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM scores"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM players"), 1);
    for (const char* table : { "newsletter", "tellfriend", "phrase_submissions", "allowances" })
        EXPECT_EQ(Count(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
    std::string board = Post(app.Port(), WIRE_PATH_LEADERBOARD, "action=getscores&board=b&start=1&end=10");
    EXPECT_EQ(board.rfind("retval=ok&bestword[1]=Z\\046rank\\1331\\135\\0751&", 0), 0u) << board;
    for (char c : board)
        EXPECT_GE((unsigned char)c, 0x20) << board;
}

// A sender that names a new address and a new install with every send is still one network address:
// it gets that address's day of sends, a friend named four times in one send gets one mail, and a
// player at another address sends as before. Recovery mails count against the same allowance.
TEST_F(Stranger, MailFromOneAddressIsBoundedWhateverTheSenderClaims)
{
    const int allowance = ServerStoreLimits().m_nMailPerClient;
    int accepted = 0;
    for (int i = 0; i < allowance + 10; ++i) {
        std::string reply = Post(app.Port(), WIRE_PATH_TELLFRIEND,
            "action=tellfriend&name=Cheap pills&fromemail=s" + std::to_string(i)
                + "@spam.example&toemail1=v@example.org&toemail2=V@example.org&toemail3=v@example.org"
                  "&toemail4=w@example.org&installguid=I"
                + std::to_string(i),
            "127.0.0.2");
        if (reply == "retval=ok&sentmail=2")
            ++accepted;
        else
            EXPECT_EQ(reply, i < allowance ? "retval=ok&sentmail=2" : "retval=error&reason=toomany") << i;
    }
    EXPECT_EQ(accepted, allowance);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM tellfriend"), 2 * allowance);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM tellfriend WHERE toemail = 'w@example.org'"), allowance);

    // The same stranger asking recoveries has nothing left, and uses up no address's allowance.
    std::string reply = Post(app.Port(), WIRE_PATH_MULTIGAME, "action=generateid&installguid=ANN");
    ASSERT_EQ(reply.rfind("retval=ok&data=", 0), 0u) << reply;
    std::string ann = reply.substr(15);
    ASSERT_EQ(Post(app.Port(), WIRE_PATH_MULTIGAME,
                  "action=associateemail&id=" + ann + "&email=ann@example.org&name=Ann&installguid=ANN"),
        "retval=ok");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Post(app.Port(), WIRE_PATH_MULTIGAME, "action=recoverbyemail&email=ann@example.org", "127.0.0.2"),
            "retval=ok&sendok=true");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM mail_outbox"), 0);

    // The honest player elsewhere is not held up.
    EXPECT_EQ(Post(app.Port(), WIRE_PATH_MULTIGAME, "action=recoverbyemail&email=ann@example.org&installguid=ANN"),
        "retval=ok&sendok=true");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM mail_outbox WHERE address = 'ann@example.org'"), 1);
    EXPECT_EQ(Post(app.Port(), WIRE_PATH_TELLFRIEND,
                  "action=tellfriend&name=Ann&fromemail=ann@example.org&toemail1=bo@example.org&installguid=ANN"),
        "retval=ok&sentmail=1");
}

// A join by a poll from a chosen address, in a game of its own code; the reply's records.
std::string PartyJoin(int port, const char* from, const std::string& code, std::string* status = nullptr)
{
    std::string reply = Post(port, WIRE_PATH_MULTIGAME,
        "action=message&game=-1&player=0&gameinstname=" + code + "&data=" + lextest::JoinRecord("PLAYER", "Ann"),
        from, status);
    return reply.rfind("retval=ok&data=", 0) == 0 ? reply.substr(15) : std::string();
}

int RecordType(const std::string& records)
{
    return records.size() < 8 ? 0 : (unsigned char)records[2] | (unsigned char)records[3] << 8;
}

// One client that opens every link the party server holds, HTTP and TCP, and says nothing, and one
// that joins game after game: each keeps only its own share (its links past it take the place of its
// oldest, the joins past it are refused), and a player at another address joins and plays.
TEST(StrangerParty, OneAddressCannotTakeEveryLinkOrSeat)
{
    lexserver::GameServerSettings settings;
    settings.maxConnections = 24;
    settings.maxPerAddress = 4;
    settings.maxSeatsPerAddress = 3;
    lexserver::CGameServer server;
    ASSERT_TRUE(server.Start(settings));
    std::vector<int> held;
    for (int i = 0; i < settings.maxConnections; ++i) {
        for (int port : { server.HttpPort(), server.TcpPort() }) {
            int fd = lextest::ConnectFrom(port, "127.0.0.3");
            ASSERT_GE(fd, 0);
            held.push_back(fd);
        }
    }
    // Each link past the share takes the place of the address's oldest, as it is accepted.
    const long shed = 2L * (settings.maxConnections - settings.maxPerAddress);
    auto start = Clock::now();
    while (server.Counters().linksShed < shed && Clock::now() - start < std::chrono::seconds(8))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(server.Counters().linksShed.load(), shed);
    EXPECT_EQ(server.Counters().refused.load(), 0);

    for (int i = 0; i < settings.maxSeatsPerAddress + 2; ++i)
        EXPECT_EQ(RecordType(PartyJoin(server.HttpPort(), "127.0.0.4", "g" + std::to_string(i))),
            i < settings.maxSeatsPerAddress ? QORMULTICLIENT_SERVER_JOIN_ANSWER : QORMULTICLIENT_SERVER_JOIN_REFUSED)
            << i;
    EXPECT_EQ(server.NumPlayers(), settings.maxSeatsPerAddress);

    // The honest player joins by a poll and moves to TCP with its hello; asked for the game state,
    // the server answers with the round in play.
    std::string status;
    std::string reply = PartyJoin(server.HttpPort(), "127.0.0.1", "g0", &status);
    EXPECT_EQ(status, "HTTP/1.1 200 OK");
    ASSERT_GE(reply.size(), 8u + 18);
    ASSERT_EQ(RecordType(reply), QORMULTICLIENT_SERVER_JOIN_ANSWER);
    const unsigned char* a = (const unsigned char*)reply.data();
    ASSERT_EQ(a[2] | a[3] << 8, QORMULTICLIENT_SERVER_JOIN_ANSWER);
    unsigned char hello[QORMULTICLIENT_HELLO_SIZE + QORMULTICLIENT_RECORD_HEADER + 24];
    int h = QorMultiClientWriteRecord(hello, QORMULTICLIENT_SEND_HELLO, 0, a[4] | a[5] << 8, a + 10, 16);
    unsigned char noSeats[24];
    memset(noSeats, 0xff, sizeof(noSeats));
    h += QorMultiClientWriteRecord(hello + h, QORMULTICLIENT_SEND_GET_STATE, 0, 0, noSeats, sizeof(noSeats));
    int tcp = lextest::ConnectFrom(server.TcpPort(), "127.0.0.1");
    ASSERT_GE(tcp, 0);
    ASSERT_EQ(send(tcp, hello, (size_t)h, MSG_NOSIGNAL), h);
    std::string got;
    bool nextRound = lextest::ReadUntil(tcp, 10000, &got, [](const std::string& in) {
        for (size_t at = 0; at + QORMULTICLIENT_RECORD_HEADER <= in.size();
             at += 2 + ((unsigned char)in[at] | (unsigned char)in[at + 1] << 8))
            if (((unsigned char)in[at + 2] | (unsigned char)in[at + 3] << 8) == QORMULTICLIENT_SERVER_NEXT_ROUND)
                return true;
        return false;
    });
    EXPECT_TRUE(nextRound) << got.size() << " bytes came";
    close(tcp);
    for (int fd : held)
        close(fd);
    server.Stop();
}

} // namespace
