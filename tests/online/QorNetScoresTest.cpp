// The leaderboard client: row items and their escaping, the reply lookup, the scrambled cache in the
// preferences, and puts and gets through the shared queue to a loopback peer.
#include <climits>
#include <cstring>
#include <memory>

#include "game/online/QorNetScores.h"
#include "online/ScoresTestSupport.h"

using scorestest::Answer;

namespace {

// Each test gets its own client, set up on the shared g_QorServerPost after the base fixture is
// ready. Init receives null for language and region here, and the request headers expected further
// down then carry english and northamerica.
struct NetScores : scorestest::OnlineFixture {
    void SetUp() override
    {
        OnlineFixture::SetUp();
        ASSERT_TRUE(c->Init(&g_QorServerPost, "lex.test", "/Board/Svc", "lx2", "v1.1", nullptr, nullptr, 0,
            nullptr, nullptr));
    }
    void TearDown() override
    {
        // The client is ended before the base fixture is taken down, the reverse of the order in
        // SetUp.
        c->Term();
        OnlineFixture::TearDown();
    }
    // The cache round trip puts the output into the input, where the row readers look.
    void OutputToInput()
    {
        // The first argument names the preference entry and the third its section. Both calls must
        // use the same pair, or the read would not find what was just written.
        ASSERT_TRUE(c->WriteEntriesToIni("t", "ignored", "Scores"));
        ASSERT_TRUE(c->GetEntriesFromIni("t", "ignored", "Scores"));
    }
    std::unique_ptr<CQorNetScores> c { new CQorNetScores };
};

TEST_F(NetScores, ItemsAreEscapedNumberedAndReadBack)
{
    // An ampersand ends an item, so one inside a value is stored as a backslash and its octal
    // code: 046 octal is 38, the ampersand. The one at the end of the expected text is the
    // separator itself.
    EXPECT_TRUE(c->AddEntryItem(1, "name", "a&b"));
    EXPECT_STREQ(c->GetOutput(), "name[1]=a\\046b&");
    // Row 0 is refused, yet the -1 below is accepted, so the row check is not simply "positive
    // only". Null, empty and over-long names are refused as well, and so is an over-long value.
    EXPECT_FALSE(c->AddEntryItem(0, "name", "x"));
    EXPECT_FALSE(c->AddEntryItem(1, "", "x"));
    EXPECT_FALSE(c->AddEntryItem(1, nullptr, "x"));
    EXPECT_FALSE(c->AddEntryItem(1, std::string(257, 'k').c_str(), "x"));
    EXPECT_FALSE(c->AddEntryItem(1, "big", std::string(98305, 'v').c_str()));
    EXPECT_TRUE(c->AddEntryItem(-1, "neg", 5));
    EXPECT_NE(strstr(c->GetOutput(), "neg[-1]=5&"), nullptr);

    // 2 to the 33rd is 8589934592, and adding 5 gives 8589934597. The number does not fit in 32
    // bits, so a narrowing anywhere on the way out or back would change the digits.
    const long long big = (1LL << 33) + 5;
    EXPECT_TRUE(c->AddEntryItem(2, "gameend", big));
    EXPECT_NE(strstr(c->GetOutput(), "gameend[2]=8589934597&"), nullptr);
    EXPECT_TRUE(c->AddEntryItem(2, "flag", true));
    EXPECT_TRUE(c->AddEntryItem(3, "flag", false));
    EXPECT_TRUE(c->AddEntryItem(4, "flag", "TRUE"));
    // The value holds the characters the item format itself uses (brackets, equals sign,
    // backslash) and a byte above 0x7f. It has to come back byte for byte after the round trip.
    EXPECT_TRUE(c->AddEntryItem(2, "word", "[x]=\\\xe9"));
    // Numbers are stored as given and judged only when read: "12abc" gives 12 from its leading
    // digits, and 99999999999 is held at INT_MAX.
    EXPECT_TRUE(c->AddEntryItem(2, "count", "12abc"));
    EXPECT_TRUE(c->AddEntryItem(3, "count", "99999999999"));
    // The Add calls fill the output while the Get calls below read the input, so nothing could be
    // read back before this step.
    OutputToInput();

    char buf[64];
    EXPECT_TRUE(c->GetEntryItem(1, "name", buf, sizeof(buf)));
    EXPECT_STREQ(buf, "a&b");
    EXPECT_TRUE(c->GetEntryItem(2, "word", buf, sizeof(buf)));
    EXPECT_STREQ(buf, "[x]=\\\xe9");
    EXPECT_FALSE(c->GetEntryItem(1, "name", buf, 3)); // "a&b" needs four bytes
    EXPECT_FALSE(c->GetEntryItem(0, "name", buf, sizeof(buf)));
    EXPECT_EQ(c->GetEntryItemInt64(2, "gameend", 0), big);
    EXPECT_EQ(c->GetEntryItemInt(2, "count", 0), 12);
    EXPECT_EQ(c->GetEntryItemInt(3, "count", 0), INT_MAX);
    // Row 9 was never written, so the caller's default comes back.
    EXPECT_EQ(c->GetEntryItemInt(9, "count", -3), -3);
    // For the stored flags in rows 2 to 4, the default passed is the opposite of the stored value,
    // so a lookup that missed its row would fail the check. Row 7 does not exist and does return
    // its default.
    EXPECT_TRUE(c->GetEntryItemBool(2, "flag", false));
    EXPECT_FALSE(c->GetEntryItemBool(3, "flag", true));
    EXPECT_TRUE(c->GetEntryItemBool(4, "flag", false));
    EXPECT_TRUE(c->GetEntryItemBool(7, "flag", true));
}

TEST_F(NetScores, ReplyLookup)
{
    // The value column counts only where found is true. A byte such as 0x01 or 0x80 ends a value
    // just as an ampersand or the end of the text does. An empty value is found when a separator
    // follows it ("a=&b=2") but counts as missing at the very end of the text ("a=1&b=").
    struct {
        const char* buffer;
        const char* key;
        bool found;
        const char* value;
    } cases[] = {
        { "retval=ok&rank=4", "rank", true, "4" },
        // A key is read whole: "rank[3]=" inside the daily-rank key is not it.
        { "dailyrank[3]=9&rank[3]=4", "rank[3]", true, "4" },
        { "dailyrank[3]=9", "rank[3]", false, "" },
        { "rank[3]=2&dailyrank[3]=9", "dailyrank[3]", true, "9" },
        { "retval=ok\nrank[3]=5", "rank[3]", true, "5" },
        { "a=1&b=x\x01y", "b", true, "x" },
        { "a=1&b=x\x80y", "b", true, "x" },
        { "a=1&b=", "b", false, "" },
        { "a=&b=2", "a", true, "" },
        { "a=1", "c", false, "" },
        { "a=x\\046y&", "a", true, "x&y" },
    };
    for (auto& t : cases) {
        // The buffer starts with other text so that the row expecting an empty value proves that
        // the lookup wrote to it.
        char out[16] = "junk";
        EXPECT_EQ(CQorNetScores::GetItemFromBuffer(t.buffer, t.key, out, sizeof(out)), t.found) << t.buffer;
        if (t.found) {
            EXPECT_STREQ(out, t.value) << t.buffer;
        }
    }
    char out[4];
    // A zero-sized buffer, a null reply and an empty key each give false.
    EXPECT_FALSE(CQorNetScores::GetItemFromBuffer("a=1", "a", out, 0));
    EXPECT_FALSE(CQorNetScores::GetItemFromBuffer(nullptr, "a", out, 4));
    EXPECT_FALSE(CQorNetScores::GetItemFromBuffer("a=1", "", out, 4));
}

TEST_F(NetScores, CacheIsScrambledAndRefusesBadValues)
{
    c->AddEntryItem(1, "name", "Ann");
    ASSERT_TRUE(c->WriteEntriesToIni("classic", "x", "Scores"));
    char stored[4096];
    // An ASSERT, because everything after it works on the stored text.
    ASSERT_GT(GetPrivateProfileString("Scores", "classic", "", stored, sizeof(stored), nullptr), 0);
    EXPECT_EQ(strstr(stored, "Ann"), nullptr);
    // The board in the header is the entry name given to WriteEntriesToIni. The header has no
    // ampersand at its end, so after a second write the two run together as
    // "language=englishgame=lx2".
    const std::string header = "game=lx2&board=classic&version=v1.1&region=northamerica&language=english";
    EXPECT_EQ(scorestest::Unscramble(stored), "name[1]=Ann&" + header);
    // Written again without emptying: the items, the first header and a second one.
    ASSERT_TRUE(c->WriteEntriesToIni("classic", "x", "Scores"));
    GetPrivateProfileString("Scores", "classic", "", stored, sizeof(stored), nullptr);
    EXPECT_EQ(scorestest::Unscramble(stored), "name[1]=Ann&" + header + header);

    EXPECT_FALSE(c->GetEntriesFromIni("absent", "x", "Scores"));
    WritePrivateProfileString("Scores", "empty", "", nullptr);
    EXPECT_FALSE(c->GetEntriesFromIni("empty", "x", "Scores"));
    // Readable text that was never scrambled is refused. The failed row read below shows that none
    // of it reached the input either.
    WritePrivateProfileString("Scores", "plain", "name[1]=Eve&", nullptr);
    EXPECT_FALSE(c->GetEntriesFromIni("plain", "x", "Scores"));
    char buf[16];
    EXPECT_FALSE(c->GetEntryItem(1, "name", buf, sizeof(buf)));
    // This entry has the outer form of a scrambled one, but its data is not accepted, so the form
    // alone is not enough.
    WritePrivateProfileString("Scores", "bad", "action=decrypt&type=qorenc1&key=0&data=qqqq", nullptr);
    EXPECT_FALSE(c->GetEntriesFromIni("bad", "x", "Scores"));

    // A client without Init refuses to write or add, and reports its state through the error code
    // rather than as a missing request.
    CQorNetScores idle;
    EXPECT_FALSE(idle.WriteEntriesToIni("classic", "x", "Scores"));
    EXPECT_FALSE(idle.AddEntryItem(1, "name", "x"));
    EXPECT_EQ(idle.UpdateServerComm(), QORNETSCORES_ERROR_NOT_INITIALIZED);
}

TEST_F(NetScores, PutReadsTheRanksAndEmptiesTheOutput)
{
    // The reply gives each of its four rank keys a different number (9, 4, 1 and 17), so a read
    // through the wrong key shows up as a wrong value.
    handler = [](const lextest::HttpPeerRequest&) {
        return Answer("retval=ok&dailyrank[3]=9&rank[3]=4&rank=1&dailyrank[2]=17");
    };
    // With an empty output no request is started, which is why the update and the cancel that
    // follow find none.
    EXPECT_EQ(
        c->BeginPutToServer("b", nullptr, 0, 3, nullptr, 0, nullptr), QORNETSCORES_ERROR_NOTHING_TO_SEND);
    EXPECT_EQ(c->UpdateServerComm(), QORNETSCORES_ERROR_NO_REQUEST);
    EXPECT_EQ(c->CancelServerComm(), QORNETSCORES_ERROR_NO_REQUEST);
    c->AddEntryItem(1, "name", "Ann");
    c->AddEntryItem(1, "score", 100);
    // The starting values occur nowhere in the reply, so 4 and 17 can only have been read from it.
    int rank = -5, daily = -5;
    char response[8] = "junk";
    // The rank is read from row 3 and the daily rank from row 2, each through its own target
    // pointer.
    ASSERT_EQ(c->BeginPutToServer("classic_daily", response, sizeof(response), 3, &rank, 2, &daily),
        QORNETSCORES_WORKING);
    // The response buffer is emptied when the put begins, so the caller does not see old text
    // while the request is under way.
    EXPECT_EQ(response[0], 0);
    // A client carries one request at a time, and a second put before the first has finished is
    // turned away.
    EXPECT_EQ(
        c->BeginPutToServer("classic_daily", nullptr, 0, 3, &rank, 0, nullptr), QORNETSCORES_ERROR_BUSY);
    EXPECT_EQ(Poll([&] { return c->UpdateServerComm(); }), QORNETSCORES_COMPLETED);
    EXPECT_EQ(rank, 4);
    EXPECT_EQ(daily, 17);
    // A completed put clears the output, so the next one starts without the rows already sent.
    EXPECT_EQ(c->GetOutputLength(), 0);
    auto bodies = Bodies();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0],
        "name[1]=Ann&score[1]=100&action=addscores&game=lx2&board=classic_daily&version=v1.1"
        "&region=northamerica&language=english");
    EXPECT_EQ(peer.Requests()[0].path, "/Board/Svc");

    // A negative row reads the plain key; a missing key leaves the target alone.
    c->AddEntryItem(1, "name", "Bo");
    // The plain "rank=1" gives 1. The reply has no dailyrank[5], so daily still holds the 17 from
    // the first put.
    ASSERT_EQ(c->BeginPutToServer("b", nullptr, 0, -1, &rank, 5, &daily), QORNETSCORES_WORKING);
    EXPECT_EQ(Poll([&] { return c->UpdateServerComm(); }), QORNETSCORES_COMPLETED);
    EXPECT_EQ(rank, 1);
    EXPECT_EQ(daily, 17);
}

