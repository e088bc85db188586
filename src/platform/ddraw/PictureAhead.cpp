// The worker that decodes pictures ahead; see PictureAhead.h.
#include "platform/ddraw/PictureAhead.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/host/ImageKit.h"

namespace picahead {
namespace {

    struct Key {
        size_t size = 0, hash = 0;
        bool operator==(const Key& o) const { return size == o.size && hash == o.hash; }
    };

    Key KeyOf(const BYTE* data, size_t size)
    {
        return { size, std::hash<std::string_view>()(std::string_view((const char*)data, size)) };
    }

    struct Job {
        Key key;
        std::vector<BYTE> bytes;
    };

    struct Done {
        Key key;
        std::unique_ptr<CxImage> image;
    };

    // Made on first use and never destroyed: the worker may still wait on them while the program
    // ends, after the statics' destructors have run.
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        std::deque<Job> queue;
        std::deque<Done> done;
        bool bBusy = false; // the worker is decoding busyKey
        bool bDropBusy = false; // and what it makes of it is not wanted
        Key busyKey;
        unsigned nGeneration = 0; // Clear moves it on: what the worker was decoding then is dropped
        bool bStarted = false;
    };
    State* s_pState = nullptr;
    std::once_flag s_made;

    State& The()
    {
        std::call_once(s_made, [] { s_pState = new State; });
        return *s_pState;
    }

    void Work()
    {
        // Below the loop's thread: on a busy machine the frames come first, and a picture the worker
        // has not begun when it is needed is decoded on the loop.
        if (setpriority(PRIO_PROCESS, (id_t)syscall(SYS_gettid), 5) != 0)
            fprintf(stderr, "picahead: the worker keeps the loop's priority\n");
        State& st = The();
        std::unique_lock<std::mutex> lock(st.lock);
        for (;;) {
            st.changed.wait(lock, [&st] { return !st.queue.empty(); });
            Job job = std::move(st.queue.front());
            st.queue.pop_front();
            st.bBusy = true;
            st.bDropBusy = false;
            st.busyKey = job.key;
            unsigned generation = st.nGeneration;
            lock.unlock();
            // As the loop's own reader does it: a PNG of another depth is raised to 24 bits.
            std::unique_ptr<CxImage> image(
                new CxImage(job.bytes.data(), (unsigned long)job.bytes.size(), CXIMAGE_FORMAT_PNG));
            if (image->IsValid() && image->GetBpp() != 24)
                image->IncreaseBpp(24);
            lock.lock();
            st.bBusy = false;
            if (generation == st.nGeneration && !st.bDropBusy)
                st.done.push_back({ job.key, std::move(image) });
            st.bDropBusy = false;
        }
    }

} // namespace

void Queue(std::vector<BYTE> bytes)
{
    if (bytes.empty())
        return;
    Key key = KeyOf(bytes.data(), bytes.size());
    State& st = The();
    std::lock_guard<std::mutex> lock(st.lock);
    if (!st.bStarted) {
        // The worker lives as long as the program; it holds nothing a program's end must release.
        st.bStarted = true;
        std::thread(Work).detach();
    }
    st.queue.push_back({ key, std::move(bytes) });
    st.changed.notify_all();
}

std::unique_ptr<CxImage> Take(const BYTE* data, DWORD size)
{
    if (!data || size == 0)
        return nullptr;
    State& st = The();
    std::unique_lock<std::mutex> lock(st.lock);
    if (st.queue.empty() && st.done.empty() && !st.bBusy)
        return nullptr;
    Key key = KeyOf(data, size);
    for (auto it = st.done.begin(); it != st.done.end(); ++it)
        if (it->key == key) {
            std::unique_ptr<CxImage> image = std::move(it->image);
            st.done.erase(it);
            return image;
        }
    for (auto it = st.queue.begin(); it != st.queue.end(); ++it)
        if (it->key == key) {
            st.queue.erase(it);
            return nullptr;
        }
    // One the worker is decoding now is decoded here too rather than waited for: on a busy machine
    // the worker, below the loop's priority, may be far from done. Its result is dropped.
    if (st.bBusy && st.busyKey == key)
        st.bDropBusy = true;
    return nullptr;
}

void Clear()
{
    std::deque<Done> dropped; // freed outside the lock
    {
        State& st = The();
        std::lock_guard<std::mutex> lock(st.lock);
        st.queue.clear();
        dropped.swap(st.done);
        st.nGeneration++;
    }
}

int Decoded()
{
    State& st = The();
    std::lock_guard<std::mutex> lock(st.lock);
    return (int)st.done.size();
}

} // namespace picahead
