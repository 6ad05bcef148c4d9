// The sender name cache: least recently used order, and the look-up thread behind it.
#include "simulator/SenderNameCache.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <list>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "platform/base/Mutex.h"

namespace {
// A look-up thread with nothing to do for this long ends; the next new sender starts another.
constexpr std::chrono::seconds kIdleEnd{5};
} // namespace

// Keeps a bounded table from IPv4 address to display text and fills in host names from a detached
// thread. Text answers at once from the table and queues an address that still needs a look-up;
// LookUpQueued takes it, calls the resolver with the lock released and writes the name back if the
// entry is still there. Both sides own this struct through a shared_ptr, so it outlives the cache
// object while a look-up is under way.
struct SenderNameCache::Shared {
    enum class State {
        Queued,   // waiting for the look-up thread
        Settled,  // looked up: the name, or the numeric address when there was none
        Unqueued, // the queue was full: queued when seen again
    };
    struct Entry {
        std::uint32_t address;
        std::string text;
        State state;
    };

    // The resolver and the capacity need no lock: the constructor sets them before a thread
    // exists, and afterwards they are just read.
    Resolver resolver;
    std::size_t capacity;
    Mutex lock;
    ConditionVariable queued;
    std::list<Entry> recent GUARDED_BY(lock); // most recently seen first
    // List iterators stay valid when other entries are moved or erased, so the index can hold
    // them.
    std::unordered_map<std::uint32_t, std::list<Entry>::iterator> index GUARDED_BY(lock);
    // Holds addresses, not entries, because an entry may be dropped while its address waits.
    std::deque<sockaddr_in> pending GUARDED_BY(lock);
    bool threadRunning GUARDED_BY(lock) = false;
    bool closing GUARDED_BY(lock) = false;

    // False when the queue is full.
    bool Queue(const sockaddr_in& address) REQUIRES(lock)
    {
        if (pending.size() >= kMaxPending)
            return false;
        pending.push_back(address);
        return true;
    }
};

SenderNameCache::SenderNameCache(Resolver resolver, std::size_t capacity) : m_shared(std::make_shared<Shared>())
{
    m_shared->resolver = std::move(resolver);
    // At least one entry, since Text reads the front of the list after making room.
    m_shared->capacity = capacity > 0 ? capacity : 1;
    m_shared->index.reserve(m_shared->capacity);
}

SenderNameCache::~SenderNameCache()
{
    {
        MutexLock guard(m_shared->lock);
        m_shared->closing = true;
        m_shared->pending.clear();
    }
    m_shared->queued.notify_all();
}

void SenderNameCache::Text(const sockaddr_in& address, char* text, std::size_t capacity)
{
    Shared& s = *m_shared;
    // The port is not part of the key: two senders on one host share an entry.
    const std::uint32_t key = address.sin_addr.s_addr;
    bool wake = false;
    MutexLock guard(s.lock);
    auto found = s.index.find(key);
    if (found != s.index.end()) {
        s.recent.splice(s.recent.begin(), s.recent, found->second);
    } else {
        // Room is made first: with capacity 2 and B seen after A, a new C drops A. The index goes
        // before the node, as the key is read from the node.
        if (s.recent.size() >= s.capacity) {
            s.index.erase(s.recent.back().address);
            s.recent.pop_back();
        }
        char numeric[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &address.sin_addr, numeric, sizeof numeric);
        s.recent.push_front({key, numeric, Shared::State::Unqueued});
        s.index.emplace(key, s.recent.begin());
    }
    Shared::Entry& entry = s.recent.front();
    if (entry.state == Shared::State::Unqueued && s.Queue(address)) {
        entry.state = Shared::State::Queued;
        wake = true;
    }
    if (capacity > 0) {
        const std::size_t length = std::min(entry.text.size(), capacity - 1);
        std::memcpy(text, entry.text.data(), length);
        text[length] = '\0';
    }
    if (!wake)
        return;
    if (!s.threadRunning) {
        try {
            std::thread(LookUpQueued, m_shared).detach();
            s.threadRunning = true;
        } catch (const std::system_error&) {
            // No thread now: the sender keeps its numeric text, and is queued for the next one.
            entry.state = Shared::State::Unqueued;
            // The lock has been held since the push, so the last element is the address just
            // queued.
            s.pending.pop_back();
        }
    }
    s.queued.notify_one();
}

void SenderNameCache::LookUpQueued(std::shared_ptr<Shared> shared)
{
    Shared& s = *shared;
    MutexLock guard(s.lock);
    for (;;) {
        s.queued.wait_for(guard, kIdleEnd, [&]() REQUIRES(s.lock) { return s.closing || !s.pending.empty(); });
        if (s.closing || s.pending.empty()) {
            // Cleared under the same lock that found the queue empty, so a later Text call sees it
            // and starts a new thread.
            s.threadRunning = false;
            return;
        }
        const sockaddr_in address = s.pending.front();
        s.pending.pop_front();
        if (!s.index.count(address.sin_addr.s_addr))
            continue; // gone from the cache meanwhile
        // Released during the look-up so that Text never waits for the name service.
        guard.unlock();
        std::string host;
        const bool named = s.resolver(address, host) && !host.empty();
        guard.lock();
        if (s.closing) {
            s.threadRunning = false;
            return;
        }
        // Searched again, because the entry may have been dropped while the lock was free.
        const auto found = s.index.find(address.sin_addr.s_addr);
        if (found == s.index.end())
            continue;
        if (named)
            found->second->text = std::move(host);
        // Also set after a failed look-up: the numeric text stays and is not looked up again while
        // the entry lives.
        found->second->state = Shared::State::Settled;
    }
}

SenderNameCache::Resolver SenderNameCache::SystemResolver()
{
    return [](const sockaddr_in& address, std::string& host) {
        char text[1025] = {};
        if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address, text, sizeof text, nullptr, 0,
                          0) != 0)
            return false;
        host = text;
        return true;
    };
}
