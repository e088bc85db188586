// bench_PartyServerBench [SERVER]: the party server program (lexitrope2-server) holding silent
// tables: for no games, 1,000 and 2,000 games of four seats each on TCP, saying nothing but their
// keep-alive every 10 s as the game does, it prints the server's processor time over 10 s and a
// fresh join's latency (the median of 30 joins from another network, each into a new game); then
// the server's peak memory while one seat asks for the game's state flat out by TCP, reading
// nothing, with a mate at its table. The seats come from addresses of 127/8 (all of it this
// machine), 64 seats in 16 games an address, as the server's bounds allow one address.
// LEX_BENCH_JOINS=N times N joins a measurement instead of 30 (to profile the server by).
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/PartyCrowd.h"
#include "support/PartyRecords.h"
#include "support/ServerUnderTest.h"
#include "support/TestEnv.h"

namespace {

using namespace lextest::crowd;
typedef std::chrono::steady_clock Clock;

// The process's processor time (user and system) in seconds, from /proc.
double CpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    long utime = 0, stime = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14)
            utime = atol(f.c_str());
        if (i == 15)
            stime = atol(f.c_str());
    }
    return (double)(utime + stime) / (double)sysconf(_SC_CLK_TCK);
}

long StatusKiB(pid_t pid, const char* key)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    size_t n = strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0)
            return atol(line.c_str() + n);
    return -1;
}

// The seats' links, kept alive as the game keeps them and drained of what the server sends.
struct Crowd {
    std::mutex lock;
    std::vector<int> links;
    std::atomic<bool> stop { false };
    std::thread keeper;

