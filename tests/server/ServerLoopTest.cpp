// The party server's loop parts on their own: the timer heap, the epoll set, the memory budget's
// shares and the HTTP head read as it arrives.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <random>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "EventLoop.h"
#include "HttpHead.h"
#include "LinkBudget.h"

namespace {

using lexserver::CEventLoop;
using lexserver::CHttpHeadReader;
using lexserver::CLoopTimer;

// Timers come due in the order of their deadlines, whatever order they were set, moved or cancelled
// in, and one whose owner went is never handed out.
TEST(ServerLoop, TimersComeDueInOrderAndGoWithTheirOwners)
{
    CEventLoop loop;
    ASSERT_TRUE(loop.Init());
    std::mt19937 random(7);
    std::vector<std::unique_ptr<CLoopTimer>> timers(500);
    std::vector<int64_t> when(timers.size());
    for (size_t i = 0; i < timers.size(); ++i) {
        timers[i].reset(new CLoopTimer);
        timers[i]->kind = (int)i;
        when[i] = (int64_t)(random() % 10000);
        loop.Schedule(timers[i].get(), when[i]);
    }
    // Moved later, moved earlier, earlier only (a later one is kept), cancelled, and gone.
    for (size_t i = 0; i < timers.size(); i += 5) {
        when[i] = (int64_t)(random() % 10000);
        loop.Schedule(timers[i].get(), when[i]);
    }
    for (size_t i = 1; i < timers.size(); i += 7) {
        int64_t by = (int64_t)(random() % 10000);
        loop.ScheduleBy(timers[i].get(), by);
        when[i] = std::min(when[i], by);
    }
    for (size_t i = 2; i < timers.size(); i += 11) {
        loop.Cancel(timers[i].get());
        when[i] = -1;
    }
    for (size_t i = 3; i < timers.size(); i += 13) {
        timers[i].reset();
        when[i] = -1;
    }
    size_t left = 0;
    for (int64_t w : when)
        left += w >= 0;
    EXPECT_EQ(loop.Timers(), left);
    EXPECT_EQ(loop.TakeDue(-1), nullptr);
    int64_t last = -1;
    size_t taken = 0;
    for (int64_t now = 0; now <= 10000; now += 250) {
        while (CLoopTimer* t = loop.TakeDue(now)) {
            ASSERT_GE(when[(size_t)t->kind], 0) << "a cancelled or freed timer came due";
            EXPECT_EQ(t->When(), when[(size_t)t->kind]);
            EXPECT_LE(t->When(), now);
            EXPECT_GE(t->When(), last);
            EXPECT_FALSE(t->Scheduled());
            last = t->When();
            ++taken;
        }
        EXPECT_GT(loop.NextDue(), now);
    }
    EXPECT_EQ(taken, left);
    EXPECT_EQ(loop.NextDue(), INT64_MAX);
}

// A socket with input is reported under its tag, one with room to write only when asked, and the
// wait ends at the first timer's deadline or at a wake from another thread.
TEST(ServerLoop, EpollReportsReadyLinksAndWaitsNoLongerThanTheFirstTimer)
{
    CEventLoop loop;
    ASSERT_TRUE(loop.Init());
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, sv), 0);
    ASSERT_TRUE(loop.Watch(sv[0], CEventLoop::kInput, 42));
    std::vector<lexserver::LoopEvent> events;
    EXPECT_EQ(loop.Wait(0, &events), 0);
    ASSERT_EQ(write(sv[1], "x", 1), 1);
    ASSERT_EQ(loop.Wait(1000, &events), 1);
    EXPECT_EQ(events[0].tag, 42u);
    EXPECT_TRUE(events[0].readable);
    EXPECT_FALSE(events[0].writable);
    char c;
    ASSERT_EQ(read(sv[0], &c, 1), 1);
    ASSERT_TRUE(loop.Watch(sv[0], CEventLoop::kInput | CEventLoop::kOutput, 43));
    ASSERT_EQ(loop.Wait(1000, &events), 1);
    EXPECT_EQ(events[0].tag, 43u);
    EXPECT_TRUE(events[0].writable);
    // Watched for output alone, input that waits is not reported.
    ASSERT_EQ(write(sv[1], "y", 1), 1);
    ASSERT_TRUE(loop.Watch(sv[0], CEventLoop::kOutput, 44));
    ASSERT_EQ(loop.Wait(1000, &events), 1);
    EXPECT_FALSE(events[0].readable);
    EXPECT_TRUE(events[0].writable);
    loop.Forget(sv[0]);
    EXPECT_EQ(loop.Wait(0, &events), 0);
    // Nothing ready: the wait is the timer's (a second's timeout cut to none), or a wake's.
    CLoopTimer t;
    loop.Schedule(&t, 5);
    EXPECT_EQ(loop.WaitMs(60000, 10), 0);
    EXPECT_EQ(loop.WaitMs(60000, 2), 3);
    EXPECT_EQ(loop.WaitMs(2, 0), 2);
    loop.Cancel(&t);
    EXPECT_EQ(loop.WaitMs(60000, 0), 60000);
    loop.Wake();
    EXPECT_EQ(loop.Wait(60000, &events), 0);
    close(sv[0]);
    close(sv[1]);
}

