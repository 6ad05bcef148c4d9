// SenderNameCache: the names of datagram senders, looked up on a thread of their own.
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

// A sender's text is its numeric address until the look-up of its name has come back, then
// the name. No caller waits on the resolver, however slow it is: each new sender is queued
// for a thread that looks names up one after the other. The most recently seen senders keep
// their text; beyond the capacity the least recently seen goes first.
class SenderNameCache {
public:
    // Turns address into its host's name (or its numeric form where it has none); false when
    // it cannot. Runs on the look-up thread and may take as long as the name service does.
    using Resolver = std::function<bool(const sockaddr_in& address, std::string& host)>;
    static constexpr std::size_t kDefaultCapacity = 256;
    // Senders waiting for a look-up; one seen while the queue is full is queued when seen again.
    static constexpr std::size_t kMaxPending = 64;

    explicit SenderNameCache(Resolver resolver = SystemResolver(), std::size_t capacity = kDefaultCapacity);
    // Never waits for a look-up under way: the thread ends on its own once it returns.
    ~SenderNameCache();
    SenderNameCache(const SenderNameCache&) = delete;
    SenderNameCache& operator=(const SenderNameCache&) = delete;

    // Writes the sender's text into text (capacity bytes, zero-terminated, cut to fit) and
    // queues the look-up of a sender not seen before. Allocates only for a new sender.
    void Text(const sockaddr_in& address, char* text, std::size_t capacity);

    // getnameinfo without flags: the host's name where one can be found, its numeric address
    // otherwise.
    static Resolver SystemResolver();

private:
    struct Shared;
    static void LookUpQueued(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> m_shared;
};
