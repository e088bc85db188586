// The party game server's lifetime records: the records the loop holds, the allowance of recorded
// rounds, and the store threads that read and write a host's store while the loop goes on.
#include "GameServerImpl.h"

namespace lexserver {

GameServerLifeStats& GameServerImpl::Life(const std::string& qorid)
{
    if (qorid.empty()) {
        guestLife = GameServerLifeStats();
        return guestLife;
    }
    LifeEntry& e = life[qorid];
    e.used = NowMs();
    return e.stats;
}

bool GameServerImpl::Seated(const std::string& qorid)
{
    for (auto& g : games)
        for (auto& p : g->players)
            if (p->qorid == qorid)
                return true;
    return false;
}

void GameServerImpl::SweepLife(int64_t now)
{
    std::set<std::string> seatedIds;
    for (auto& g : games)
        for (auto& p : g->players)
            seatedIds.insert(p->qorid);
    std::vector<std::pair<int64_t, std::string>> idle;
    for (auto it = life.begin(); it != life.end();) {
        bool seated = seatedIds.count(it->first) != 0;
        if (seated)
            it->second.used = now;
        // The store holds every record; the loop keeps only those it shows.
        if (!seated && (Stored() || now - it->second.used >= s.lifeExpiryMs)) {
            it = life.erase(it);
            continue;
        }
        if (!seated)
            idle.push_back({ it->second.used, it->first });
        ++it;
    }
    const int64_t rate = kPartyRecordedRounds - kPartyRecordBurst;
    for (auto it = recordSpent.begin(); it != recordSpent.end();)
        it = it->second <= now * rate ? recordSpent.erase(it) : std::next(it);
    if (life.size() <= (size_t)s.maxLifeRecords)
        return;
    std::sort(idle.begin(), idle.end());
    for (size_t i = 0; i < idle.size() && life.size() > (size_t)s.maxLifeRecords; ++i)
        life.erase(idle[i].second);
}

bool GameServerImpl::MayRecord(const std::string& qorid, int64_t now)
{
    // The allowance refills evenly, one round each span / rate, and holds a burst's rounds at most:
    // in any span, the burst and the span's refill, kPartyRecordedRounds in all. A host's store
    // keeps the same allowance for every server on it (GameServerLifeChange::allowanceSpanMs); this
    // one spares it the rounds this server alone already knows are past it.
    auto it = recordSpent.find(qorid);
    int64_t spent = it == recordSpent.end() ? 0 : it->second;
    if (!PartyAllowanceSpend(&spent, now, s.recordSpanMs))
        return false;
    recordSpent[qorid] = spent;
    return true;
}

// ---- the store thread ----

void GameServerImpl::StartStore()
{
    storeStop = false;
    if (!s.loadLife && !s.changeLife)
        return;
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        wakePipe[0] = wakePipe[1] = -1;
        return;
    }
    for (int i = 0; i < kStoreThreads; ++i)
        storeThreads[i] = std::thread(&GameServerImpl::StoreRun, this, i);
}

void GameServerImpl::StopStore()
{
    {
        std::lock_guard<std::mutex> g(storeLock);
        storeStop = true;
    }
    for (int i = 0; i < kStoreThreads; ++i) {
        storeWake[i].notify_all();
        if (storeThreads[i].joinable())
            storeThreads[i].join();
    }
    std::lock_guard<std::mutex> g(storeLock);
    for (auto& jobs : storeJobs)
        jobs.clear();
    storeDone.clear();
    for (int& fd : wakePipe) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
}

void GameServerImpl::StoreRun(int which)
{
    std::deque<std::function<void()>>& jobs = storeJobs[which];
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> g(storeLock);
            storeWake[which].wait(g, [&] { return storeStop || !jobs.empty(); });
            // Changes queued before the stop are still made.
            if (jobs.empty())
                return;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        job();
    }
}

void GameServerImpl::ToStore(int which, std::function<void()> job)
{
    if (!StoreRunning()) {
        job();
        return;
    }
    {
        std::lock_guard<std::mutex> g(storeLock);
        storeJobs[which].push_back(std::move(job));
    }
    storeWake[which].notify_one();
}

void GameServerImpl::FromStore(std::function<void(int64_t now)> result)
{
    {
        std::lock_guard<std::mutex> g(storeLock);
        storeDone.push_back(std::move(result));
    }
    if (wakePipe[1] >= 0) {
        char byte = 1;
        (void)!write(wakePipe[1], &byte, 1);
    }
}

void GameServerImpl::TakeStoreResults(int64_t now)
{
    std::vector<std::function<void(int64_t)>> done;
    {
        std::lock_guard<std::mutex> g(storeLock);
        done.swap(storeDone);
    }
    if (wakePipe[0] >= 0) {
        char buf[64];
        while (read(wakePipe[0], buf, sizeof(buf)) > 0) {
        }
    }
    for (auto& r : done)
        r(now);
}

