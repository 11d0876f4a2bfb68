// The tree scanner on small real trees: event order, filters, sizes, errors, re-entry.
#include "TestSupport.h"
#include "TmpfsMount.h"
#include "components/TreeScan.h"
#include "platform/Exception.h"
#include "platform/LookupRing.h"
#include "platform/ReadAhead.h"
#include "platform/VolumeLayout.h"
#include "platform/Wildcard.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <memory>
#include <optional>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

// Records every event as a line, with paths relative to the tree's root.
class EventLog
{
public:
    // Replaces the scanner's three event handlers with ones that capture this log, so the log must
    // stay at its address and outlive each Scan() that runs with them. A test that needs more from
    // an event saves the handler set here and calls it from its own.
    EventLog(TTreeScanner &scanner, const QString &root) : m_scanner(scanner), m_root(root)
    {
        scanner.OnDirectoryFound = [this](QObject *sender) { add(sender, QStringLiteral("dir ") + path()); };
        scanner.OnFileFound = [this](QObject *sender) {
            add(sender, QStringLiteral("file %1 %2").arg(path()).arg(m_scanner.FileSize()));
        };
        scanner.OnDirectoryDone = [this](QObject *sender) { add(sender, QStringLiteral("done ") + path()); };
    }

    QStringList lines;
    // Counts directory events that arrive with a size left over from an earlier file; scan()
    // expects it to stay 0.
    int nonZeroSizesAtDirectoryEvents = 0;

private:
    // Cuts the root off the scanner's current path. The root ends in a slash, so with root
    // "/tmp/t/" the path "/tmp/t/x/c.ini" becomes "R/x/c.ini", and the root itself becomes "R/". A
    // path outside the root is kept whole, so that a stray event shows up in a comparison.
    QString path() const
    {
        QString p = m_scanner.FileFound();
        return p.startsWith(m_root) ? QStringLiteral("R/") + p.mid(m_root.size()) : p;
    }
    void add(QObject *sender, const QString &line)
    {
        // On a mismatch QCOMPARE returns from add() at once, so the event is then missing from the
        // log as well.
        QCOMPARE(sender, &m_scanner);
        // Covers both "dir" and "done" lines, as neither starts with "file".
        if (!line.startsWith(QLatin1String("file")) && m_scanner.FileSize() != 0)
            ++nonZeroSizesAtDirectoryEvents;
        lines.append(line);
    }

    TTreeScanner &m_scanner;
    QString m_root;
};

// The kernel keeps one directory per live thread under /proc/self/task, so their number is the
// thread count, the calling thread included. Tests compare it before and after a scan to see that
// no helper thread stays behind.
int threadsOfThisProcess()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Tells which of the watched directories have been opened and closed again, by anyone, since
// they were watched, and in which order they were first opened.
class OpenedDirectories
{
public:
    // Non-blocking, because readEvents() reads until the queue is empty and would otherwise hang
    // on its last read.
    OpenedDirectories() : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~OpenedDirectories()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The destructor closes the descriptor, so a copy would close it a second time.
    OpenedDirectories(const OpenedDirectories &) = delete;
    OpenedDirectories &operator=(const OpenedDirectories &) = delete;

    // Has to run before the opens it is meant to catch, since inotify reports nothing from before
    // the watch. A directory is opened read-only, which is why its close arrives as
    // IN_CLOSE_NOWRITE. The watch number is kept with the path because events carry only the
    // number.
    bool watch(const QString &path)
    {
        const int wd = ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_CLOSE_NOWRITE);
        if (wd >= 0)
            m_paths.insert(wd, path);
        return wd >= 0;
    }
    // Takes in the pending events first, so that repeated calls, as from QTRY_VERIFY, see opens
    // that happen in between.
    bool contains(const QString &path)
    {
        readEvents();
        return m_opened.contains(path);
    }
    // True once some open of the directory has been closed again, which for a helper means that it
    // has finished reading it.
    bool closed(const QString &path)
    {
        readEvents();
        return m_closed.contains(path);
    }
    // Opens and closes a watched directory here: whatever anyone else opens after that comes
    // after it in inOrder().
    bool mark(const QString &path)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }
    // The watched directories opened, in the order they were first opened.
    QStringList inOrder()
    {
        readEvents();
        return m_order;
    }

private:
    void readEvents()
    {
        // The bytes are read in place as inotify_event structures, so the buffer needs their
        // alignment.
        alignas(struct inotify_event) char buffer[4096];
        ssize_t n;
        // One read can return several events, and the loop goes on until the queue is empty, when
        // the non-blocking read fails and ends it.
        while ((n = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + at);
                // An event is followed by len bytes of name, so the step is the fixed part plus
                // len. It is taken before the checks below, so that the continue cannot stay on
                // the same event.
                at += ssize_t(sizeof(struct inotify_event) + event->len);
                if (event->len != 0) // a file in the watched directory, not the directory itself
                    continue;
                // An event without a known watch, such as a queue overflow with number -1, gives
                // an empty path; an overflow has neither of the two bits tested below and so
                // changes nothing.
                const QString path = m_paths.value(event->wd);
                // Later opens of the same directory are ignored, which keeps m_order a list of
                // first opens without duplicates.
                if ((event->mask & IN_OPEN) && !m_opened.contains(path)) {
                    m_opened.insert(path);
                    m_order.append(path);
                }
                if (event->mask & IN_CLOSE_NOWRITE)
                    m_closed.insert(path);
            }
        }
    }

    int m_fd;
    QHash<int, QString> m_paths;
    QSet<QString> m_opened;
    QSet<QString> m_closed;
    QStringList m_order;
};

// Runs make on a thread of its own on which io_uring cannot be set up, failing with error as
// under a sandbox's filter (EPERM) or on a kernel without it (ENOSYS); the threads that make
// starts inherit the filter. With error 0, make runs here, unfiltered. ringRefused tells
// whether a ring could not be opened on that thread.
template <typename Make>
auto madeWithIoUringRefused(int error, bool &ringRefused, Make make) -> decltype(make())
{
    // Opens a small ring just to see whether it can be opened; the ring is gone again when the
    // lambda returns.
    const auto tryRing = [] {
        const platform::LookupRing ring(AT_FDCWD, platform::LookupRing::Depth{4});
        return !ring.isOpen();
    };
    if (error == 0) {
        ringRefused = tryRing();
        return make();
    }
    // Stays default-constructed if the filter cannot be installed. For the unique_ptr made by the
    // read-ahead test that is null, which the test takes as the sign to skip.
    decltype(make()) made;
    ringRefused = false;
    // A seccomp filter applies to the thread that installs it and cannot be taken off again, so it
    // goes on a thread that ends here. The rest of the test process keeps its system calls. The
    // join below makes it sound to capture the locals by reference.
    std::thread([&] {
        // Loads the system call number and compares it with io_uring_setup. On a match the jump
        // offset 0 falls through to the line that returns the error; otherwise offset 1 skips that
        // line and the call is allowed. With EPERM, for example, the thread sees io_uring_setup
        // fail with errno EPERM while other calls go through.
        struct sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_io_uring_setup, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (unsigned(error) & SECCOMP_RET_DATA)),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        struct sock_fprog program = {sizeof filter / sizeof filter[0], filter};
        // Without no_new_privs the kernel refuses a filter from a process that lacks
        // CAP_SYS_ADMIN, so it must be set first.
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            ::syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0)
            return;
        // Tried after the filter is in place and on the same thread, so the answer holds for what
        // make() meets next.
        ringRefused = tryRing();
        made = make();
    }).join();
    return made;
}

} // namespace

