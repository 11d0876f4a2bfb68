// Cache-warming helper threads for the tree walk. They take directories from one shared
// heap in depth-first order, have the kernel look each up (where it can, many at a time),
// read each as the walk will, and put its sub-directories back.
#include "platform/ReadAhead.h"

#include "platform/DirectoryReader.h"
#include "platform/LookupRing.h"
#include "platform/VolumeLayout.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {
namespace {

// How many directories ahead of the walk must be found in memory, one after the other,
// before the helpers conclude that the tree is cached and end.
constexpr unsigned cachedRunToRetire = 64;

// How many look-ups each helper keeps with the kernel at a time.
constexpr unsigned lookUpsPerHelper = 8;

// The name looked up in a directory to bring its entries into memory: a name that is not
// there makes the kernel read the directory to find out. Should a file of that name exist, the
// walk reports it only where the mask matches it ("*.ini" does not): the leading dot keeps
// out directories only.
constexpr const char *absentName = ".quenvar-read-ahead";

// A tag for the look-up of a file, which hands nothing back.
constexpr std::uint64_t fileTag = ~std::uint64_t(0);

long blocksReadByThisProcess()
{
    // All threads, the kernel's workers for this process's rings among them.
    struct rusage usage;
    return ::getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_inblock : 0;
}

// The helpers' order of names: close to the walk's collation for the common names and
// cheap, with no locale. Where it differs, the helpers read a little out of the walk's order.
bool sooner(const std::string &a, const std::string &b)
{
    const int order = ::strcasecmp(a.c_str(), b.c_str());
    return order != 0 ? order < 0 : a < b;
}

void appendRank(std::string &order, std::uint32_t rank)
{
    // Big-endian, so that comparing the strings compares ranks level by level, and a
    // directory (a prefix) comes before everything below it.
    const char bytes[4] = {char(rank >> 24), char(rank >> 16), char(rank >> 8), char(rank)};
    order.append(bytes, 4);
}

} // namespace

ReadAhead::ReadAhead(const std::string &start, const VolumeLayout *layout, Helpers helpers, Distance distance,
                     const std::string &matchingSuffix)
    : m_layout(layout),
      m_distance(std::max<std::size_t>(distance.directories, 1)),
      m_matchingSuffix(matchingSuffix),
      m_start(start)
{
    struct stat st;
    if (helpers.count == 0 || ::stat(start.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    m_device = std::uint64_t(st.st_dev);
    // The start, open for the look-ups below it; where it cannot be opened as the directory
    // just seen, the helpers read without the kernel's look-ups.
    m_base = ::open(start.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat opened;
    if (m_base >= 0 && (::fstat(m_base, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino)) {
        ::close(m_base);
        m_base = -1;
    }
    m_blocksRead = blocksReadByThisProcess();
    m_pending.push_back({std::string(), start, std::uint64_t(st.st_ino)});
    try {
        for (unsigned i = 0; i < helpers.count; ++i)
            m_threads.emplace_back([this] { help(); });
    } catch (const std::system_error &) {
        // Fewer helpers, or none: the walk does not depend on them.
    }
}

ReadAhead::~ReadAhead()
{
    stop();
}

void ReadAhead::stop()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
    m_threads.clear();
    if (m_base >= 0)
        ::close(m_base);
    m_base = -1;
}

void ReadAhead::entered()
{
    const std::size_t now = m_entered.fetch_add(1) + 1;
    const std::size_t resumeAt = m_resumeAt.load();
    if (resumeAt != 0 && now >= resumeAt) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_resumeAt.store(0);
        m_wake.notify_all();
    }
}

ReadAhead::Helpers ReadAhead::helpersForThisMachine()
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const int count = ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
    return Helpers{unsigned(std::clamp(count, 1, 4))};
}

void ReadAhead::help()
{
    try {
        LookupRing ring(m_base, m_base >= 0 ? lookUpsPerHelper : 0);
        // The directories whose look-up is with the kernel, by slot; the tag is the slot.
        std::vector<Pending> lookingUp(ring.room());
        std::vector<unsigned> freeSlots;
        for (unsigned slot = 0; slot < lookingUp.size(); ++slot)
            freeSlots.push_back(slot);
        std::vector<std::string> files; // to be looked up, found by this helper
        std::vector<LookupRing::Done> done;
        std::vector<Pending> found;
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            if (m_stopping || m_retired)
                return;
            const auto mayTake = [this] { return m_taken < m_entered.load() + m_distance; };
            if (ring.isOpen()) {
                // Keep the ring full: the files found first, then the soonest directories.
                bool queued = false;
                for (; !files.empty() && ring.room() > 0; files.pop_back())
                    queued = ring.lookUp(files.back(), fileTag) || queued;
                while (!m_pending.empty() && ring.room() > 0 && mayTake()) {
                    std::pop_heap(m_pending.begin(), m_pending.end(), Later());
                    const unsigned slot = freeSlots.back();
                    freeSlots.pop_back();
                    lookingUp[slot] = std::move(m_pending.back());
                    m_pending.pop_back();
                    ++m_taken;
                    ring.lookUp(relative(lookingUp[slot].path) + absentName, slot);
                    queued = true;
                }
                if (queued || (m_ready.empty() && ring.inFlight() > 0)) {
                    // Hand them over; wait for the kernel only when there is nothing to read.
                    const LookupRing::Wait wait = queued ? LookupRing::Wait::No : LookupRing::Wait::ForOne;
                    lock.unlock();
                    done.clear();
                    ring.collect(wait, done);
                    lock.lock();
                    for (const LookupRing::Done &lookUp : done) {
                        if (lookUp.tag == fileTag)
                            continue;
                        m_ready.push_back(std::move(lookingUp[lookUp.tag]));
                        std::push_heap(m_ready.begin(), m_ready.end(), Later());
                        freeSlots.push_back(unsigned(lookUp.tag));
                    }
                    if (!done.empty())
                        m_wake.notify_all();
                    continue;
                }
            }

            Pending next;
            if (!m_ready.empty()) {
                std::pop_heap(m_ready.begin(), m_ready.end(), Later());
                next = std::move(m_ready.back());
                m_ready.pop_back();
            } else if (m_pending.empty()) {
                m_wake.wait(lock); // until another helper finds more, or the end
                continue;
            } else if (!mayTake()) {
                // Far enough ahead: wait until the walk has caught up by half the distance,
                // so that the walk wakes the helpers once per many directories, not for each.
                const std::size_t resumeAt = m_taken - m_distance + std::max<std::size_t>(m_distance / 2, 1);
                m_resumeAt.store(resumeAt);
                m_wake.wait(lock, [&] { return m_stopping || m_entered.load() >= resumeAt; });
                continue;
            } else {
                std::pop_heap(m_pending.begin(), m_pending.end(), Later());
                next = std::move(m_pending.back());
                m_pending.pop_back();
                ++m_taken;
            }
            lock.unlock();

            found.clear();
            readOne(next, found, ring.isOpen() ? &files : nullptr);
            const long blocksRead = blocksReadByThisProcess();

            lock.lock();
            // Directories read while nothing of this process, the walk included, came from the
            // disk: the cache is warm, the walk is not waiting for the disk, and helpers would
            // only compete with it (and, should they have fallen behind it, help it no more).
            if (blocksRead != m_blocksRead)
                m_cachedInARow = 0;
            else if (++m_cachedInARow >= cachedRunToRetire)
                m_retired = true;
            m_blocksRead = blocksRead;
            for (Pending &directory : found) {
                m_pending.push_back(std::move(directory));
                std::push_heap(m_pending.begin(), m_pending.end(), Later());
            }
            if (!found.empty())
                m_wake.notify_all();
        }
    } catch (...) {
        // Out of memory, most likely: this helper ends; the walk goes on without it.
    }
}

