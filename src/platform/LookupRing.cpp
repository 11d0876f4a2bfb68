// io_uring through its system calls alone: one ring, look-ups by IORING_OP_OPENAT2 with O_PATH.
//
// What it is for: a read-ahead helper that looked paths up itself would wait for the disk one
// read at a time. Handed to the kernel here, several look-ups wait at once, so the disk has
// many reads to order and do; the helper reads a directory only once its look-up is done.
//
// Its life: one ring per helper thread, made when the helper starts and closed when it ends.
// The constructor sets the ring up and maps its two rings and its submission entries; each
// slot holds a path (kept until the kernel is done with it) and its caller's tag. lookUp()
// fills a submission entry, collect() hands the queued ones to the kernel and reaps what has
// finished, closing at once the O_PATH descriptor of a path that exists. The destructor waits
// for what is in flight, then unmaps and closes the ring.
//
// On refusal: where the kernel has no io_uring, a sandbox filters it, it is turned off, it
// knows no openat2, or a mapping fails, the ring is never open and the helper reads the
// directories itself, as it would anyway. Should entering the ring fail later, it is closed
// and every look-up not yet finished comes back with ECANCELED; a kernel short of memory
// (EAGAIN, EBUSY) is retried at the next collect().
//
// Why not liburing: one operation, on one kind of ring, needs about a hundred lines of
// mapping and memory ordering here, against one more library to build with, to ship and to
// make optional for a program that must run without it where io_uring is refused anyway.
#include "platform/LookupRing.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/io_uring.h>
#include <linux/openat2.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {

// How every look-up resolves: below the base only, no link of any kind, no mount crossed.
// O_PATH opens nothing that could have an effect (no device, no pipe, no automount).
const struct open_how lookUpRules = {O_PATH | O_CLOEXEC | O_NOFOLLOW, 0,
                                     RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_NO_XDEV};

int setUp(unsigned entries, struct io_uring_params &params)
{
    return int(::syscall(__NR_io_uring_setup, entries, &params));
}

int enter(int ring, unsigned submit, unsigned minComplete, unsigned flags)
{
    return int(::syscall(__NR_io_uring_enter, ring, submit, minComplete, flags, nullptr, 0));
}

// Whether the kernel knows the one operation used here (io_uring itself may predate it).
bool supportsOpenat2(int ring)
{
    alignas(
        struct io_uring_probe) char buffer[sizeof(struct io_uring_probe) + 256 * sizeof(struct io_uring_probe_op)] = {};
    auto *probe = reinterpret_cast<struct io_uring_probe *>(buffer);
    if (::syscall(__NR_io_uring_register, ring, IORING_REGISTER_PROBE, probe, 256) != 0)
        return false;
    return probe->last_op >= IORING_OP_OPENAT2 && (probe->ops[IORING_OP_OPENAT2].flags & IO_URING_OP_SUPPORTED);
}

template <typename T>
T *at(void *base, unsigned offset)
{
    return reinterpret_cast<T *>(static_cast<char *>(base) + offset);
}

} // namespace

LookupRing::LookupRing(int base, Depth ringDepth) : m_base(base)
{
    const unsigned depth = ringDepth.lookUps;
    if (depth == 0)
        return;
    struct io_uring_params params;
    std::memset(&params, 0, sizeof params);
    params.flags = IORING_SETUP_CLAMP;
    const int ring = setUp(depth, params);
    if (ring < 0)
        return; // ENOSYS, EPERM (filtered or turned off), ENOMEM: the caller does without
    // One mapping for both rings (every kernel since 5.4), and a kernel that knows openat2.
    if (!(params.features & IORING_FEAT_SINGLE_MMAP) || !supportsOpenat2(ring)) {
        ::close(ring);
        return;
    }
    m_ringsSize = std::max<std::size_t>(params.sq_off.array + params.sq_entries * sizeof(unsigned),
                                        params.cq_off.cqes + params.cq_entries * sizeof(struct io_uring_cqe));
    m_rings = ::mmap(nullptr, m_ringsSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ring, IORING_OFF_SQ_RING);
    m_entriesSize = params.sq_entries * sizeof(struct io_uring_sqe);
    m_entries =
        ::mmap(nullptr, m_entriesSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ring, IORING_OFF_SQES);
    if (m_rings == MAP_FAILED || m_entries == MAP_FAILED) {
        if (m_rings != MAP_FAILED)
            ::munmap(m_rings, m_ringsSize);
        if (m_entries != MAP_FAILED)
            ::munmap(m_entries, m_entriesSize);
        m_rings = m_entries = nullptr;
        ::close(ring);
        return;
    }
    m_sqHead = at<unsigned>(m_rings, params.sq_off.head);
    m_sqTail = at<unsigned>(m_rings, params.sq_off.tail);
    m_sqMask = at<unsigned>(m_rings, params.sq_off.ring_mask);
    m_sqArray = at<unsigned>(m_rings, params.sq_off.array);
    m_cqHead = at<unsigned>(m_rings, params.cq_off.head);
    m_cqTail = at<unsigned>(m_rings, params.cq_off.tail);
    m_cqMask = at<unsigned>(m_rings, params.cq_off.ring_mask);
    m_cqes = at<void>(m_rings, params.cq_off.cqes);

    // Never more in flight than the submission ring holds, so the completions always fit.
    m_depth = std::min(depth, params.sq_entries);
    m_paths.resize(m_depth);
    m_tags.resize(m_depth);
    for (unsigned slot = m_depth; slot-- > 0;)
        m_freeSlots.push_back(slot);
    m_ring = ring;
}

