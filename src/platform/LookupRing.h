// Path look-ups that the kernel runs for the program, many at once, through an io_uring.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A thread that must look up many paths, each of which may wait for the disk, hands them to
// the kernel here and does other work meanwhile: the kernel's own workers do the waiting,
// several at a time. Each look-up is relative to a base directory, follows no link, does not
// leave the base's file system and never climbs above the base; it opens nothing (a path that
// turns out to exist is closed again at once). Where io_uring is missing or refused (an old
// kernel, a sandbox that filters it, a system that turned it off), isOpen() is false and the
// caller does without. One thread uses a ring at a time.
class LookupRing final
{
public:
    // How many look-ups may be in flight at once.
    struct Depth
    {
        unsigned lookUps;
    };
    // A ring for at most depth look-ups at once, relative to base (an open directory, which
    // must stay open while the ring lives).
    LookupRing(int base, Depth depth);
    // Waits for the look-ups in flight, then closes the ring.
    ~LookupRing();
    LookupRing(const LookupRing &) = delete;
    LookupRing &operator=(const LookupRing &) = delete;

    bool isOpen() const { return m_ring >= 0; }
    // How many more look-ups may be queued now.
    unsigned room() const { return m_depth - m_busy; }
    unsigned inFlight() const { return m_busy; }

    struct Done
    {
        std::uint64_t tag;
        int error; // 0 when the path exists, else the errno of the look-up (ENOENT, ELOOP, EXDEV, ...)
    };

    // Queues a look-up of path (relative to the base); its tag comes back from collect() once
    // it is done. False when the ring is full or not open.
    bool lookUp(const std::string &path, std::uint64_t tag);

    enum class Wait { No, ForOne };
    // Hands what is queued to the kernel and appends the finished look-ups to done; with
    // Wait::ForOne, first waits until at least one has finished (when any are queued or in
    // flight). When the ring fails, it is closed and every look-up not yet finished is handed
    // back with the error ECANCELED.
    void collect(Wait wait, std::vector<Done> &done);

private:
    void giveUp(std::vector<Done> &done);
    void reap(std::vector<Done> &done);

    int m_base;
    int m_ring = -1;
    unsigned m_depth = 0;
    unsigned m_busy = 0;              // queued or in flight
    unsigned m_queued = 0;            // queued, not yet handed to the kernel
    std::vector<std::string> m_paths; // one per slot, kept until the kernel has read it
    std::vector<std::uint64_t> m_tags;
    std::vector<unsigned> m_freeSlots;

    void *m_rings = nullptr; // the submission and completion rings, one mapping
    std::size_t m_ringsSize = 0;
    void *m_entries = nullptr; // the submission entries
    std::size_t m_entriesSize = 0;
    unsigned *m_sqHead = nullptr, *m_sqTail = nullptr, *m_sqMask = nullptr, *m_sqArray = nullptr;
    unsigned *m_cqHead = nullptr, *m_cqTail = nullptr, *m_cqMask = nullptr;
    void *m_cqes = nullptr;
};

} // namespace platform
