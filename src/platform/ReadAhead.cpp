// Cache-warming helper threads for the tree walk. They take directories from one shared
// heap in depth-first order, have the kernel look each up (where it can, many at a time),
// read each as the walk will, and put its sub-directories back.
#include "platform/ReadAhead.h"

#include "platform/DirectoryReader.h"
#include "platform/FileDescriptor.h"
#include "platform/LookupRing.h"
#include "platform/VolumeLayout.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sched.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {
namespace {

// How many look-ups each helper keeps with the kernel at a time.
constexpr unsigned lookUpsPerHelper = 8;

// How many directories ahead of the walk the helpers may be, for each helper.
constexpr std::size_t distancePerHelper = 256;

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
    return helpersFor(unsigned(std::max(count, 0)));
}

ReadAhead::Helpers ReadAhead::helpersFor(unsigned processors)
{
    return Helpers{std::clamp(processors, 1U, maxHelpers)};
}

ReadAhead::Distance ReadAhead::distanceFor(Helpers helpers)
{
    return Distance{distancePerHelper * std::max(helpers.count, 1U)};
}

// One helper's look-ups with the kernel: the files it found and the soonest directories,
// handed to its ring several at a time. A directory whose look-up is done is ready to be read;
// the look-up of a file hands nothing back.
class ReadAhead::LookUps final
{
public:
    LookUps(ReadAhead &owner, LookupRing &ring) : m_owner(owner), m_ring(ring), m_lookingUp(ring.room())
    {
        for (unsigned slot = 0; slot < m_lookingUp.size(); ++slot)
            m_freeSlots.push_back(slot);
    }

    // Where the helper's reading puts the files it finds, to be looked up.
    std::vector<std::string> &files() { return m_files; }

    // Keeps the ring full, hands the new look-ups to the kernel and takes in the finished ones;
    // waits for the kernel only when there is nothing to read. False when there was nothing to
    // hand over and nothing to wait for. Called and returns with the lock held.
    bool exchange(std::unique_lock<std::mutex> &lock)
    {
        const bool queued = queue();
        if (!queued && (!m_owner.m_ready.empty() || m_ring.inFlight() == 0))
            return false;
        lock.unlock();
        m_done.clear();
        m_ring.collect(queued ? LookupRing::Wait::No : LookupRing::Wait::ForOne, m_done);
        lock.lock();
        for (const LookupRing::Done &lookUp : m_done) {
            if (lookUp.tag == fileTag)
                continue;
            add(m_owner.m_ready, std::move(m_lookingUp[lookUp.tag]));
            m_freeSlots.push_back(unsigned(lookUp.tag));
        }
        if (!m_done.empty())
            m_owner.m_wake.notify_all();
        return true;
    }

private:
    // The files found first, then the soonest directories, as far as the walk lets them go.
    bool queue()
    {
        bool queued = false;
        for (; !m_files.empty() && m_ring.room() > 0; m_files.pop_back())
            queued = m_ring.lookUp(m_files.back(), fileTag) || queued;
        while (!m_owner.m_pending.empty() && m_ring.room() > 0 && m_owner.mayTake()) {
            const unsigned slot = m_freeSlots.back();
            m_freeSlots.pop_back();
            m_lookingUp[slot] = m_owner.takeSoonestFound();
            m_ring.lookUp(m_owner.relative(m_lookingUp[slot].path) + absentName, slot);
            queued = true;
        }
        return queued;
    }

    ReadAhead &m_owner;
    LookupRing &m_ring;
    std::vector<Pending> m_lookingUp; // by slot; the slot is the look-up's tag
    std::vector<unsigned> m_freeSlots;
    std::vector<std::string> m_files;
    std::vector<LookupRing::Done> m_done;
};

void ReadAhead::help()
{
    try {
        LookupRing ring(m_base, LookupRing::Depth{m_base >= 0 ? lookUpsPerHelper : 0});
        std::optional<LookUps> lookUps; // none where the kernel looks nothing up: plain reading
        if (ring.isOpen())
            lookUps.emplace(*this, ring);
        std::vector<Pending> found;
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stopping && !m_retired) {
            if (lookUps && lookUps->exchange(lock))
                continue;
            Pending next;
            if (takeNext(lock, next))
                readAndShare(lock, next, found, lookUps ? &lookUps->files() : nullptr);
        }
    } catch (...) {
        // Out of memory, most likely: this helper ends; the walk goes on without it.
    }
}