// Each share counts what it holds into the budget as it changes and gives it back as it goes, moved
// or destroyed, so the budget's total is what the live links hold.
TEST(ServerLoop, BudgetSharesAddUpToWhatTheLinksHold)
{
    lexserver::CMemoryBudget budget;
    budget.Init(1000);
    {
        lexserver::CBudgetShare a, b;
        a.Attach(&budget);
        b.Attach(&budget);
        a.Set(600);
        b.Set(300);
        EXPECT_EQ(budget.Used(), 900u);
        EXPECT_FALSE(budget.Over());
        b.Set(500);
        EXPECT_TRUE(budget.Over());
        lexserver::CBudgetShare c(std::move(b));
        EXPECT_EQ(budget.Used(), 1100u);
        std::vector<lexserver::CBudgetShare> moved;
        moved.push_back(std::move(c));
        moved.emplace_back();
        moved.back().Attach(&budget);
        moved.back().Set(50);
        EXPECT_EQ(budget.Used(), 1150u);
        moved.erase(moved.begin());
        EXPECT_EQ(budget.Used(), 650u);
    }
    EXPECT_EQ(budget.Used(), 0u);
    EXPECT_EQ(budget.Peak(), 1150u);
    // A buffer that drained gives its memory back.
    std::string backlog(200000, 'x');
    backlog.erase(0, 199000);
    EXPECT_LT(lexserver::KeepSmall(backlog), 20000u);
}

// A head read in any pieces, down to a byte at a time, gives the same fields as read whole, with
// each byte looked at once.
TEST(ServerLoop, AnHttpHeadIsReadOnceInAnyPieces)
{
    const std::string pad(240 * 1024, 'p');
    struct Case {
        const char* what;
        std::string head;
        int state;
        size_t length;
        bool expect;
        std::string forwarded;
    } cases[] = {
        { "a plain request", "POST /p HTTP/1.1\r\nHost: x\r\nContent-Length: 12\r\n\r\n", CHttpHeadReader::kDone, 12, false,
            "" },
        { "line ends without returns", "POST /p HTTP/1.1\nContent-length:  7 \n\n", CHttpHeadReader::kDone, 7, false, "" },
        { "a long padded head", "POST /p HTTP/1.1\r\nX-Pad: " + pad + "\r\nCONTENT-LENGTH: 3\r\n\r\n",
            CHttpHeadReader::kDone, 3, false, "" },
        { "expect and two forwarded lines",
            "POST /p HTTP/1.1\r\nExpect: 100-continue\r\nX-Forwarded-For: 1.2.3.4\r\nX-Forwarded-For: 5.6.7.8\r\n\r\n",
            CHttpHeadReader::kDone, 0, true, " 1.2.3.4, 5.6.7.8" },
        { "a negative length", "POST / HTTP/1.1\r\nContent-Length: -5\r\n\r\n", CHttpHeadReader::kDone,
            CHttpHeadReader::kBadLength, false, "" },
        { "two lengths that differ", "POST / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n",
            CHttpHeadReader::kDone, CHttpHeadReader::kBadLength, false, "" },
        { "the same length twice", "POST / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 5\r\n\r\n",
            CHttpHeadReader::kDone, 5, false, "" },
        { "a length past any request", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n",
            CHttpHeadReader::kDone, CHttpHeadReader::kBadLength, false, "" },
        { "a head without its end", "POST / HTTP/1.1\r\nHost: x\r\n", CHttpHeadReader::kMore, 0, false, "" },
        { "a head past the bound", "POST / HTTP/1.1\r\nX-Long: " + pad + pad, CHttpHeadReader::kTooLong, 0, false, "" },
    };
    for (const Case& c : cases)
        for (size_t piece : { c.head.size() + 10, (size_t)1, (size_t)7, (size_t)4096 }) {
            const std::string body = "BODY";
            std::string input;
            CHttpHeadReader reader;
            int state = CHttpHeadReader::kMore;
            std::string all = c.head + body;
            for (size_t at = 0; at < all.size() && state == CHttpHeadReader::kMore; at += piece) {
                input.append(all, at, piece);
                state = reader.Take(input, 256 * 1024);
            }
            SCOPED_TRACE(std::string(c.what) + " in pieces of " + std::to_string(piece));
            EXPECT_EQ(state, c.state);
            EXPECT_LE(reader.Scanned(), input.size());
            if (c.state != CHttpHeadReader::kDone)
                continue;
            EXPECT_EQ(reader.HeadSize(), c.head.size());
            EXPECT_EQ(reader.RequestLine(), c.head.substr(0, c.head.find_first_of("\r\n")));
            EXPECT_EQ(reader.ContentLength(), c.length);
            EXPECT_EQ(reader.Expects(), c.expect);
            EXPECT_EQ(reader.Forwarded(), c.forwarded);
            // Asked again, it answers as before without reading anything more.
            size_t scanned = reader.Scanned();
            EXPECT_EQ(reader.Take(input, 256 * 1024), CHttpHeadReader::kDone);
            EXPECT_EQ(reader.Scanned(), scanned);
        }
}

} // namespace