TEST_F(NetScores, GetSendsTheRangeAndFailuresHoldTheTrackerUntilCancelled)
{
    std::string reply = "retval=ok&name[1]=Al&score[1]=70&name[2]=Bo";
    // The handler holds reply by reference, so assigning to it between requests changes what the
    // peer answers next.
    handler = [&](const lextest::HttpPeerRequest&) { return Answer(reply); };
    // The range must start at 1 or later and must not end before it starts, and a board is
    // required. These calls fail at once, leaving the client free for the valid get below.
    EXPECT_EQ(c->BeginGetFromServer("b", 5, 4, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0),
        QORNETSCORES_ERROR_BAD_ARGUMENT);
    EXPECT_EQ(c->BeginGetFromServer("b", 0, 4, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0),
        QORNETSCORES_ERROR_BAD_ARGUMENT);
    EXPECT_EQ(c->BeginGetFromServer(nullptr, 1, 4, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0),
        QORNETSCORES_ERROR_BAD_ARGUMENT);
    ASSERT_EQ(c->BeginGetFromServer("classic_daily", 1, 20, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0),
        QORNETSCORES_WORKING);
    EXPECT_EQ(Poll([&] { return c->UpdateServerComm(); }), QORNETSCORES_COMPLETED);
    EXPECT_EQ(Bodies().back(),
        std::string("action=getscores&board=classic_daily&game=lx2&version=v1.1&region=northamerica"
                    "&language=english&start=1&end=20"));
    // A completed get puts the reply into the input, where the same row readers used for the cache
    // find it.
    EXPECT_EQ(c->GetEntryItemInt(1, "score", 0), 70);
    char name[8];
    EXPECT_TRUE(c->GetEntryItem(2, "name", name, sizeof(name)));
    EXPECT_STREQ(name, "Bo");

    // A reply the queue does not accept: the failure is reported until the tracker is given back.
    reply = "error=busy";
    c->AddEntryItem(1, "name", "Ann");
    ASSERT_EQ(c->BeginPutToServer("b", nullptr, 0, 0, nullptr, 0, nullptr), QORNETSCORES_WORKING);
    EXPECT_EQ(Poll([&] { return c->UpdateServerComm(); }), QORNETSCORES_ERROR_UNKNOWN);
    // Asking again returns the same failure. The request keeps its place until CancelServerComm,
    // so the put below is still BUSY.
    EXPECT_EQ(c->UpdateServerComm(), QORNETSCORES_ERROR_UNKNOWN);
    // Unlike a completed put, a failed one leaves the output filled.
    EXPECT_GT(c->GetOutputLength(), 0);
    EXPECT_EQ(c->BeginPutToServer("b", nullptr, 0, 0, nullptr, 0, nullptr), QORNETSCORES_ERROR_BUSY);
    EXPECT_EQ(c->CancelServerComm(), QORNETSCORES_CANCELED);
    reply = "retval=ok";
    // The failed put left its entries in the output, so they are removed before the row is added
    // again.
    c->RemoveOutputEntries();
    c->AddEntryItem(1, "name", "Ann");
    ASSERT_EQ(c->BeginPutToServer("b", nullptr, 0, 0, nullptr, 0, nullptr), QORNETSCORES_WORKING);
    EXPECT_EQ(Poll([&] { return c->UpdateServerComm(); }), QORNETSCORES_COMPLETED);

    // Partner and channel ids go along when set; an over-long request is refused rather than cut.
    ASSERT_TRUE(
        c->Init(&g_QorServerPost, "lex.test", "/Board/Svc", "lx2", 7, "french", "europe", 0, "p1", "c2"));
    ASSERT_EQ(c->BeginGetFromServer("b", 1, 2, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0),
        QORNETSCORES_WORKING);
    EXPECT_EQ(Poll([&] { return c->UpdateServerComm(); }), QORNETSCORES_COMPLETED);
    EXPECT_EQ(Bodies().back(),
        std::string("action=getscores&board=b&game=lx2&version=7&region=europe&language=french&start=1&end=2"
                    "&partnerid=p1&channelid=c2"));
    EXPECT_EQ(c->BeginGetFromServer(
                  std::string(1000, 'b').c_str(), 1, 2, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0),
        QORNETSCORES_ERROR_BAD_ARGUMENT);
}