bool ReadAhead::takeNext(std::unique_lock<std::mutex> &lock, Pending &next)
{
    if (!m_ready.empty()) {
        next = takeSoonest(m_ready);
        return true;
    }
    if (m_pending.empty()) {
        m_wake.wait(lock); // until another helper finds more, or the end
        return false;
    }
    if (!mayTake()) {
        // Far enough ahead: wait until the walk has caught up by half the distance, so that
        // the walk wakes the helpers once per many directories, not for each.
        const std::size_t resumeAt = m_taken - m_distance + std::max<std::size_t>(m_distance / 2, 1);
        m_resumeAt.store(resumeAt);
        m_wake.wait(lock, [&] { return m_stopping || m_entered.load() >= resumeAt; });
        return false;
    }
    next = takeSoonestFound();
    return true;
}

void ReadAhead::readAndShare(std::unique_lock<std::mutex> &lock, const Pending &directory, std::vector<Pending> &found,
                             std::vector<std::string> *files)
{
    lock.unlock();
    found.clear();
    readOne(directory, found, files);
    const long blocksRead = blocksReadByThisProcess();
    lock.lock();

    // Directories taken and read while nothing of this process, the walk and the kernel's
    // look-ups included, came from the disk: the cache is warm, the walk is not waiting for
    // the disk, and helpers would only compete with it (and, should they have fallen behind
    // it, help it no more).
    if (m_cachedRun.read(directory.blocksReadWhenTaken, blocksRead))
        m_retired = true;
    m_blocksRead = blocksRead;
    for (Pending &child : found)
        add(m_pending, std::move(child));
    if (!found.empty())
        m_wake.notify_all();
}

ReadAhead::Pending ReadAhead::takeSoonestFound()
{
    Pending soonest = takeSoonest(m_pending);
    ++m_taken;
    // As last seen by a helper: reads since then only make the directory look less cached.
    soonest.blocksReadWhenTaken = m_blocksRead;
    return soonest;
}

ReadAhead::Pending ReadAhead::takeSoonest(std::vector<Pending> &heap)
{
    std::pop_heap(heap.begin(), heap.end(), Later());
    Pending soonest = std::move(heap.back());
    heap.pop_back();
    return soonest;
}

void ReadAhead::add(std::vector<Pending> &heap, Pending directory)
{
    heap.push_back(std::move(directory));
    std::push_heap(heap.begin(), heap.end(), Later());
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
    auto subdirectories = subdirectoriesOf(directory, files);
    std::sort(subdirectories.begin(), subdirectories.end(),
              [](const auto &a, const auto &b) { return sooner(a.first, b.first); });
    std::uint32_t rank = 0;
    for (auto &[name, inode] : subdirectories) {
        Pending child{directory.order, directory.path + name + '/', inode};
        appendRank(child.order, rank++);
        found.push_back(std::move(child));
    }
}

std::vector<std::pair<std::string, std::uint64_t>> ReadAhead::subdirectoriesOf(const Pending &directory,
                                                                               std::vector<std::string> *files) const
{
    // The start may be reached through links, as the walk's is; nothing below it is.
    const FileDescriptor dir(openDirectory(directory.path.data(), directory.path.size(), !directory.order.empty()));
    struct stat st;
    if (!dir.valid() || ::fstat(dir.get(), &st) != 0 || std::uint64_t(st.st_dev) != m_device ||
        std::uint64_t(st.st_ino) != directory.inode)
        return {};
    std::vector<std::pair<std::string, std::uint64_t>> subdirectories;
    const EntryClassifier classifier(dir.get(), st, m_layout);
    DirectoryEntries entries(dir.get());
    DirectoryEntries::Entry entry;
    while (entries.next(entry)) {
        const EntryClassifier::Verdict verdict = classifier.classify(entry);
        switch (verdict.kind) {
        case EntryClassifier::Kind::Ignored:
            break;
        case EntryClassifier::Kind::Unsearchable:
            return {}; // the walk reads it as empty
        case EntryClassifier::Kind::Subdirectory:
            subdirectories.emplace_back(entry.name, verdict.inode);
            break;
        case EntryClassifier::Kind::File:
            // The walk will want its size: looked up by the kernel, or here.
            if (!matches(entry.name))
                break;
            if (files)
                files->push_back(relative(directory.path) + entry.name);
            else
                ::fstatat(dir.get(), entry.name, &st, 0);
            break;
        }
    }
    return subdirectories;
}

} // namespace platform
