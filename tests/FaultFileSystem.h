// A small file system served by this process through /dev/fuse, for faults that real disks
// show and a test machine cannot make: no fallocate, a quota that runs out, a write that
// fails part-way, a mount that never answers. Mounting needs root.
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class FaultFileSystem final
{
public:
    // Serving: one flat folder of files kept in memory. Dead: nothing ever answers, so every
    // look at the mount waits, until abort().
    enum class Behaviour { Serving, Dead };

    explicit FaultFileSystem(Behaviour behaviour = Behaviour::Serving, const QByteArray &at = QByteArray());
    ~FaultFileSystem();
    FaultFileSystem(const FaultFileSystem &) = delete;
    FaultFileSystem &operator=(const FaultFileSystem &) = delete;

    bool mounted() const { return m_mounted; }
    // Why it could not be mounted here.
    QString whyNot() const { return m_whyNot; }
    QByteArray root() const { return m_root; }
    QByteArray path(const char *name) const { return m_root + '/' + name; }

    // Writes that would make all the files together larger than this fail with EDQUOT once
    // what fits has been written (0: no quota).
    void setQuota(std::int64_t bytes) { m_quota = bytes; }
    // From now on, every write that starts past offset 0 with this byte fails with error (a
    // disk that fails part-way through writing a file, and again when the write is retried).
    void failWriteStartingWith(char byte, int error)
    {
        m_failByte = byte;
        m_failError = error;
    }

    // Ends the connection: every call waiting on the mount returns, and the mount reads as
    // gone from then on. Called from any thread; the mount itself is removed by the destructor.
    void abort();
    // Aborts unless disarmed within the given seconds, so that a test of something that
    // should not have waited fails rather than hangs. Whether it had to abort is kept.
    void abortIfStillWaitingAfter(int seconds);
    void disarm();
    bool hadToAbort() const { return m_hadToAbort; }

private:
    struct Node
    {
        std::uint32_t mode = 0;
        std::uint32_t nlink = 0;
        std::uint32_t uid = 0;
        std::uint32_t gid = 0;
        std::int64_t mtime = 0;
        std::string bytes;
    };

    void serve();
    void handle(const char *request, std::size_t length);
    std::int64_t totalSize() const;

    QByteArray m_root;
    bool m_ownsFolder = false;
    bool m_mounted = false;
    QString m_whyNot;
    std::atomic<int> m_fd{-1};
    int m_stop = -1;
    std::thread m_server;
    std::thread m_watchdog;
    std::mutex m_watchdogMutex;
    std::condition_variable m_watchdogWake;
    bool m_disarmed = false;
    std::atomic<bool> m_hadToAbort{false};

    std::atomic<std::int64_t> m_quota{0};
    std::atomic<char> m_failByte{0};
    std::atomic<int> m_failError{0};
    std::map<std::uint64_t, Node> m_nodes;        // by node id; 1 is the folder
    std::map<std::string, std::uint64_t> m_names; // the folder's entries
    std::uint64_t m_nextNode = 2;
};
