// Warms the kernel's caches ahead of a tree walk, on helper threads of its own.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

class VolumeLayout;

// While it lives, helper threads read the directories that a depth-first walk from start
// will enter next, at most a given number of directories ahead of it, as the walk will read
// them: opened without following a link and checked to be the directory that its parent
// listed, its entries read, its sub-directories told from its mount points as the walk
// tells them, and the files the walk will report looked up. The kernel keeps what they
// read, so the walk finds it in memory instead of waiting for the disk. When everything they
// read ahead is in memory already, they end early: a cached tree needs no help.
//
// A helper alone waits for one read of the disk at a time. Where the kernel offers io_uring,
// each helper therefore first hands the look-ups of the next directories (a name looked up in
// a directory brings in both its inode and its entries) and of the files it found to the
// kernel, several at once, through a ring of its own (LookupRing), and reads a directory only
// once its look-up is done: the disk then has many reads to do at a time, not just one per
// helper. Where io_uring is missing or refused, the helpers read the directories themselves.
//
// The helpers hand nothing back and change nothing: the walk still reads every directory
// itself, in its own order. They judge each entry by the walk's own rules (EntryClassifier:
// no hidden directory, no link, no other file system) and share nothing with the rest of the
// program but this object and the walk's volume layout, which they only read; neither holds
// a Qt object.
class ReadAhead final
{
public:
    // How many helper threads (none starts nothing).
    struct Helpers
    {
        unsigned count;
    };
    // How many directories, counted in the order the helpers take them, they may be ahead of
    // the walk (at least one).
    struct Distance
    {
        std::size_t directories;
    };

    // start: the walk's start directory (native bytes, ending in the separator); layout: the
    // walk's, which must outlive this object (none: each sub-directory is looked up);
    // matchingSuffix: where the walk's mask is "*" and a suffix of ASCII characters, that
    // suffix in lower case, so that the helpers also look up the files the walk will report
    // (empty: files are not looked up).
    ReadAhead(const std::string &start, const VolumeLayout *layout, Helpers helpers, Distance distance,
              const std::string &matchingSuffix = std::string());
    ~ReadAhead();
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

    // The walk entered one more directory. Cheap: called on the walk's thread for each one.
    void entered();

    // Ends the helpers and waits for them. Safe to call more than once.
    void stop();

    // The helpers worth having on that many processors: one for each, at most maxHelpers, at
    // least one. They mostly wait for the disk, and on a cached tree they end early.
    static Helpers helpersFor(unsigned processors);
    // helpersFor() the processors that this process may run on.
    static Helpers helpersForThisMachine();
    // How far ahead that many helpers may be. The directories they take count against the
    // distance until the walk enters them, and while the ones the walk needs next are still
    // being looked up, helpers take later ones (the other sub-directories of those on the
    // walk's path), more of them the more look-ups they keep with the kernel. The distance
    // therefore grows with the helpers, so that those never fill it and leave the walk to
    // reach directories that no helper has read.
    static Distance distanceFor(Helpers helpers);

    // Enough helpers to keep a disk busy and find a tree's next directories quickly; more
    // would mostly compete with the walk, and with each other, for the processors.
    static constexpr unsigned maxHelpers = 16;

    // Tells from this process's reads from the disk when the tree is in memory: once a run of
    // directories has been taken and read, each with nothing coming from the disk meanwhile.
    // Taking is where it starts, since a directory's look-up is part of its reading: helpers
    // as far ahead as they may go read the directories whose look-ups have waited for the disk
    // one after the other, with nothing else coming from it, and that is no cached tree.
    class CachedRun final
    {
    public:
        // So many directories in a row found in memory end the helpers.
        static constexpr unsigned toRetire = 64;

        // One more directory read: taken when this process's reads stood at taken (or fewer),
        // read when they stood at now. True once the run is long enough.
        bool read(long taken, long now)
        {
            m_length = now == taken ? m_length + 1 : 0;
            return m_length >= toRetire;
        }

    private:
        unsigned m_length = 0;
    };

private:
    struct Pending
    {
        std::string order; // the position in the helpers' depth-first order: smaller is sooner
        std::string path;  // ending in the separator
        std::uint64_t inode;
        long blocksReadWhenTaken = 0; // this process's reads from the disk, as last seen, when taken
    };
    struct Later
    {
        bool operator()(const Pending &a, const Pending &b) const { return a.order > b.order; }
    };

    class LookUps;

    void help();
    // Takes the soonest directory to read (its look-up done first, where there are look-ups),
    // or waits: for more to be found, or for the walk to catch up. Called and returns with the
    // lock held; false after a wait, when nothing was taken.
    bool takeNext(std::unique_lock<std::mutex> &lock, Pending &next);
    // Reads the directory taken without the lock, notes whether it came from the disk, and
    // shares its sub-directories with the other helpers. files: as for readOne().
    void readAndShare(std::unique_lock<std::mutex> &lock, const Pending &directory, std::vector<Pending> &found,
                      std::vector<std::string> *files);
    // Reads one directory as the walk will and adds its sub-directories to found, in the
    // helpers' order; the files the walk will report are added to files for the kernel to look
    // up or, without files, looked up here.
    void readOne(const Pending &directory, std::vector<Pending> &found, std::vector<std::string> *files) const;
    // The sub-directories of one directory, by name, as the walk will take them (none where the
    // walk will find it swapped or unsearchable); files: as for readOne().
    std::vector<std::pair<std::string, std::uint64_t>> subdirectoriesOf(const Pending &directory,
                                                                        std::vector<std::string> *files) const;
    bool mayTake() const { return m_taken < m_entered.load() + m_distance; }
    bool matches(const char *name) const;
    // Takes the soonest directory found for a helper: counts it against the distance and notes
    // how much this process had read from the disk. Called with the lock held.
    Pending takeSoonestFound();
    static Pending takeSoonest(std::vector<Pending> &heap);
    static void add(std::vector<Pending> &heap, Pending directory);
    // The path of a directory or file below the start, relative to the start.
    std::string relative(const std::string &path) const { return path.substr(m_start.size()); }

    const VolumeLayout *const m_layout; // read only, by every helper
    const std::size_t m_distance;
    const std::string m_matchingSuffix;
    const std::string m_start;
    std::uint64_t m_device = 0; // the start's file system; set before the helpers start
    int m_base = -1;            // the start, open for the look-ups relative to it

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Pending> m_pending; // found, not yet taken: a heap, soonest first
    std::vector<Pending> m_ready;   // taken and looked up, to be read: a heap, soonest first
    std::size_t m_taken = 0;
    CachedRun m_cachedRun;
    long m_blocksRead = 0;  // this process's reads from the disk when a helper last looked
    bool m_retired = false; // the tree is in memory: no more reading ahead
    bool m_stopping = false;

    std::atomic<std::size_t> m_entered{0};
    std::atomic<std::size_t> m_resumeAt{0}; // nonzero while helpers wait for the walk to catch up

    std::vector<std::thread> m_threads;
};

} // namespace platform