// Each test function works in a temporary directory of its own: init() makes it and cleanup()
// removes it, for each data row anew. The functions ending in _data supply the rows that the
// function of the same name fetches with QFETCH. mkdir() and touch() build the tree with paths
// relative to that directory, and most tests then compare the events of a scan with a list.
class TreeScanTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // Ends in a slash, unlike m_dir->path(), so names can be appended directly and EventLog can
    // cut it off as a prefix.
    QString root() const { return m_dir->path() + QLatin1Char('/'); }

    // Creates missing parents too. A failed QVERIFY here marks the test as failed but returns only
    // from this helper, so the caller goes on.
    void mkdir(const QString &relative) { QVERIFY(QDir(m_dir->path()).mkpath(relative)); }
    void touch(const QString &relative, const QByteArray &bytes = QByteArray())
    {
        writeBytes(QFile::encodeName(root() + relative), bytes);
    }
    // Runs one scan with an EventLog attached and returns its lines. A null start means the
    // temporary directory. The paths in the lines are relative to root() even when the scan starts
    // further down, so a start of "missing" gives "R/missing/".
    QStringList scan(TTreeScanner &scanner, const QString &start = QString())
    {
        EventLog log(scanner, root());
        scanner.setInitialDirectory(start.isNull() ? m_dir->path() : start);
        scanner.Scan();
        // QCOMPARE contains a plain return, which does not compile in a function that returns a
        // QStringList, so it sits in a lambda that returns nothing.
        [&] { QCOMPARE(log.nonZeroSizesAtDirectoryEvents, 0); }();
        return log.lines;
    }
    // Keeps the paths of the "file" lines, in order, without their sizes. The path is taken as the
    // second field between spaces, so a path that itself contains a space would be cut short:
    // "file R/a.ini 5" gives "R/a.ini".
    QStringList foundFiles(const QStringList &lines)
    {
        QStringList files;
        for (const QString &l : lines) {
            if (l.startsWith(QLatin1String("file ")))
                files.append(l.section(QLatin1Char(' '), 1, 1));
        }
        return files;
    }

