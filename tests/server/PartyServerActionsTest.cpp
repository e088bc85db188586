// The party game server's HTTP actions are the wire's: it answers every action WebWire.h names for
// it and no other, a poll only by its head, and the scrambled form of a request as the plain one.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "GameServer.h"
#include "peers/GameServerDriver.h"
#include "core/web/QorEncrypt.h"
#include "core/web/WebWire.h"

namespace {

const std::string kKeyFile = std::string(LEX_SOURCE_DIR) + "/data/online/scrambler.key";

TEST(PartyServerActions, AnswersEveryPartyActionOfTheWireAndNoOther)
{
    std::set<std::string> wire(std::begin(kWirePartyActions), std::end(kWirePartyActions));
    std::vector<std::string> served = lexserver::CGameServer::HttpActions();
    EXPECT_EQ(std::set<std::string>(served.begin(), served.end()), wire);
    EXPECT_EQ(served.size(), wire.size());

    ASSERT_TRUE(QorEncryptLoadKeyFile(kKeyFile.c_str()));
    lexserver::CGameServer server;
    lexserver::GameServerSettings settings;
    settings.keyFile = kKeyFile;
    lexserver::CGameServerDriver(server).UseSettings(settings);
    std::vector<char> scrambled(512);
    ASSERT_EQ(qorEncryptToHTTPString("action=check", scrambled.data(), (int)scrambled.size(), 0), 1);
    struct Case {
        std::string body;
        std::string head; // what the reply starts with
    };
    const Case cases[] = {
        { "action=check", "retval=ok&error=true&message=" },
        { scrambled.data(), "retval=ok&error=true&message=" },
        { "action=check&qorid=ANN", "retval=ok&address=" },
        { "action=getstats&id=ANN", "retval=ok&data=" },
        { "action=message&game=-1&player=0&data=", "retval=ok&data=" },
        // A poll's action anywhere but at the head is not a poll.
        { "game=-1&action=message&data=", "retval=error" },
        { "action=message", "retval=error" },
        { "action=nosuch", "retval=error" },
        { "", "retval=error" },
    };
    for (const Case& c : cases) {
        std::string reply = server.HandleHttpBody(c.body);
        EXPECT_EQ(reply.compare(0, c.head.size(), c.head), 0) << c.body << " -> " << reply;
        if (c.head == "retval=error") {
            EXPECT_EQ(reply, c.head) << c.body;
        }
    }
}

} // namespace