    void Start()
    {
        keeper = std::thread([this] {
            const std::string alive = lextest::PartyRecord(QORMULTICLIENT_SEND_KEEP_ALIVE, 0, 0, std::string());
            while (!stop) {
                std::vector<int> now;
                {
                    std::lock_guard<std::mutex> g(lock);
                    now = links;
                }
                for (int fd : now) {
                    (void)!send(fd, alive.data(), alive.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                    Closed(fd);
                }
                for (int i = 0; i < 100 && !stop; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    void Stop()
    {
        stop = true;
        if (keeper.joinable())
            keeper.join();
        for (int fd : links)
            close(fd);
    }
};

// Seats four to a game, on TCP, until the server holds `games` of them.
bool SeatGames(int http, int tcp, Crowd* crowd, int* made, int games)
{
    for (; *made < games; ++*made) {
        int a = *made / 16;
        Client c { "127.10." + std::to_string(a / 250) + "." + std::to_string(a % 250 + 1), "" };
        std::string code = "silent" + std::to_string(*made);
        for (int k = 0; k < 4; ++k) {
            Seat s;
            int fd = -1;
            if (!Join(http, c, code, &s) || (fd = Link(tcp, c, s)) < 0) {
                fprintf(stderr, "bench: seat %d of game %d was not seated: %s\n", k, *made, s.refusal.c_str());
                return false;
            }
            std::lock_guard<std::mutex> g(crowd->lock);
            crowd->links.push_back(fd);
        }
    }
    return true;
}

// A fresh join's round trip: the median of 30, each from an address of another network into a game
// of its own that it leaves at once.
double JoinMs(int http, int round)
{
    std::vector<double> ms;
    // LEX_BENCH_JOINS: more joins a measurement than 30, to profile them by.
    const int joins = getenv("LEX_BENCH_JOINS") ? std::max(30, atoi(getenv("LEX_BENCH_JOINS"))) : 30;
    for (int i = 0; i < joins; ++i) {
        Client c { "127.20." + std::to_string(round) + "." + std::to_string(i % 250 + 1), "" };
        Seat s;
        auto t0 = Clock::now();
        bool joined = Join(http, c, "fresh" + std::to_string(round) + "x" + std::to_string(i), &s);
        double took = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (joined)
            ms.push_back(took);
        // The seat leaves at once, as a player who closes the lobby does.
        std::string bye = lextest::PartyRecord(QORMULTICLIENT_SEND_EXIT_GAME, 0, s.index, std::string());
        Post(http, c,
            "action=message&game=" + std::to_string(s.game) + "&player=" + std::to_string(s.index)
                + "&token=" + s.Token() + "&data=" + bye);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    if (ms.empty())
        return -1;
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

struct Figures {
    int games;
    double cpuPercent;
    double joinMs;
};

Figures Measure(pid_t pid, int http, int games, int round)
{
    // The seats' joins settle first (their games' first rounds dealt, their hello deadlines past).
    std::this_thread::sleep_for(std::chrono::seconds(6));
    double c0 = CpuSeconds(pid);
    auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    double c1 = CpuSeconds(pid);
    double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    Figures f { games, (c1 - c0) / wall * 100.0, JoinMs(http, round) };
    printf("%5d games of 4 silent seats: server %.2f %% of a core over %.0f s; a fresh join %.3f ms (median of 30)\n",
        games, f.cpuPercent, wall, f.joinMs);
    fflush(stdout);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    const char* exe = argc > 1 ? argv[1] : LEX_SERVER_EXE;
    RaiseDescriptorLimit();
    std::string dir = lextest::MakeTempDir("lexpartybench");
    int web = lextest::FreePort(), http = lextest::FreePort(), tcp = lextest::FreePort();
    lextest::ServerUnderTest server;
    if (server.Start({ exe, "--port", std::to_string(web), "--data", dir + "/server.db", "--key",
            LEX_SOURCE_DIR "/data/online/scrambler.key", "--party-port", std::to_string(http), "--party-tcp-port",
            std::to_string(tcp), "--party-max-games", "2100" })
        <= 0) {
        fprintf(stderr, "bench: the server did not start: %s\n", server.Error().c_str());
        return 1;
    }
    Crowd crowd;
    crowd.Start();
    std::vector<Figures> figures;
    int made = 0;
    figures.push_back(Measure(server.Pid(), http, 0, 0));
    for (int games : { 1000, 2000 }) {
        auto t0 = Clock::now();
        if (!SeatGames(http, tcp, &crowd, &made, games))
            return 1;
        printf("      %d games seated in %.1f s\n", games,
            std::chrono::duration<double>(Clock::now() - t0).count());
        figures.push_back(Measure(server.Pid(), http, games, (int)figures.size()));
    }
    for (const Figures& f : figures)
        if (f.games)
            printf("%5d games: %.2f %% of a core; a fresh join %.3f ms, %.1f times the empty server's %.3f ms\n",
                f.games, f.cpuPercent, f.joinMs, f.joinMs / figures[0].joinMs, figures[0].joinMs);

    // One seat's flood of state requests by TCP, with a mate at its table, beside the 2,000 games.
    const Client flooder { "127.30.0.1", "" }, mate { "127.30.0.2", "" };
    Seat f, m;
    int mateFd = -1, fd = -1;
    if (!Join(http, mate, "flood", &m) || (mateFd = Link(tcp, mate, m)) < 0 || !Join(http, flooder, "flood", &f)
        || (fd = Link(tcp, flooder, f)) < 0) {
        fprintf(stderr, "bench: the flood's table was not seated\n");
        return 1;
    }
    std::string burst;
    for (int i = 0; i < 4000; ++i)
        burst += GetState(f);
    long rss0 = StatusKiB(server.Pid(), "VmRSS:"), peak0 = StatusKiB(server.Pid(), "VmHWM:");
    long asked = 0;
    size_t at = 0;
    double during = -1;
    std::thread joiner([&] {
        std::this_thread::sleep_for(std::chrono::seconds(5));
        during = JoinMs(http, 9);
    });
    for (auto until = Clock::now() + std::chrono::seconds(10); Clock::now() < until;) {
        ssize_t n = send(fd, burst.data() + at, burst.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            asked += ((long)at + n) / 56 - (long)at / 56;
            at = (at + (size_t)n) % burst.size();
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else {
            printf("the server let the flooding seat go\n");
            break;
        }
    }
    joiner.join();
    long rss1 = StatusKiB(server.Pid(), "VmRSS:"), peak1 = StatusKiB(server.Pid(), "VmHWM:");
    printf("state flood: %ld requests in 10 s by one seat on TCP beside 2000 games; server memory %ld MiB before, "
           "%ld MiB after, peak %ld MiB (grew %ld MiB); a fresh join meanwhile %.3f ms\n",
        asked, rss0 / 1024, rss1 / 1024, peak1 / 1024, (peak1 - peak0) / 1024, during);
    close(fd);
    close(mateFd);
    crowd.Stop();
    server.Stop();
    lextest::RemoveTree(dir);
    return 0;
}