TEST_F(NetScores, RefusedPutsAndTheBinaryBlock)
{
    // This queue is only constructed and never started, so the put is refused. No request may
    // remain in flight afterwards.
    CQorServerPost stopped;
    CQorNetScores local;
    ASSERT_TRUE(local.Init(&stopped, "lex.test", "/f", "lx2", "v", nullptr, nullptr, 0, nullptr, nullptr));
    local.AddEntryItem(1, "a", "b");
    EXPECT_EQ(
        local.BeginPutToServer("b", nullptr, 0, 0, nullptr, 0, nullptr), QORNETSCORES_ERROR_POST_REFUSED);
    EXPECT_FALSE(local.IsRequestInFlight());

    std::vector<unsigned char> block(CQorNetScores::TEXT_SIZE, 0x41);
    // The block is accepted on its own. Only the put, which has to fit the entries and the header
    // in as well, finds the whole too big.
    ASSERT_TRUE(c->AppendBinaryData("bin=", block.data(), (int)block.size()));
    c->AddEntryItem(1, "a", "b");
    EXPECT_EQ(c->BeginPutToServer("b", nullptr, 0, 0, nullptr, 0, nullptr), QORNETSCORES_ERROR_TOO_BIG);
    // The body sent at the end holds just these two bytes, so nothing of the large block is left.
    // RemoveOutputEntries clears the rows but keeps the block, which follows the header with no
    // ampersand between them.
    ASSERT_TRUE(c->AppendBinaryData("bin=", "\x01\x02", 2));
    c->RemoveOutputEntries();
    c->AddEntryItem(1, "a", "b");
    ASSERT_EQ(c->BeginPutToServer("b", nullptr, 0, 0, nullptr, 0, nullptr), QORNETSCORES_WORKING);
    EXPECT_EQ(Poll([&] { return c->UpdateServerComm(); }), QORNETSCORES_COMPLETED);
    EXPECT_EQ(Bodies().back(),
        "a[1]=b&action=addscores&game=lx2&board=b&version=v1.1&region=northamerica&language=english"
        "bin=\x01\x02");
}

} // namespace
