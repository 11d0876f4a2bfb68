// The tree scanner on small real trees: event order, filters, sizes, errors, re-entry.
#include "TestSupport.h"
#include "components/TreeScan.h"
#include "platform/Exception.h"
#include "platform/Wildcard.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Records every event as a line, with paths relative to the tree's root.
class EventLog
{
public:
    EventLog(TTreeScanner &scanner, const QString &root) : m_scanner(scanner), m_root(root)
    {
        scanner.OnDirectoryFound = [this](QObject *sender) { add(sender, QStringLiteral("dir ") + path()); };
        scanner.OnFileFound = [this](QObject *sender) {
            add(sender, QStringLiteral("file %1 %2").arg(path()).arg(m_scanner.FileSize()));
        };
        scanner.OnDirectoryDone = [this](QObject *sender) { add(sender, QStringLiteral("done ") + path()); };
    }

    QStringList lines;
    int nonZeroSizesAtDirectoryEvents = 0;

private:
    QString path() const
    {
        QString p = m_scanner.FileFound();
        return p.startsWith(m_root) ? QStringLiteral("R/") + p.mid(m_root.size()) : p;
    }
    void add(QObject *sender, const QString &line)
    {
        QCOMPARE(sender, &m_scanner);
        if (!line.startsWith(QLatin1String("file")) && m_scanner.FileSize() != 0)
            ++nonZeroSizesAtDirectoryEvents;
        lines.append(line);
    }

    TTreeScanner &m_scanner;
    QString m_root;
};

} // namespace

class TreeScanTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString root() const { return m_dir->path() + QLatin1Char('/'); }

    void mkdir(const QString &relative) { QVERIFY(QDir(m_dir->path()).mkpath(relative)); }
    void touch(const QString &relative, const QByteArray &bytes = QByteArray())
    {
        writeBytes(QFile::encodeName(root() + relative), bytes);
    }
    QStringList scan(TTreeScanner &scanner, const QString &start = QString())
    {
        EventLog log(scanner, root());
        scanner.setInitialDirectory(start.isNull() ? m_dir->path() : start);
        scanner.Scan();
        [&] { QCOMPARE(log.nonZeroSizesAtDirectoryEvents, 0); }();
        return log.lines;
    }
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
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() { m_dir.reset(); }

    void reportsDepthFirstInCollationOrder_data()
    {
        QTest::addColumn<bool>("recursive");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("recursive") << true << QStringList{"dir R/",   "file R/A.ini 1",   "file R/b.ini 2",
                                                          "dir R/x/", "file R/x/c.ini 3", "done R/x/c.ini",
                                                          "dir R/Y/", "done R/Y/",        "done R/Y/"};
        QTest::newRow("not recursive") << false << QStringList{"dir R/",   "file R/A.ini 1", "file R/b.ini 2",
                                                               "dir R/x/", "dir R/Y/",       "done R/Y/"};
    }

    void reportsDepthFirstInCollationOrder()
    {
        QFETCH(bool, recursive);
        QFETCH(QStringList, events);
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
        QCOMPARE(scanner.FileSize(), 0);
    }

    void normalisesTheInitialDirectory_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("normalised");
        QTest::newRow("empty is the current directory") << QString() << QDir::currentPath() + QLatin1Char('/');
        QTest::newRow("root stays") << QStringLiteral("/") << QStringLiteral("/");
        QTest::newRow("separator added") << QStringLiteral("/nonexistent/dir") << QStringLiteral("/nonexistent/dir/");
        QTest::newRow("separator kept") << QStringLiteral("/nonexistent/dir/") << QStringLiteral("/nonexistent/dir/");
    }

    void normalisesTheInitialDirectory()
    {
        QFETCH(QString, given);
        QFETCH(QString, normalised);
        TTreeScanner scanner(nullptr);
        scanner.setRecursive(false);
        scanner.setInitialDirectory(given);
        QString duringWalk;
        scanner.OnDirectoryFound = [&](QObject *) {
            if (duringWalk.isNull())
                duringWalk = scanner.InitialDirectory();
        };
        scanner.Scan();
        QCOMPARE(duringWalk, normalised);
        QCOMPARE(scanner.InitialDirectory(), normalised);
    }

    void aMissingStartDirectoryLooksEmpty()
    {
        TTreeScanner scanner(nullptr);
        scanner.setFileMask(QStringLiteral("*.ini"));
        QCOMPARE(scan(scanner, root() + QStringLiteral("missing")),
                 QStringList({QStringLiteral("dir R/missing/"), QStringLiteral("done R/missing/")}));
    }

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
        QVERIFY(!events.join(QLatin1Char('\n')).contains(QLatin1String(".hidden")));
    }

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
        QCOMPARE(foundFiles(events),
                 QStringList({QStringLiteral("R/A.ini"), QStringLiteral("R/a.ini"), QStringLiteral("R/b.ini"),
                              QStringLiteral("R/C.INI"), QStringLiteral("R/d.Ini")}));
        QVERIFY(events.contains(QStringLiteral("dir R/sub/")));
        QVERIFY(events.contains(QStringLiteral("dir R/SUB/")));
    }

    void sizesAreTheLow32BitsAsASignedNumber()
    {
        touch(QStringLiteral("small.ini"), "12345");
        const QByteArray big = QFile::encodeName(root() + QStringLiteral("big.ini"));
        const int fd = ::open(big.constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        const bool sparse = ::ftruncate(fd, qint64(3) << 30) == 0;
        ::close(fd);
        if (!sparse)
            QSKIP("cannot make a sparse 3 GiB file here");
        TTreeScanner scanner(nullptr);
        scanner.setFileMask(QStringLiteral("*.ini"));
        const QStringList events = scan(scanner);
        QVERIFY(events.contains(QStringLiteral("file R/small.ini 5")));
        QVERIFY(events.contains(QStringLiteral("file R/big.ini %1").arg(std::int32_t(std::uint32_t(3u << 30)))));
    }

    void anEmptyMaskReportsNoFileButWalksEveryDirectory()
    {
        touch(QStringLiteral("a.ini"));
        mkdir(QStringLiteral("sub"));
        TTreeScanner scanner(nullptr);
        const QStringList events = scan(scanner);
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
        QVERIFY_THROWS_EXCEPTION(Exception, scanner.Scan());
        QCOMPARE(files, 1);
        QVERIFY(scanner.SearchInProgress());
        QCOMPARE(scanner.FileFound(), root() + QStringLiteral("a.ini"));
    }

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
        QVERIFY(!inProgressAfterInner);
        QCOMPARE(scanner.InitialDirectory(), root() + QStringLiteral("inner/"));
    }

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
        QCOMPARE(::symlink("..", QFile::encodeName(root() + QStringLiteral("d/loop")).constData()), 0);
        QCOMPARE(::symlink("real.ini", QFile::encodeName(root() + QStringLiteral("d/alias.ini")).constData()), 0);
        QCOMPARE(::symlink("gone", QFile::encodeName(root() + QStringLiteral("d/dangling.ini")).constData()), 0);
        QCOMPARE(::symlink("/", QFile::encodeName(root() + QStringLiteral("d/toroot.ini")).constData()), 0);
        QCOMPARE(::mkfifo(QFile::encodeName(root() + QStringLiteral("d/pipe.ini")).constData(), 0644), 0);
        TTreeScanner scanner(nullptr);
        scanner.setFileMask(QStringLiteral("*.ini"));
        const QStringList events = scan(scanner);
        QCOMPARE(foundFiles(events), QStringList({QStringLiteral("R/d/alias.ini"), QStringLiteral("R/d/real.ini")}));
        QVERIFY(events.contains(QStringLiteral("file R/d/alias.ini 3")));
        QVERIFY(!events.join(QLatin1Char('\n')).contains(QLatin1String("loop")));
    }

    void aNameThatIsNotUtf8IsReportedWithBytesThatOpenIt()
    {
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
        QCOMPARE(shown, root() + QStringLiteral("caf\\xe9.ini"));
        QCOMPARE(readBytes(native), QByteArray("[x]"));
        ::unlink(name.constData());
    }

    void aTreeAsDeepAsThePathLimitIsWalked()
    {
        // Made with relative calls, so it can reach past the limit that full paths have.
        int fd = ::open(QFile::encodeName(m_dir->path()).constData(), O_RDONLY | O_DIRECTORY);
        const int levels = 1600; // "dd/" each: about 4800 characters, beyond PATH_MAX
        for (int i = 0; i < levels; ++i) {
            QCOMPARE(::mkdirat(fd, "dd", 0755), 0);
            const int next = ::openat(fd, "dd", O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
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
        QVERIFY(deepest >= PATH_MAX - 3);
        QVERIFY(deepest < PATH_MAX + 3);
        QVERIFY(!scanner.SearchInProgress());
        QCOMPARE(runCommand(QStringLiteral("rm"), {QStringLiteral("-rf"), m_dir->path()}), 0);
    }

    void anotherFileSystemMountedInsideIsNotEntered()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to mount a tmpfs inside the tree");
        mkdir(QStringLiteral("mnt"));
        const QByteArray mountPoint = QFile::encodeName(root() + QStringLiteral("mnt"));
        if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP("cannot mount a tmpfs here");
        touch(QStringLiteral("mnt/elsewhere.ini"));
        touch(QStringLiteral("here.ini"));
        TTreeScanner scanner(nullptr);
        scanner.setFileMask(QStringLiteral("*.ini"));
        const QStringList events = scan(scanner);
        ::umount(mountPoint.constData());
        QCOMPARE(foundFiles(events), QStringList(QStringLiteral("R/here.ini")));
        QVERIFY(!events.contains(QStringLiteral("dir R/mnt/")));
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
        QVERIFY(::chmod(QFile::encodeName(root() + QStringLiteral("listonly")).constData(), 0444) == 0);

        QByteArray output;
        QString whyNot;
        const bool ran = runProbeAsNobody({QStringLiteral("scan"), m_dir->path()}, &output, &whyNot);
        ::chmod(QFile::encodeName(root() + QStringLiteral("closed")).constData(), 0755);
        ::chmod(QFile::encodeName(root() + QStringLiteral("listonly")).constData(), 0755);
        if (!ran)
            QSKIP(qPrintable(whyNot));
        const QByteArray r = QFile::encodeName(root());
        QCOMPARE(output, "D " + r + "\nD " + r + "closed/\nD " + r + "listonly/\nD " + r + "open/\nF " + r +
                             "open/shown.ini 0\n");
    }

    // A link that names a file the user may not examine, or no file at all, is left out on its own:
    // the rest of its directory, sub-directories included, is still reported.
    void aLinkThatCannotBeFollowedHidesOnlyItself_data()
    {
        QTest::addColumn<QByteArray>("target");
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
        QCOMPARE(::symlink(target.constData(), QFile::encodeName(root() + QStringLiteral("t/trap.ini")).constData()),
                 0);
        QVERIFY(::chmod(QFile::encodeName(root() + QStringLiteral("locked")).constData(), 0700) == 0);

        QByteArray output;
        QString whyNot;
        if (!runProbeAsNobody({QStringLiteral("scan"), root() + QStringLiteral("t")}, &output, &whyNot))
            QSKIP(qPrintable(whyNot));
        const QByteArray t = QFile::encodeName(root()) + "t/";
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
        const auto at = [&](const char *relative) { return QByteArray(r + relative); };

        TTreeScanner scanner(nullptr);
        scanner.setFileMask(QStringLiteral("*.ini"));
        EventLog log(scanner, root());
        auto record = scanner.OnDirectoryFound;
        scanner.OnDirectoryFound = [&](QObject *sender) {
            record(sender);
            if (scanner.FileFoundNative() != at("tree/a/victim/"))
                return;
            if (swap == QLatin1String("link")) {
                QCOMPARE(::rename(at("tree/a/victim"), at("tree/a/.old")), 0);
                QCOMPARE(::symlink(at("elsewhere"), at("tree/a/victim")), 0);
            } else if (swap == QLatin1String("directory")) {
                QCOMPARE(::rename(at("tree/a/victim"), at("tree/a/.old")), 0);
                QCOMPARE(::rename(at("elsewhere"), at("tree/a/victim")), 0);
            } else {
                QCOMPARE(::rename(at("tree/a"), at("tree/.old")), 0);
                QCOMPARE(::symlink(at("elsewhere"), at("tree/a")), 0);
            }
        };
        scanner.setInitialDirectory(root() + QStringLiteral("tree"));
        scanner.Scan();
        QCOMPARE(log.lines, QStringList({"dir R/tree/", "dir R/tree/a/", "dir R/tree/a/victim/",
                                         "done R/tree/a/victim/", "done R/tree/a/victim/", "done R/tree/a/victim/"}));
    }

    void wildcardsIgnoreCaseInEveryScript_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("matches");
        QTest::newRow("suffix") << "*.ini" << QByteArray("win.INI") << true;
        QTest::newRow("suffix needs the dot") << "*.ini" << QByteArray("winini") << false;
        QTest::newRow("exactly .ini") << "*.ini" << QByteArray(".ini") << true;
        QTest::newRow("every name") << "*.*" << QByteArray("Makefile") << true;
        QTest::newRow("trailing .* without a dot") << "read.*" << QByteArray("READ") << true;
        QTest::newRow("question mark") << "?.ini" << QByteArray("a.ini") << true;
        QTest::newRow("question mark is one") << "?.ini" << QByteArray("ab.ini") << false;
        QTest::newRow("question mark, non-Latin letter") << "?.ini" << QByteArray("\xD0\x96.ini") << true;
        QTest::newRow("Cyrillic case") << "\u0436*" << QByteArray("\xD0\x96\xD0\x96.ini") << true;
        QTest::newRow("accented case") << "*\u00E9t\u00E9.ini" << QByteArray("\xC3\x89T\xC3\x89.INI") << true;
        QTest::newRow("Greek final sigma folds") << "*\u03C3" << QByteArray("\xCE\xA3") << true;
        QTest::newRow("invalid UTF-8 name") << "*.ini" << QByteArray("caf\xE9.ini") << true;
        QTest::newRow("empty mask") << "" << QByteArray("a.ini") << false;
        QTest::newRow("star in the middle") << "a*z.ini" << QByteArray("abcz.ini") << true;
        QTest::newRow("star backtracks") << "*ab*cd" << QByteArray("xabyabcd") << true;
    }

    void wildcardsIgnoreCaseInEveryScript()
    {
        QFETCH(QString, mask);
        QFETCH(QByteArray, name);
        QFETCH(bool, matches);
        QCOMPARE(platform::WildcardMask(mask).matches(name), matches);
    }
};

QTEST_GUILESS_MAIN(TreeScanTest)
#include "tst_treescan.moc"