private Q_SLOTS:
    // Fixes the default locale, so that results that follow it do not depend on the settings of
    // the machine that runs the tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    // Destroying the QTemporaryDir deletes the tree. A test that changes permissions therefore has
    // to restore them first.
    void cleanup() { m_dir.reset(); }

    void reportsDepthFirstInCollationOrder_data()
    {
        QTest::addColumn<bool>("recursive");
        QTest::addColumn<QStringList>("events");
        // The paths at "done" show that the scanner's current path is not set back when a
        // directory ends: x/ ends with "R/x/c.ini", its last find, and both Y/ and the root end
        // with "R/Y/".
        QTest::newRow("recursive") << true << QStringList{"dir R/",   "file R/A.ini 1",   "file R/b.ini 2",
                                                          "dir R/x/", "file R/x/c.ini 3", "done R/x/c.ini",
                                                          "dir R/Y/", "done R/Y/",        "done R/Y/"};
        // Without recursion the sub-directories are still announced but not read, so c.ini is
        // missing and there is a single "done", the one for the start.
        QTest::newRow("not recursive") << false << QStringList{"dir R/",   "file R/A.ini 1", "file R/b.ini 2",
                                                               "dir R/x/", "dir R/Y/",       "done R/Y/"};
    }

    void reportsDepthFirstInCollationOrder()
    {
        QFETCH(bool, recursive);
        QFETCH(QStringList, events);
        // Created in another order than the expected one, and with notes.txt as a name that the
        // mask leaves out. The contents are 1, 2 and 3 bytes long so that a size reported for the
        // wrong file would show.
        touch(QStringLiteral("b.ini"), "bb");
        touch(QStringLiteral("A.ini"), "a");
        touch(QStringLiteral("notes.txt"));
        mkdir(QStringLiteral("Y"));
        mkdir(QStringLiteral("x"));
        touch(QStringLiteral("x/c.ini"), "ccc");

        TTreeScanner scanner(nullptr);
        QVERIFY(scanner.Recursive());
        QVERIFY(!scanner.SearchInProgress());
        scanner.setFileMask(QStringLiteral("*.ini"));
        scanner.setRecursive(recursive);
        bool inProgressDuringWalk = false;
        EventLog log(scanner, root());
        // The log's own handler is saved and called from the new one, so the events are still
        // recorded while the flag is sampled in the middle of the walk.
        auto record = scanner.OnFileFound;
        scanner.OnFileFound = [&](QObject *s) {
            inProgressDuringWalk = scanner.SearchInProgress();
            record(s);
        };
        scanner.setInitialDirectory(m_dir->path());
        scanner.Scan();
        QCOMPARE(log.lines, events);
        QVERIFY(inProgressDuringWalk);
        QVERIFY(!scanner.SearchInProgress());
        // The size of the last file does not linger after the scan.
        QCOMPARE(scanner.FileSize(), 0);
    }

    void normalisesTheInitialDirectory_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("normalised");
        // A null QString stands for an empty directory here; the expected value is the current
        // directory with a separator added.
        QTest::newRow("empty is the current directory") << QString() << QDir::currentPath() + QLatin1Char('/');
        QTest::newRow("root stays") << QStringLiteral("/") << QStringLiteral("/");
        // These two rows name a directory that does not exist, so the result can come from the
        // text alone.
        QTest::newRow("separator added") << QStringLiteral("/nonexistent/dir") << QStringLiteral("/nonexistent/dir/");
        QTest::newRow("separator kept") << QStringLiteral("/nonexistent/dir/") << QStringLiteral("/nonexistent/dir/");
    }

    void normalisesTheInitialDirectory()
    {
        QFETCH(QString, given);
        QFETCH(QString, normalised);
        TTreeScanner scanner(nullptr);
        // Keeps the row that starts at "/" from walking the whole file system.
        scanner.setRecursive(false);
        scanner.setInitialDirectory(given);
        QString duringWalk;
        scanner.OnDirectoryFound = [&](QObject *) {
            // Takes the value at the first directory event only; the later events of the "/" row
            // leave it alone.
            if (duringWalk.isNull())
                duringWalk = scanner.InitialDirectory();
        };
        scanner.Scan();
        QCOMPARE(duringWalk, normalised);
        // The property itself holds the normalised form afterwards, not the text that was set.
        QCOMPARE(scanner.InitialDirectory(), normalised);
    }

    // A start that does not exist raises no error: it is announced and ended like a directory
    // without entries.
    void aMissingStartDirectoryLooksEmpty()
    {
        TTreeScanner scanner(nullptr);
        scanner.setFileMask(QStringLiteral("*.ini"));
        QCOMPARE(scan(scanner, root() + QStringLiteral("missing")),
                 QStringList({QStringLiteral("dir R/missing/"), QStringLiteral("done R/missing/")}));
    }

    // The start directory has a hidden name itself, which shows that the rule applies to
    // directories found in the walk and not to the one the caller asked for.
    void hiddenFilesAreReportedButHiddenDirectoriesNotEntered()
    {
        mkdir(QStringLiteral(".start/.hidden"));
        mkdir(QStringLiteral(".start/shown"));
        touch(QStringLiteral(".start/.secret.ini"));
        touch(QStringLiteral(".start/.hidden/inside.ini"));
        touch(QStringLiteral(".start/shown/inside.ini"));
        TTreeScanner scanner(nullptr);
        scanner.setFileMask(QStringLiteral("*.ini"));
        const QStringList events = scan(scanner, root() + QStringLiteral(".start"));
        QCOMPARE(foundFiles(events),
                 QStringList({QStringLiteral("R/.start/.secret.ini"), QStringLiteral("R/.start/shown/inside.ini")}));
        // Not even a "dir" event may name it. Neither ".start" nor ".secret.ini" contains the text
        // looked for, so they cannot trip this check.
        QVERIFY(!events.join(QLatin1Char('\n')).contains(QLatin1String(".hidden")));
    }

    // The mask applies to files only. The directory matches "*.ini" and yet gives a "dir" event
    // and no "file" event, while the file inside it is found.
    void aDirectoryNamedLikeTheMaskIsWalkedButNotReported()
    {
        mkdir(QStringLiteral("setup.ini"));
        touch(QStringLiteral("setup.ini/inner.ini"));
        TTreeScanner scanner(nullptr);
        scanner.setFileMask(QStringLiteral("*.ini"));
        const QStringList events = scan(scanner);
        QVERIFY(events.contains(QStringLiteral("dir R/setup.ini/")));
        QCOMPARE(foundFiles(events), QStringList(QStringLiteral("R/setup.ini/inner.ini")));
    }

    void caseIsIgnoredInTheOrderButNamesDifferingInCaseAreBothReported()
    {
        for (const char *name : {"b.ini", "C.INI", "A.ini", "a.ini", "d.Ini"})
            touch(QString::fromLatin1(name));
        mkdir(QStringLiteral("sub"));
        mkdir(QStringLiteral("SUB"));
        TTreeScanner scanner(nullptr);
        scanner.setFileMask(QStringLiteral("*.ini"));
        const QStringList events = scan(scanner);
        // Without regard to case the order is a, a, b, c, d. A plain byte order would have put
        // C.INI before a.ini. The two names that differ only in case keep a fixed order, A.ini
        // first.
        QCOMPARE(foundFiles(events),
                 QStringList({QStringLiteral("R/A.ini"), QStringLiteral("R/a.ini"), QStringLiteral("R/b.ini"),
                              QStringLiteral("R/C.INI"), QStringLiteral("R/d.Ini")}));
        // Only the presence of both directories is checked, not which of them comes first.
        QVERIFY(events.contains(QStringLiteral("dir R/sub/")));
        QVERIFY(events.contains(QStringLiteral("dir R/SUB/")));
    }

    void sizesAreTheLow32BitsAsASignedNumber()
    {
        touch(QStringLiteral("small.ini"), "12345");
        const QByteArray big = QFile::encodeName(root() + QStringLiteral("big.ini"));
        const int fd = ::open(big.constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        // Extending by ftruncate gives the file its length without writing 3 GiB of data. A file
        // system or limit that refuses this leads to a skip.
        const bool sparse = ::ftruncate(fd, qint64(3) << 30) == 0;
        ::close(fd);
        if (!sparse)
            QSKIP("cannot make a sparse 3 GiB file here");
        TTreeScanner scanner(nullptr);
        scanner.setFileMask(QStringLiteral("*.ini"));
        const QStringList events = scan(scanner);
        QVERIFY(events.contains(QStringLiteral("file R/small.ini 5")));
        // 3 << 30 is 3221225472, which does not fit a signed 32-bit number; the same bits read as
        // signed are 3221225472 - 4294967296 = -1073741824.
        QVERIFY(events.contains(QStringLiteral("file R/big.ini %1").arg(std::int32_t(std::uint32_t(3u << 30)))));
    }

    void anEmptyMaskReportsNoFileButWalksEveryDirectory()
    {
        touch(QStringLiteral("a.ini"));
        mkdir(QStringLiteral("sub"));
        TTreeScanner scanner(nullptr);
        const QStringList events = scan(scanner);
        // The last "done" belongs to the root but still carries the path of sub/, the last one
        // found.
        QCOMPARE(events, QStringList({QStringLiteral("dir R/"), QStringLiteral("dir R/sub/"),
                                      QStringLiteral("done R/sub/"), QStringLiteral("done R/sub/")}));
    }

    void anExceptionFromAHandlerLeavesTheWalkWithSearchInProgress()
    {
        touch(QStringLiteral("a.ini"));
        touch(QStringLiteral("b.ini"));
        TTreeScanner scanner(nullptr);
        scanner.setFileMask(QStringLiteral("*.ini"));
        scanner.setInitialDirectory(m_dir->path());
        int files = 0;
        scanner.OnFileFound = [&](QObject *) {
            ++files;
            throw Exception(QStringLiteral("Unable to insert a line"));
        };
        // Taken before the scan, so that threads the process already has do not count against it.
        const int threadsBefore = threadsOfThisProcess();
        QVERIFY_THROWS_EXCEPTION(Exception, scanner.Scan());
        QTRY_COMPARE(threadsOfThisProcess(), threadsBefore); // the read-ahead ended with the walk
        QCOMPARE(files, 1);
        // An exception passes straight out of Scan(): b.ini is never reported, the flag stays set,
        // and the current path remains that of the file whose handler threw.
        QVERIFY(scanner.SearchInProgress());
        QCOMPARE(scanner.FileFound(), root() + QStringLiteral("a.ini"));
    }

    // The handler for outer/a.ini starts a second scan on the same scanner. The inner scan reports
    // x.ini and returns, and then the outer walk goes on with b.ini and o1/c.ini, so it must not
    // depend on state that the inner scan overwrites.
    void aScanStartedInsideAWalkRunsToItsEndFirst()
    {
        mkdir(QStringLiteral("outer/o1"));
        touch(QStringLiteral("outer/a.ini"));
        touch(QStringLiteral("outer/b.ini"));
        touch(QStringLiteral("outer/o1/c.ini"));
        mkdir(QStringLiteral("inner"));
        touch(QStringLiteral("inner/x.ini"));

        TTreeScanner scanner(nullptr);
        scanner.setFileMask(QStringLiteral("*.ini"));
        QStringList files;
        bool nested = false;
        bool inProgressAfterInner = true;
        scanner.OnFileFound = [&](QObject *) {
            files.append(scanner.FileFound().mid(root().size()));
            // Without this guard the handler would start another scan for x.ini, and so on without
            // end.
            if (!nested) {
                nested = true;
                scanner.setInitialDirectory(root() + QStringLiteral("inner"));
                scanner.Scan();
                inProgressAfterInner = scanner.SearchInProgress();
            }
        };
        scanner.setInitialDirectory(root() + QStringLiteral("outer"));
        scanner.Scan();
        QCOMPARE(files, QStringList({QStringLiteral("outer/a.ini"), QStringLiteral("inner/x.ini"),
                                     QStringLiteral("outer/b.ini"), QStringLiteral("outer/o1/c.ini")}));
        // The end of the inner scan clears the flag although the outer walk is still under way.
        QVERIFY(!inProgressAfterInner);
        // The outer walk does not put its own start back, so the property keeps what the handler
        // set.
        QCOMPARE(scanner.InitialDirectory(), root() + QStringLiteral("inner/"));
    }

    // The timer is queued before the scan and no event loop runs in the test, so it can fire only
    // if Scan() processes events itself. All three directories, the root, a/ and a/b/, see the
    // count at 1, which means the queue was drained before the first directory was announced.
    void theMessageQueueDrainsOncePerDirectory()
    {
        mkdir(QStringLiteral("a/b"));
        TTreeScanner scanner(nullptr);
        int delivered = 0;
        QStringList seenAt;
        scanner.OnDirectoryFound = [&](QObject *) { seenAt.append(QString::number(delivered)); };
        QTimer::singleShot(0, [&] { ++delivered; });
        scanner.setInitialDirectory(m_dir->path());
        scanner.Scan();
        QCOMPARE(seenAt, QStringList({QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}));
    }

    void linksToDirectoriesAreNotEnteredAndLinksToFilesCount()
    {
        mkdir(QStringLiteral("d"));
        touch(QStringLiteral("d/real.ini"), "abc");
        // Points back to the root of the tree, so a walk that followed it would go round in
        // circles.
        QCOMPARE(::symlink("..", QFile::encodeName(root() + QStringLiteral("d/loop")).constData()), 0);
        QCOMPARE(::symlink("real.ini", QFile::encodeName(root() + QStringLiteral("d/alias.ini")).constData()), 0);
        QCOMPARE(::symlink("gone", QFile::encodeName(root() + QStringLiteral("d/dangling.ini")).constData()), 0);
        // Matches the mask by name but leads to a directory, so it is neither a file to report nor
        // a directory to enter.
        QCOMPARE(::symlink("/", QFile::encodeName(root() + QStringLiteral("d/toroot.ini")).constData()), 0);
        // A named pipe matches the mask too, yet it is not a regular file and must not appear.
        QCOMPARE(::mkfifo(QFile::encodeName(root() + QStringLiteral("d/pipe.ini")).constData(), 0644), 0);
        TTreeScanner scanner(nullptr);
        scanner.setFileMask(QStringLiteral("*.ini"));
        const QStringList events = scan(scanner);
        QCOMPARE(foundFiles(events), QStringList({QStringLiteral("R/d/alias.ini"), QStringLiteral("R/d/real.ini")}));
        // The size is that of the target, the 3 bytes of "abc", and not the 8 characters of the
        // link's own text "real.ini".
        QVERIFY(events.contains(QStringLiteral("file R/d/alias.ini 3")));
        QVERIFY(!events.join(QLatin1Char('\n')).contains(QLatin1String("loop")));
    }

    void aNameThatIsNotUtf8IsReportedWithBytesThatOpenIt()
    {
        // The name is put together from bytes, because E9 followed by a dot is not valid UTF-8 and
        // need not survive a trip through QString.
        const QByteArray name = QFile::encodeName(root()) + "caf\xE9.ini";
        writeBytes(name, "[x]");
        TTreeScanner scanner(nullptr);
        scanner.setFileMask(QStringLiteral("*.ini"));
        scanner.setInitialDirectory(m_dir->path());
        QByteArray native;
        QString shown;
        scanner.OnFileFound = [&](QObject *) {
            native = scanner.FileFoundNative();
            shown = scanner.FileFound();
        };
        scanner.Scan();
        QCOMPARE(native, name);
        // The text form shows the bad byte as the four characters \xe9. It is meant for display,
        // and only the native form checked above names the file on disk.
        QCOMPARE(shown, root() + QStringLiteral("caf\\xe9.ini"));
        QCOMPARE(readBytes(native), QByteArray("[x]"));
        ::unlink(name.constData());
    }

    void aTreeAsDeepAsThePathLimitIsWalked()
    {
        // Made with relative calls, so it can reach past the limit that full paths have.
        int fd = ::open(QFile::encodeName(m_dir->path()).constData(), O_RDONLY | O_DIRECTORY);
        const int levels = 1600; // "dd/" each: about 4800 characters, beyond PATH_MAX
        // Each step makes a directory relative to the one held open, opens it and lets go of the
        // parent, so no call ever gets a long path and one descriptor is enough.
        for (int i = 0; i < levels; ++i) {
            QCOMPARE(::mkdirat(fd, "dd", 0755), 0);
            const int next = ::openat(fd, "dd", O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
            // By now fd is the 1001st level, so the path has about 3000 characters plus the root
            // and still fits within PATH_MAX. The file must therefore be found even though the
            // tree goes on much deeper.
            if (i == 1000)
                ::close(::openat(fd, "deep.ini", O_WRONLY | O_CREAT, 0644));
        }
        ::close(fd);

        TTreeScanner scanner(nullptr);
        scanner.setFileMask(QStringLiteral("*.ini"));
        int deepest = 0;
        QString found;
        scanner.OnDirectoryFound = [&](QObject *) { deepest = qMax(deepest, int(scanner.FileFound().size())); };
        scanner.OnFileFound = [&](QObject *) { found = scanner.FileFound(); };
        scanner.setInitialDirectory(m_dir->path());
        scanner.Scan();
        QVERIFY(found.endsWith(QLatin1String("/dd/deep.ini")));
        // A level adds the 3 characters of "dd/", so the longest path announced has to land within
        // 3 of PATH_MAX: a lower value would mean the walk gave up early, a higher one that it
        // went on past the limit.
        QVERIFY(deepest >= PATH_MAX - 3);
        QVERIFY(deepest < PATH_MAX + 3);
        QVERIFY(!scanner.SearchInProgress());
        // Full paths to the lowest levels are longer than the system calls accept, so the tree is
        // removed here with rm and not left to QTemporaryDir.
        QCOMPARE(runCommand(QStringLiteral("rm"), {QStringLiteral("-rf"), m_dir->path()}), 0);
    }

    void anotherFileSystemMountedInsideIsNotEntered_data()
    {
        QTest::addColumn<QString>("mountAt");
        QTest::addColumn<QString>("startThroughLinkTo");
        QTest::newRow("a plain name") << QStringLiteral("mnt") << QString();
        // The mount tables under /proc write a space in a mount point as an octal escape, so the
        // name there differs from the one in the directory.
        QTest::newRow("a name with a space") << QStringLiteral("mnt two") << QString();
        // The scan starts at via/, a link to d, so the path the walk sees for the mount,
        // via/sub/mnt, is not the path it was mounted at.
        QTest::newRow("deeper, the start reached through a link") << QStringLiteral("d/sub/mnt") << QStringLiteral("d");
    }

    void anotherFileSystemMountedInsideIsNotEntered()
    {
        QFETCH(QString, mountAt);
        QFETCH(QString, startThroughLinkTo);
        mkdir(mountAt);
        // Mounted before the next files are made, so that elsewhere.ini and below/ lie on the
        // other file system and not in the directory underneath.
        const TmpfsMount inside(root() + mountAt);
        if (!inside.mounted())
            QSKIP(qPrintable(inside.whyNot()));
        touch(mountAt + QStringLiteral("/elsewhere.ini"));
        mkdir(mountAt + QStringLiteral("/below"));
        QString start = root();
        if (!startThroughLinkTo.isEmpty()) {
            QCOMPARE(::symlink(QFile::encodeName(root() + startThroughLinkTo).constData(),
                               QFile::encodeName(root() + QStringLiteral("via")).constData()),
                     0);
            start = root() + QStringLiteral("via/");
        }
        // Makes here.ini in the start directory, in the last row through the link: "via/here.ini"
        // relative to the root. It shows that the walk ran at all.
        touch(QString(start + QStringLiteral("here.ini")).mid(root().size()));
        TTreeScanner scanner(nullptr);
        scanner.setFileMask(QStringLiteral("*.ini"));
        const QStringList events = scan(scanner, start);
        // The path keeps the name of the link the scan was given and is not resolved to d/.
        QCOMPARE(foundFiles(events), QStringList(QStringLiteral("R/") + start.mid(root().size()) + "here.ini"));
        // The mount point gets no event of its own either, unlike a sub-directory that merely
        // cannot be read.
        QVERIFY(!events.join(QLatin1Char(' ')).contains(QLatin1String("mnt")));
    }

    void directoriesThatCannotBeReadOrSearchedLookEmpty()
    {
        QVERIFY(makeReachable(m_dir->path()));
        mkdir(QStringLiteral("closed"));
        mkdir(QStringLiteral("listonly/sub"));
        mkdir(QStringLiteral("open"));
        touch(QStringLiteral("closed/hidden.ini"));
        touch(QStringLiteral("listonly/seen.ini"));
        touch(QStringLiteral("open/shown.ini"));
        QVERIFY(::chmod(QFile::encodeName(root() + QStringLiteral("closed")).constData(), 0) == 0);
        // Read without search permission: the names in the directory can be listed, but nothing in
        // it can be examined or opened.
        QVERIFY(::chmod(QFile::encodeName(root() + QStringLiteral("listonly")).constData(), 0444) == 0);

        QByteArray output;
        QString whyNot;
        // The scan runs in a separate process as an unprivileged user, because root is not held
        // back by permission bits. The modes are restored straight afterwards, before any check
        // can leave the function, so that cleanup() can delete the tree.
        const bool ran = runProbeAsNobody({QStringLiteral("scan"), m_dir->path()}, &output, &whyNot);
        ::chmod(QFile::encodeName(root() + QStringLiteral("closed")).constData(), 0755);
        ::chmod(QFile::encodeName(root() + QStringLiteral("listonly")).constData(), 0755);
        if (!ran)
            QSKIP(qPrintable(whyNot));
        const QByteArray r = QFile::encodeName(root());
        // closed/ and listonly/ are announced but yield nothing, neither seen.ini nor sub/, and
        // the walk goes on to open/ after them.
        QCOMPARE(output, "D " + r + "\nD " + r + "closed/\nD " + r + "listonly/\nD " + r + "open/\nF " + r +
                             "open/shown.ini 0\n");
    }

    // A link that names a file the user may not examine, or no file at all, is left out on its own:
    // the rest of its directory, sub-directories included, is still reported.
    void aLinkThatCannotBeFollowedHidesOnlyItself_data()
    {
        QTest::addColumn<QByteArray>("target");
        // The four rows make following the link fail in different ways: no permission, no such
        // file, a link that names itself, and a regular file used as a directory. The expected
        // output is the same for all of them.
        QTest::newRow("target in a folder the user may not search") << QByteArray("../locked/x.ini");
        QTest::newRow("dangling") << QByteArray("missing.ini");
        QTest::newRow("a loop") << QByteArray("trap.ini");
        QTest::newRow("through a file") << QByteArray("a.ini/x.ini");
    }

    void aLinkThatCannotBeFollowedHidesOnlyItself()
    {
        QFETCH(QByteArray, target);
        QVERIFY(makeReachable(m_dir->path()));
        mkdir(QStringLiteral("t/sub"));
        mkdir(QStringLiteral("locked"));
        touch(QStringLiteral("t/a.ini"));
        touch(QStringLiteral("t/sub/c.ini"));
        touch(QStringLiteral("locked/x.ini"));
        // The link is trap.ini itself, so the target "trap.ini" in the loop row leads back to the
        // same link.
        QCOMPARE(::symlink(target.constData(), QFile::encodeName(root() + QStringLiteral("t/trap.ini")).constData()),
                 0);
        // No one but root may search it, its owner included, so that the denial is real for the
        // unprivileged user the probe runs as, whether that is nobody or the owner itself.
        const QByteArray locked = QFile::encodeName(root() + QStringLiteral("locked"));
        QVERIFY(::chmod(locked.constData(), 0) == 0);

        QByteArray output;
        QString whyNot;
        const bool ran = runProbeAsNobody({QStringLiteral("scan"), root() + QStringLiteral("t")}, &output, &whyNot);
        ::chmod(locked.constData(), 0755);
        if (!ran)
            QSKIP(qPrintable(whyNot));
        const QByteArray t = QFile::encodeName(root()) + "t/";
        // Both a.ini, which sorts before the link, and sub/ with its file are there; the link
        // leaves no line at all.
        QCOMPARE(output, "D " + t + "\nF " + t + "a.ini 0\nD " + t + "sub/\nF " + t + "sub/c.ini 0\n");
    }

    // A directory that is replaced after its parent was read, by a link or by another directory
    // (or whose parent is replaced by a link), is not followed: it looks empty.
    void aDirectorySwappedBeforeItIsReadLooksEmpty_data()
    {
        QTest::addColumn<QString>("swap");
        QTest::newRow("a link in its place") << QStringLiteral("link");
        QTest::newRow("another directory in its place") << QStringLiteral("directory");
        QTest::newRow("its parent replaced by a link") << QStringLiteral("parent");
    }

    void aDirectorySwappedBeforeItIsReadLooksEmpty()
    {
        QFETCH(QString, swap);
        mkdir(QStringLiteral("tree/a/victim/deeper"));
        touch(QStringLiteral("tree/a/victim/inside.ini"));
        mkdir(QStringLiteral("elsewhere/victim/deeper"));
        touch(QStringLiteral("elsewhere/bait.ini"));
        touch(QStringLiteral("elsewhere/victim/bait.ini"));
        const QByteArray r = QFile::encodeName(root());
        // Gives the native bytes of a path below the root, for the system calls and for comparing
        // with FileFoundNative().
        const auto at = [&](const char *relative) { return QByteArray(r + relative); };

        TTreeScanner scanner(nullptr);
        scanner.setFileMask(QStringLiteral("*.ini"));
        EventLog log(scanner, root());
        auto record = scanner.OnDirectoryFound;
        // The swap is made inside the directory event for victim/, after its parent has been read
        // and the directory announced, but before the walk reads it.
        scanner.OnDirectoryFound = [&](QObject *sender) {
            record(sender);
            if (scanner.FileFoundNative() != at("tree/a/victim/"))
                return;
            // The original is moved to a name that starts with a dot in both this case and the
            // next, so it stays in the tree as a hidden directory that would not be walked.
            if (swap == QLatin1String("link")) {
                QCOMPARE(::rename(at("tree/a/victim"), at("tree/a/.old")), 0);
                QCOMPARE(::symlink(at("elsewhere"), at("tree/a/victim")), 0);
            } else if (swap == QLatin1String("directory")) {
                QCOMPARE(::rename(at("tree/a/victim"), at("tree/a/.old")), 0);
                // Here the replacement is a real directory at the right path, so checking for
                // links is not enough to notice it.
                QCOMPARE(::rename(at("elsewhere"), at("tree/a/victim")), 0);
            } else {
                // elsewhere/ has a victim/ of its own, so the full path still leads to a real
                // directory after the swap, and only a link higher up gives it away.
                QCOMPARE(::rename(at("tree/a"), at("tree/.old")), 0);
                QCOMPARE(::symlink(at("elsewhere"), at("tree/a")), 0);
            }
        };
        scanner.setInitialDirectory(root() + QStringLiteral("tree"));
        scanner.Scan();
        // No bait.ini, inside.ini or deeper/ appears. The three "done" lines end victim/, a/ and
        // tree/ in turn, all with the last path that was set.
        QCOMPARE(log.lines, QStringList({"dir R/tree/", "dir R/tree/a/", "dir R/tree/a/victim/",
                                         "done R/tree/a/victim/", "done R/tree/a/victim/", "done R/tree/a/victim/"}));
    }

    // The same tree, walked with and without read-ahead, while handlers change the parts not
    // yet walked and start a nested scan: the same events in the same order, and no thread
    // left behind.
    void readAheadChangesNoEvent()
    {
        // Builds 6 x 4 x 4 leaf directories, plus hidden directories and links to the parent that
        // neither walk may enter. The length of a.ini is t + s + u, from 0 to 11, so mixed-up
        // files are likely to show as a wrong size.
        const auto makeTree = [this](const QString &base) {
            for (int t = 0; t < 6; ++t) {
                for (int s = 0; s < 4; ++s) {
                    for (int u = 0; u < 4; ++u) {
                        const QString d = QStringLiteral("%1/t%2/s%3/u%4").arg(base).arg(t).arg(s).arg(u);
                        mkdir(d);
                        touch(d + QStringLiteral("/a.ini"), QByteArray(t + s + u, 'x'));
                        touch(d + QStringLiteral("/B.INI"));
                        touch(d + QStringLiteral("/c.txt"));
                    }
                    touch(QStringLiteral("%1/t%2/s%3/x.ini").arg(base).arg(t).arg(s));
                }
                mkdir(QStringLiteral("%1/t%2/.hidden").arg(base).arg(t));
                touch(QStringLiteral("%1/t%2/.hidden/h.ini").arg(base).arg(t));
                QCOMPARE(::symlink("..", QFile::encodeName(QStringLiteral("%1%2/t%3/up").arg(root(), base).arg(t))), 0);
            }
        };
        const auto walk = [this](const QString &base, bool readAhead) {
            TTreeScanner scanner(nullptr);
            scanner.setReadAhead(readAhead);
            scanner.setFileMask(QStringLiteral("*.ini"));
            // The log's root is the base of this tree, so the lines of "on" and "off" can be
            // compared directly.
            EventLog log(scanner, root() + base + QLatin1Char('/'));
            const auto recordFile = scanner.OnFileFound;
            const auto recordDirectory = scanner.OnDirectoryFound;
            bool nested = false;
            scanner.OnFileFound = [&](QObject *sender) {
                recordFile(sender);
                // All three changes are made during t1, in t3, t4 and t5, which the walk has yet
                // to reach but helpers may already have read. Anything they learned must not bring
                // back t5/s3 or t3/s0, nor hide new.ini.
                if (scanner.FileFound().endsWith(base + QStringLiteral("/t1/s0/x.ini"))) {
                    touch(base + QStringLiteral("/t4/s2/u1/new.ini"));
                    QVERIFY(QDir(root() + base + QStringLiteral("/t5/s3")).removeRecursively());
                    QVERIFY(QFile::rename(root() + base + QStringLiteral("/t3/s0"),
                                          root() + base + QStringLiteral("/t3/s9")));
                }
            };
            scanner.OnDirectoryFound = [&](QObject *sender) {
                recordDirectory(sender);
                // Runs a full scan of t0/s1 in the middle of the outer one, once, at t2/. Its
                // events go into the same log.
                if (!nested && scanner.FileFound().endsWith(base + QStringLiteral("/t2/"))) {
                    nested = true;
                    scanner.setInitialDirectory(root() + base + QStringLiteral("/t0/s1"));
                    scanner.Scan();
                }
            };
            scanner.setInitialDirectory(root() + base);
            scanner.Scan();
            return log.lines;
        };
        // Two copies of the tree, because each walk changes the one it runs on.
        makeTree(QStringLiteral("on"));
        makeTree(QStringLiteral("off"));
        const int threadsBefore = threadsOfThisProcess();
        const QStringList withReadAhead = walk(QStringLiteral("on"), true);
        QTRY_COMPARE(threadsOfThisProcess(), threadsBefore);
        const QStringList without = walk(QStringLiteral("off"), false);
        QCOMPARE(withReadAhead, without);
        // These two checks show that the changes really took effect; equal lists alone would also
        // result if neither walk had seen them.
        QVERIFY(withReadAhead.contains(QStringLiteral("file R/t4/s2/u1/new.ini 0")));
        QVERIFY(!withReadAhead.join(QLatin1Char(' ')).contains(QLatin1String("t5/s3")));
    }

    // The helpers read what the walk will read and nothing else: no hidden directory, no
    // link, no other file system, and no more than the distance ahead of the walk; with the
    // kernel's look-ups and, where io_uring is refused, without them.
    void readAheadKeepsToTheWalksRules_data()
    {
        QTest::addColumn<bool>("withLayout");
        QTest::addColumn<int>("ioUringError");
        QTest::addColumn<bool>("mountInside");
        // withLayout decides whether the helpers get the volume layout or a null pointer. An
        // ioUringError other than 0 is the error with which opening a ring fails.
        QTest::newRow("sub-directories from the entries") << true << 0 << false;
        QTest::newRow("each sub-directory looked up") << false << 0 << false;
        QTest::newRow("io_uring filtered out") << true << EPERM << false;
        QTest::newRow("io_uring missing, each sub-directory looked up") << false << ENOSYS << false;
        QTest::newRow("another file system inside, from the entries") << true << 0 << true;
        QTest::newRow("another file system inside, each looked up") << false << 0 << true;
    }

    void readAheadKeepsToTheWalksRules()
    {
        QFETCH(bool, withLayout);
        QFETCH(int, ioUringError);
        QFETCH(bool, mountInside);
        mkdir(QStringLiteral("start/a/b"));
        mkdir(QStringLiteral("start/.hidden"));
        // zz/ sorts after the other entries of start/, so once its sub-directory has been opened
        // the single helper has had its chance at the directories it must leave alone.
        mkdir(QStringLiteral("start/zz/last"));
        mkdir(QStringLiteral("start/mnt"));
        mkdir(QStringLiteral("outside"));
        QCOMPARE(::symlink("../outside", QFile::encodeName(root() + QStringLiteral("start/link")).constData()), 0);
        std::optional<TmpfsMount> inside;
        if (mountInside) {
            inside.emplace(root() + QStringLiteral("start/mnt"));
            if (!inside->mounted())
                QSKIP(qPrintable(inside->whyNot()));
        }
        bool ringRefused = false;
        // Builds the read-ahead through madeWithIoUringRefused(), so that threads it starts
        // inherit the filter. The result is null if the filter could not be installed.
        const auto readAhead = [&](const QString &start, const platform::VolumeLayout *layout, unsigned helpers,
                                   std::size_t distance) {
            return madeWithIoUringRefused(ioUringError, ringRefused, [&] {
                return std::make_unique<platform::ReadAhead>(QFile::encodeName(root() + start).toStdString(), layout,
                                                             platform::ReadAhead::Helpers{helpers},
                                                             platform::ReadAhead::Distance{distance});
            });
        };

        OpenedDirectories opened;
        // Watched before the helpers start, as earlier opens are not reported. With a file system
        // mounted on start/mnt, the watch is on the root of that file system.
        for (const char *d : {"start/a/b", "start/zz/last", "start/.hidden", "start/mnt", "outside"})
            QVERIFY(opened.watch(root() + QLatin1String(d)));
        {
            // With the walk's layout, as a scan runs it, and without (each sub-directory looked up).
            const platform::VolumeLayout layout(QFile::encodeName(root() + QStringLiteral("start/")));
            // One helper, and a distance of 100 that this small tree cannot use up, so the walk's
            // progress holds nothing back.
            const auto ahead = readAhead(QStringLiteral("start/"), withLayout ? &layout : nullptr, 1, 100);
            if (!ahead)
                QSKIP("cannot install a system call filter here");
            QVERIFY(ioUringError == 0 || ringRefused);
            QTRY_VERIFY(opened.contains(root() + QStringLiteral("start/zz/last")));
        }
        // The read-ahead has been destroyed with the block above, so the checks for directories
        // left alone look at a finished run.
        QVERIFY(opened.contains(root() + QStringLiteral("start/a/b")));
        QVERIFY(!opened.contains(root() + QStringLiteral("start/.hidden")));
        // Without a mount start/mnt is an ordinary directory that the helpers are free to read, so
        // nothing is claimed about it then.
        if (mountInside)
            QVERIFY(!opened.contains(root() + QStringLiteral("start/mnt")));
        QVERIFY(!opened.contains(root() + QStringLiteral("outside")));

        // Two directories ahead of a walk that has entered none: the start and c1, not c2.
        mkdir(QStringLiteral("chain/c1/c2/c3/c4"));
        mkdir(QStringLiteral("walk entered"));
        const QString c1 = root() + QStringLiteral("chain/c1");
        const QString c2 = root() + QStringLiteral("chain/c1/c2");
        const QString c4 = root() + QStringLiteral("chain/c1/c2/c3/c4");
        const QString walkEntered = root() + QStringLiteral("walk entered");
        OpenedDirectories chain;
        for (const QString &d : {c1, c2, c4, walkEntered})
            QVERIFY(chain.watch(d));
        // Two helpers, so that one of them is free to open c2 too early if the distance did not
        // hold it back.
        const auto ahead = readAhead(QStringLiteral("chain/"), nullptr, 2, 2);
        // Once c1 is read the helpers know c2; they open it only after the walk enters.
        QTRY_VERIFY(chain.closed(c1));
        // Puts a marker into the event order before the first entered(), which lets the order be
        // checked without relying on timing.
        QVERIFY(chain.mark(walkEntered));
        // Three directories entered plus a distance of 2 make 5, just enough for the start, c1,
        // c2, c3 and c4.
        for (int i = 0; i < 3; ++i)
            ahead->entered();
        QTRY_VERIFY(chain.contains(c4));
        const QStringList order = chain.inOrder();
        QCOMPARE(order.first(), c1);
        // c2 must come after the marker: opened earlier, it would have been a third directory
        // ahead of a walk that had entered none. On failure the message lists the actual order.
        QVERIFY2(order.indexOf(walkEntered) < order.indexOf(c2), qPrintable(order.join(QLatin1String(", "))));
    }

    // One helper for each processor, within bounds, and a distance that grows with them.
    void readAheadHelpersFollowTheProcessors_data()
    {
        QTest::addColumn<unsigned>("processors");
        QTest::addColumn<unsigned>("helpers");
        QTest::addColumn<int>("distance");
        // An unknown number of processors counts as one, so there is at least one helper.
        QTest::newRow("none known") << 0U << 1U << 256;
        QTest::newRow("one") << 1U << 1U << 256;
        QTest::newRow("two") << 2U << 2U << 512;
        QTest::newRow("four") << 4U << 4U << 1024;
        QTest::newRow("fifteen") << 15U << 15U << 3840;
        QTest::newRow("sixteen") << 16U << 16U << 4096;
        // From here on the number of helpers stays at 16, and with it the distance, which is 256
        // directories for each helper: 15 give 3840, 16 give 4096.
        QTest::newRow("seventeen") << 17U << 16U << 4096;
        QTest::newRow("a thousand") << 1000U << 16U << 4096;
    }

    void readAheadHelpersFollowTheProcessors()
    {
        QFETCH(unsigned, processors);
        QFETCH(unsigned, helpers);
        QFETCH(int, distance);
        // Both are static functions that only calculate, so the limits can be tested without such
        // a machine and without starting a thread.
        const platform::ReadAhead::Helpers chosen = platform::ReadAhead::helpersFor(processors);
        QCOMPARE(chosen.count, helpers);
        QCOMPARE(platform::ReadAhead::distanceFor(chosen).directories, std::size_t(distance));
    }

    // The tree counts as cached only after a run of directories each taken and read with
    // nothing read from the disk in between: directories whose look-ups waited for the disk,
    // read one after the other once all are done, do not end the helpers.
    void readAheadEndsOnlyOnACachedRun()
    {
        constexpr unsigned run = platform::ReadAhead::CachedRun::toRetire;
        platform::ReadAhead::CachedRun backlog;
        // read() gets the disk count from when the directory was taken and the one from after it
        // was read. Here they are 100 and 900 each time, so even four times the needed run of
        // directories never counts as cached.
        for (unsigned i = 0; i < 4 * run; ++i)
            QVERIFY(!backlog.read(100, 900)); // all taken at 100, their look-ups read up to 900

        platform::ReadAhead::CachedRun cached;
        // One directory short of a full run, so the answer is still no.
        for (unsigned i = 1; i < run; ++i)
            QVERIFY(!cached.read(900, 900));
        QVERIFY(!cached.read(900, 908)); // one came from the disk: the run starts again
        // The count has started from nothing after 900 and 908 differed: another run - 1 equal
        // pairs are not enough, and the one after them is. Had the earlier ones been kept, the
        // first pair here would already have ended the helpers.
        for (unsigned i = 1; i < run; ++i)
            QVERIFY(!cached.read(908, 908));
        QVERIFY(cached.read(908, 908));
    }

    // The kernel's look-ups for the read-ahead stay below their base and on its file system,
    // follow no link, and leave nothing open.
    void lookUpsKeepToTheRules_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("error");
        QTest::newRow("a directory") << QByteArray("d") << 0;
        QTest::newRow("a file") << QByteArray("d/f.ini") << 0;
        QTest::newRow("an absent name") << QByteArray("d/.absent") << ENOENT;
        QTest::newRow("through a link to a directory") << QByteArray("dlink/f.ini") << ELOOP;
        // The look-up succeeds on the link itself; had it been followed to absent.ini, the error
        // would be ENOENT.
        QTest::newRow("a dangling link, itself and not followed") << QByteArray("d/flink.ini") << 0;
        // This row and the next name directories that exist, so the error comes from leaving the
        // base and not from a missing name.
        QTest::newRow("above the base") << QByteArray("../outside") << EXDEV;
        QTest::newRow("an absolute path") << QFile::encodeName(QDir::tempPath()) << EXDEV;
        QTest::newRow("into another file system") << QByteArray("mnt/x") << EXDEV;
    }

    void lookUpsKeepToTheRules()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, error);
        mkdir(QStringLiteral("base/d"));
        mkdir(QStringLiteral("base/mnt"));
        mkdir(QStringLiteral("outside"));
        touch(QStringLiteral("base/d/f.ini"));
        QCOMPARE(::symlink("d", QFile::encodeName(root() + QStringLiteral("base/dlink")).constData()), 0);
        QCOMPARE(::symlink("absent.ini", QFile::encodeName(root() + QStringLiteral("base/d/flink.ini")).constData()),
                 0);
        const TmpfsMount inside(root() + QStringLiteral("base/mnt"));
        // The mount is tried for each row, but only the row that looks inside it is skipped when
        // mounting is not possible.
        if (path.startsWith("mnt/") && !inside.mounted())
            QSKIP(qPrintable(inside.whyNot()));
        if (path.startsWith("mnt/"))
            touch(QStringLiteral("base/mnt/x"));

        // O_PATH gives a descriptor that serves as the starting point for relative look-ups and
        // cannot be used to read the directory.
        const int base =
            ::open(QFile::encodeName(root() + QStringLiteral("base")).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(base >= 0);
        // Closes the descriptor on the early returns of QVERIFY, QCOMPARE and QSKIP as well.
        const auto closeBase = qScopeGuard([base] { ::close(base); });
        // Counts the entries of /proc/self/fd. The descriptor that the listing itself needs is
        // included both times and cancels out. QDir::System also takes in entries whose link leads
        // to no ordinary file, such as sockets and pipes.
        const auto openFiles = [] {
            return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size();
        };
        const qsizetype filesBefore = openFiles();
        std::vector<platform::LookupRing::Done> done;
        {
            platform::LookupRing ring(base, platform::LookupRing::Depth{4});
            if (!ring.isOpen())
                QSKIP("io_uring is not available here");
            // Several at once, each handed back once with its own tag.
            for (std::uint64_t tag = 1; tag <= 3; ++tag)
                QVERIFY(ring.lookUp(path.toStdString(), tag));
            // A look-up that must succeed whatever the row asks for, and the fourth, which fills
            // the depth of 4.
            QVERIFY(ring.lookUp("d", 4));
            QVERIFY(!ring.lookUp("d", 5)); // full
            // One collect() may bring fewer than all four results, so it is repeated, with a limit
            // so that a lost result fails the size check below and the loop ends.
            for (int round = 0; round < 100 && done.size() < 4; ++round)
                ring.collect(platform::LookupRing::Wait::ForOne, done);
        }
        QCOMPARE(done.size(), std::size_t(4));
        // Results may arrive in any order, so they are sorted by tag; after that done[3] is the
        // look-up of "d" with tag 4.
        std::sort(done.begin(), done.end(), [](const auto &a, const auto &b) { return a.tag < b.tag; });
        for (std::uint64_t tag = 1; tag <= 3; ++tag) {
            QCOMPARE(done[tag - 1].tag, tag);
            QCOMPARE(done[tag - 1].error, error);
        }
        QCOMPARE(done[3].error, 0);
        // Successful look-ups must not leave the descriptors they opened behind, nor the ring its
        // own.
        QCOMPARE(openFiles(), filesBefore);
    }

    void wildcardsIgnoreCaseInEveryScript_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("matches");
        QTest::newRow("suffix") << "*.ini" << QByteArray("win.INI") << true;
        QTest::newRow("suffix needs the dot") << "*.ini" << QByteArray("winini") << false;
        QTest::newRow("exactly .ini") << "*.ini" << QByteArray(".ini") << true;
        // "*.*" matches a name without any dot, and in the same way "read.*" in the next row
        // matches "READ", where a literal reading of the dot would reject both.
        QTest::newRow("every name") << "*.*" << QByteArray("Makefile") << true;
        QTest::newRow("trailing .* without a dot") << "read.*" << QByteArray("READ") << true;
        QTest::newRow("question mark") << "?.ini" << QByteArray("a.ini") << true;
        QTest::newRow("question mark is one") << "?.ini" << QByteArray("ab.ini") << false;
        // The letter is two bytes in UTF-8 but one character, so the question mark has to count
        // characters and not bytes.
        QTest::newRow("question mark, non-Latin letter") << "?.ini" << QByteArray("\xD0\x96.ini") << true;
        QTest::newRow("Cyrillic case") << "\u0436*" << QByteArray("\xD0\x96\xD0\x96.ini") << true;
        QTest::newRow("accented case") << "*\u00E9t\u00E9.ini" << QByteArray("\xC3\x89T\xC3\x89.INI") << true;
        // The final sigma, the small sigma and the capital are three characters that all count as
        // the same letter, so lowering both sides is not enough: the capital becomes the ordinary
        // small sigma, not the final one.
        QTest::newRow("Greek final sigma folds to the capital") << "*\u03C2" << QByteArray("\xCE\xA3") << true;
        QTest::newRow("Greek final sigma folds to the small") << "*\u03C2" << QByteArray("\xCF\x83") << true;
        // A byte that is not valid UTF-8 must not keep the rest of the name from matching.
        QTest::newRow("invalid UTF-8 name") << "*.ini" << QByteArray("caf\xE9.ini") << true;
        // An empty mask matches no name, which is why a scanner without a mask reports no file.
        QTest::newRow("empty mask") << "" << QByteArray("a.ini") << false;
        QTest::newRow("star in the middle") << "a*z.ini" << QByteArray("abcz.ini") << true;
        // The first star takes "x", and after "ab" the second star has to grow over "yab" before
        // "cd" fits the end of the name.
        QTest::newRow("star backtracks") << "*ab*cd" << QByteArray("xabyabcd") << true;
    }

    void wildcardsIgnoreCaseInEveryScript()
    {
        QFETCH(QString, mask);
        QFETCH(QByteArray, name);
        QFETCH(bool, matches);
        // The mask is text while the name is passed as raw bytes, the form in which a directory
        // delivers it.
        QCOMPARE(platform::WildcardMask(mask).matches(name), matches);
    }
};

// Creates a QCoreApplication and no GUI, so the tests run without a display; timers and event
// processing need that application object.
QTEST_GUILESS_MAIN(TreeScanTest)
#include "tst_treescan.moc"