bool GameServerImpl::HaveLife(const std::string& qorid, HttpConn* waiting)
{
    if (!Stored() || life.count(qorid))
        return true;
    auto load = s.loadLife;
    if (!waiting || !waiting->mayWait || !StoreRunning()) {
        // A caller of its own (the tests' calls) reads the store in its turn.
        GameServerLifeStats l;
        int found = load(qorid, &l);
        LifeEntry& e = life[qorid];
        e.stats = found > 0 ? l : GameServerLifeStats();
        e.known = found >= 0;
        e.used = NowMs();
        return true;
    }
    waiting->waitingFor = qorid;
    if (loading.insert(qorid).second)
        ToStore(kStoreReads, [this, load, qorid] {
            GameServerLifeStats l;
            int found = load(qorid, &l);
            FromStore([this, qorid, found, l](int64_t now) { LifeArrived(qorid, found, l, now); });
        });
    return false;
}

void GameServerImpl::LifeArrived(const std::string& qorid, int found, const GameServerLifeStats& l, int64_t now)
{
    loading.erase(qorid);
    LifeEntry& e = life[qorid];
    e.stats = found > 0 ? l : GameServerLifeStats();
    e.known = found >= 0;
    e.used = now;
    ServeWaiting(qorid, now);
    if (!Seated(qorid))
        life.erase(qorid);
}

void GameServerImpl::ServeWaiting(const std::string& tag, int64_t now)
{
    // The requests that waited are answered now, as if they had just come.
    for (auto& c : http)
        if (c.fd >= 0 && c.waitingFor == tag) {
            c.waitingFor.clear();
            ServeHttp(c, now);
        }
}

bool GameServerImpl::ReadyToJoin(const std::string& qorid, const std::string& install, HttpConn* waiting)
{
    if (!s.ownsId)
        return HaveLife(qorid, waiting);
    std::string key = JoinKey(qorid, install);
    auto it = owners.find(key);
    if (it != owners.end())
        return !it->second || HaveLife(qorid, waiting);
    auto owns = s.ownsId;
    if (!waiting || !waiting->mayWait || !StoreRunning()) {
        bool owned = owns(qorid, install);
        owners[key] = owned;
        return !owned || HaveLife(qorid, nullptr);
    }
    waiting->waitingFor = key;
    if (loading.insert(key).second) {
        // Whose the ID is, and then its record, in one job: the join waits for both.
        auto load = s.loadLife;
        bool held = life.count(qorid) != 0;
        ToStore(kStoreReads, [this, owns, load, qorid, install, key, held] {
            bool owned = owns(qorid, install);
            GameServerLifeStats l;
            int found = owned && load && !held ? load(qorid, &l) : 1;
            FromStore([this, qorid, key, owned, found, held, l](int64_t now) {
                loading.erase(key);
                owners[key] = owned;
                if (owned && Stored() && !held && !life.count(qorid)) {
                    LifeEntry& e = life[qorid];
                    e.stats = found > 0 ? l : GameServerLifeStats();
                    e.known = found >= 0;
                    e.used = now;
                }
                ServeWaiting(key, now);
                owners.erase(key);
                if (Stored() && !Seated(qorid))
                    life.erase(qorid);
            });
        });
    }
    return false;
}

void GameServerImpl::ChangeLife(const std::vector<GameServerLifeChange>& changes)
{
    if (!s.changeLife || changes.empty())
        return;
    // A round's figures always go; a join's name and face (which the next join sets again) are let
    // go when the changes are far behind, so a flood of joins cannot make the queue grow without end.
    bool renameOnly = true;
    for (const GameServerLifeChange& c : changes)
        renameOnly = renameOnly && c.rename && c.rounds == 0 && c.score == 0;
    if (renameOnly) {
        std::lock_guard<std::mutex> g(storeLock);
        if (storeJobs[kStoreWrites].size() >= kMaxQueuedRenames)
            return;
    }
    auto change = s.changeLife;
    ToStore(kStoreWrites, [change, changes] {
        if (!change(changes))
            fprintf(stderr, "game server: the lifetime figures of %s and %zu more were not saved\n",
                changes[0].qorid.c_str(), changes.size() - 1);
    });
}

std::string GameServerImpl::LifeRecord(
    const std::string& name, int avatar, const GameServerLifeStats& life, bool welcome, int64_t unique)
{
    QorMultiClient_Server_Joined_Data d;
    d.m_sName = new char[name.size() + 1];
    memcpy(d.m_sName, name.c_str(), name.size() + 1);
    d.m_nAvatarIndex = avatar;
    d.m_nRoundsPlayed = life.roundsPlayed;
    d.m_nNumMedals = 4;
    d.m_pMedals = new int[4];
    for (int i = 0; i < 4; ++i)
        d.m_pMedals[i] = life.medals[i];
    d.m_nScore = life.score;
    d.m_nWelcome = welcome ? 1 : 0;
    d.m_nUnique = unique;
    unsigned char buf[512];
    int n = d.Put(buf, sizeof(buf));
    return std::string((const char*)buf, (size_t)n);
}

} // namespace lexserver