bool ReadAhead::matches(const char *name) const
{
    if (m_matchingSuffix.empty())
        return false;
    const std::size_t length = std::strlen(name);
    return length >= m_matchingSuffix.size() &&
           ::strcasecmp(name + length - m_matchingSuffix.size(), m_matchingSuffix.c_str()) == 0;
}

void ReadAhead::readOne(const Pending &directory, std::vector<Pending> &found, std::vector<std::string> *files) const
{
    // The start may be reached through links, as the walk's is; nothing below it is.
    const int fd = openDirectory(directory.path.data(), directory.path.size(), !directory.order.empty());
    if (fd < 0)
        return;
    struct stat st;
    std::vector<std::pair<std::string, std::uint64_t>> subdirectories;
    if (::fstat(fd, &st) == 0 && std::uint64_t(st.st_dev) == m_device && std::uint64_t(st.st_ino) == directory.inode) {
        // As the walk does: mount points are known by name and never looked at (a look at an
        // unreachable server's mount could hang); where the entries tell a sub-directory's
        // identity, no other sub-directory is looked at either.
        const DirectoryIdentity self{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
        const bool fromEntries = m_layout && m_layout->entriesSuffice() && m_layout->maySearch(st);
        DirectoryEntries entries(fd);
        DirectoryEntries::Entry entry;
        while (entries.next(entry)) {
            if ((entry.type == DT_REG || entry.type == DT_LNK) && matches(entry.name)) {
                // The walk will want its size: looked up by the kernel, or here.
                if (files)
                    files->push_back(relative(directory.path) + entry.name);
                else
                    ::fstatat(fd, entry.name, &st, 0);
                continue;
            }
            if ((entry.type != DT_DIR && entry.type != DT_UNKNOWN) || entry.name[0] == '.')
                continue;
            if (m_layout && m_layout->knowsMountPoints() && m_layout->isMountPoint(self, entry.name))
                continue;
            if (fromEntries && entry.type == DT_DIR) {
                subdirectories.emplace_back(entry.name, entry.inode);
                continue;
            }
            if (::fstatat(fd, entry.name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
                std::uint64_t(st.st_dev) == m_device)
                subdirectories.emplace_back(entry.name, std::uint64_t(st.st_ino));
        }
    }
    ::close(fd);

    std::sort(subdirectories.begin(), subdirectories.end(),
              [](const auto &a, const auto &b) { return sooner(a.first, b.first); });
    std::uint32_t rank = 0;
    for (auto &[name, inode] : subdirectories) {
        Pending child{directory.order, directory.path + name + '/', inode};
        appendRank(child.order, rank++);
        found.push_back(std::move(child));
    }
}

} // namespace platform