LookupRing::~LookupRing()
{
    std::vector<Done> done;
    while (m_ring >= 0 && m_busy > 0)
        collect(Wait::ForOne, done);
    std::vector<Done> rest;
    giveUp(rest);
}

bool LookupRing::lookUp(const std::string &path, std::uint64_t tag)
{
    if (m_ring < 0 || m_freeSlots.empty())
        return false;
    const unsigned slot = m_freeSlots.back();
    m_freeSlots.pop_back();
    m_paths[slot] = path;
    m_tags[slot] = tag;

    const unsigned tail = *m_sqTail; // only this thread writes it
    const unsigned index = tail & *m_sqMask;
    auto *entry = static_cast<struct io_uring_sqe *>(m_entries) + index;
    std::memset(entry, 0, sizeof *entry);
    entry->opcode = IORING_OP_OPENAT2;
    entry->fd = m_base;
    entry->addr = reinterpret_cast<std::uint64_t>(m_paths[slot].c_str());
    entry->len = sizeof lookUpRules;
    entry->off = reinterpret_cast<std::uint64_t>(&lookUpRules);
    entry->user_data = slot;
    m_sqArray[index] = index;
    __atomic_store_n(m_sqTail, tail + 1, __ATOMIC_RELEASE);
    ++m_queued;
    ++m_busy;
    return true;
}

void LookupRing::collect(Wait waitForOne, std::vector<Done> &done)
{
    if (m_ring < 0)
        return;
    const std::size_t before = done.size();
    reap(done);
    bool wait = waitForOne == Wait::ForOne && done.size() == before && m_busy > 0;
    while (m_queued > 0 || wait) {
        const int result = enter(m_ring, m_queued, wait ? 1 : 0, wait ? IORING_ENTER_GETEVENTS : 0);
        if (result < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EBUSY) {
                // The kernel is short of memory for now: take what has finished, try later.
                reap(done);
                if (done.size() > before || !wait)
                    return;
                continue;
            }
            return giveUp(done);
        }
        m_queued -= std::min(m_queued, unsigned(result));
        reap(done);
        wait = wait && done.size() == before;
    }
}

void LookupRing::reap(std::vector<Done> &done)
{
    unsigned head = *m_cqHead;
    const unsigned tail = __atomic_load_n(m_cqTail, __ATOMIC_ACQUIRE);
    for (; head != tail; ++head) {
        const auto &completion = static_cast<const struct io_uring_cqe *>(m_cqes)[head & *m_cqMask];
        const auto slot = unsigned(completion.user_data);
        if (completion.res >= 0)
            ::close(completion.res); // the path exists; nothing was meant to stay open
        done.push_back({m_tags[slot], completion.res >= 0 ? 0 : -completion.res});
        m_freeSlots.push_back(slot);
        --m_busy;
    }
    __atomic_store_n(m_cqHead, head, __ATOMIC_RELEASE);
}

void LookupRing::giveUp(std::vector<Done> &done)
{
    if (m_ring < 0)
        return;
    // Closing the ring lets the kernel finish or cancel what it still holds on its own.
    ::close(m_ring);
    m_ring = -1;
    ::munmap(m_rings, m_ringsSize);
    ::munmap(m_entries, m_entriesSize);
    std::vector<bool> free(m_tags.size(), false);
    for (unsigned slot : m_freeSlots)
        free[slot] = true;
    for (unsigned slot = 0; slot < m_tags.size(); ++slot) {
        if (!free[slot])
            done.push_back({m_tags[slot], ECANCELED});
    }
    m_busy = m_queued = 0;
}

} // namespace platform
