// Opening and saving under hostile files and faults: a failed save leaves the old text whole,
// links stay links, attributes are kept, nothing blocks, and a window never writes over a
// file it could not read.
#include "FaultFileSystem.h"
#include "FrameFixture.h"
#include "TestSupport.h"
#include "TmpfsMount.h"
#include "platform/Exception.h"
#include "platform/TextFile.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The probe helper as this user, given a few seconds: one that blocks is killed and reported.
struct ProbeRun
{
    // Stays false when the probe could not be started or was still running after ten seconds;
    // check it before trusting the other two fields.
    bool finished = false;
    // True when a signal ended the process, which includes the kill that runProbe sends itself
    // after a timeout.
    bool crashed = false;
    // Standard output and standard error together, without surrounding white space, so tests
    // compare it without a line end.
    QByteArray output;
};

// Starts the probe, waits for it and gathers the result. It checks nothing itself: a timeout or a
// crash is left in the returned fields for the caller to judge.
ProbeRun runProbe(const QStringList &arguments)
{
    QProcess process;
    // Error text may go to standard error; merged, it lands in the same output that the tests
    // compare.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(probePath(), arguments);
    ProbeRun run;
    // The limit is 10000 ms and counts from a successful start. If the start fails, the second
    // wait is skipped and finished is false.
    run.finished = process.waitForStarted() && process.waitForFinished(10000);
    if (!run.finished) {
        process.kill();
        // Reaps the killed process, so that the exit status and output read below belong to a
        // process that has ended.
        process.waitForFinished();
    }
    run.crashed = process.exitStatus() == QProcess::CrashExit;
    run.output = process.readAll().trimmed();
    return run;
}

// Lists the names in a folder, hidden ones included, so that a temporary file left behind by a
// save shows up. A folder that cannot be opened gives an empty list, just like an empty one.
QList<QByteArray> entries(const QByteArray &dir)
{
    QList<QByteArray> names;
    if (DIR *d = ::opendir(dir.constData())) {
        while (const dirent *e = ::readdir(d)) {
            // Copied at once, since the next readdir may reuse the memory behind d_name.
            const QByteArray name(e->d_name);
            if (name != "." && name != "..")
                names.append(name);
        }
        ::closedir(d);
    }
    // readdir promises no order; sorted, the list can be compared with a literal one.
    std::sort(names.begin(), names.end());
    return names;
}

// Uses lstat, so a symbolic link is described itself and not its target. The tests for links and
// for the FIFO's own type depend on this.
struct stat statOf(const QByteArray &path)
{
    // If lstat fails the zeros remain, and a mode of 0 passes neither S_ISLNK nor S_ISFIFO.
    struct stat st = {};
    ::lstat(path.constData(), &st);
    return st;
}

// Reads the text stored in a link without resolving it, so it also works for dangling links and
// loops. A failure gives an empty array.
QByteArray linkTarget(const QByteArray &path)
{
    char buffer[4096];
    const ssize_t n = ::readlink(path.constData(), buffer, sizeof buffer);
    // readlink adds no terminating NUL, so the length must come from its result.
    return n < 0 ? QByteArray() : QByteArray(buffer, int(n));
}

// Reads an extended attribute as raw bytes. A missing attribute, an empty one and one longer than
// the buffer all come back as an empty array, so compare with a value that is not empty.
QByteArray attribute(const QByteArray &path, const char *name)
{
    char buffer[4096];
    const ssize_t n = ::getxattr(path.constData(), name, buffer, sizeof buffer);
    // The length is passed on because a binary value, such as an access control list, may hold NUL
    // bytes.
    return n < 0 ? QByteArray() : QByteArray(buffer, int(n));
}

// An access ACL in the kernel's form: owner rw, user nobody r, group r, mask r, others none.
QByteArray sampleAcl()
{
    struct Entry
    {
        // Two 16-bit fields and one 32-bit field fill 8 bytes without padding, so the array below
        // can be copied out as it stands.
        quint16 tag, perm;
        quint32 id;
    };
    const quint32 version = 2;
    // The entries stand in ascending order of tag, which the kernel requires. Only the named user
    // has a real id; the others carry -1. With the 4-byte version in front, the value is 4 + 5 * 8
    // = 44 bytes long.
    const Entry entries[] = {{0x01, 6, quint32(-1)},
                             {0x02, 4, 65534},
                             {0x04, 4, quint32(-1)},
                             {0x10, 4, quint32(-1)},
                             {0x20, 0, quint32(-1)}};
    QByteArray acl(reinterpret_cast<const char *>(&version), sizeof version);
    acl.append(reinterpret_cast<const char *>(entries), sizeof entries);
    return acl;
}

// Bytes handed to the save in chunks of a given size, as a document's are.
class ChunkedBytes final : public platform::ByteSource
{
public:
    // The chunk size must be above zero, because writeTo advances by it. The test data uses 0 for
    // "hand it over whole", and that case does not come here.
    ChunkedBytes(QByteArray bytes, qsizetype chunk) : m_bytes(std::move(bytes)), m_chunk(chunk) {}
    // The size is known before a byte is handed over, and it equals the sum of the chunks from
    // writeTo.
    qint64 size() const override { return m_bytes.size(); }
    // Hands over the bytes in order and stops at the first write that reports failure, returning
    // false. An empty source calls write not once and succeeds.
    bool writeTo(const std::function<bool(QByteArrayView)> &write) const override
    {
        for (qsizetype from = 0; from < m_bytes.size(); from += m_chunk) {
            // The last chunk is cut to what is left: 16384 bytes in chunks of 5000 go out as 5000,
            // 5000, 5000 and 1384. The views point into m_bytes, so no chunk is copied here.
            if (!write(QByteArrayView(m_bytes).sliced(from, std::min(m_chunk, m_bytes.size() - from))))
                return false;
        }
        return true;
    }

private:
    QByteArray m_bytes;
    qsizetype m_chunk;
};

} // namespace

// Runs saves and loads in three ways: through a real window, by calling the platform functions
// directly, and in a separate probe process where the code might block, be killed or need another
// user. After a save, most tests compare both the file's bytes and the folder's list of names.
class FileFaultsTest : public QObject
{
    Q_OBJECT

private:
    // Made anew for each data row, so a folder listing shows just what that row created.
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray dir() const { return QFile::encodeName(m_dir->path()); }
    QByteArray path(const QByteArray &name) const { return dir() + '/' + name; }

private Q_SLOTS:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    // Destroying the QTemporaryDir deletes the folder with its contents.
    void cleanup() { m_dir.reset(); }

    void aWindowNeverWritesOverAFileItCouldNotOpen_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("size");
        // The length is given because the text holds a NUL: 5 bytes of "[a]\r\n" and 3 more make
        // 8. The size is also 8, so the truncate in the test leaves this file as it is.
        QTest::newRow("NUL bytes") << QByteArray("[a]\r\n\0\x01\x02", 8) << qint64(8);
        // One byte past the limit. The test stretches the 5 bytes to this size, and the rest reads
        // as zeros.
        QTest::newRow("over the size limit") << QByteArray("[a]\r\n") << platform::maxTextFileSize + 1;
    }

    // Follows one window through a refused open, a close and a save, each adding one error while
    // the file keeps its size and its first bytes. Save As to the same name then goes through.
    void aWindowNeverWritesOverAFileItCouldNotOpen()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, size);
        FrameFixture f;
        const QString file = f.file(QStringLiteral("refused.ini"), bytes);
        const QByteArray native = QFile::encodeName(file);
        QCOMPARE(::truncate(native.constData(), size), 0); // sparse beyond the bytes
        TEditForm *doc = f.open(file);
        QVERIFY(doc);
        // The window exists although the load failed; this first error is the refused open.
        QCOMPARE(f.prompts().errors().size(), 1);

        // Agreeing to save on closing leads to a save attempt, which must be refused with the
        // second error.
        f.prompts().answer(platform::Answer::Yes);
        doc->Close1->trigger();
        QCOMPARE(f.prompts().errors().size(), 2);
        QVERIFY2(f.prompts().errors().last().startsWith(QStringLiteral("Cannot create file %1").arg(file)),
                 qPrintable(f.prompts().errors().last()));
        f.frame().FileSaveItem->trigger();
        QCOMPARE(f.prompts().errors().size(), 3);
        QCOMPARE(statOf(native).st_size, size);
        QCOMPARE(readBytes(native).left(bytes.size()), bytes);
        // The save failed, so the close must not have gone through either.
        QVERIFY(doc->isVisible());

        // Chosen again with Save As, the file is the user's to overwrite.
        f.dialogs().choose(file);
        f.frame().FileSaveAsItem->trigger();
        // Still three errors, so Save As was accepted for the very path that was refused before.
        QCOMPARE(f.prompts().errors().size(), 3);
        // The refused load put no text in the window, so the file is now empty.
        QCOMPARE(readBytes(native), QByteArray());
    }

    // Whether there was a file that a refused load leaves untouched, or nothing to lose.
    void aRefusedLoadTellsWhetherAFileWasThere_data()
    {
        // One row names one of the entries that the test creates, or a name it leaves missing.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("there");
        QTest::newRow("missing") << QByteArray("missing.ini") << false;
        // The link itself exists, but it leads to no file, so it counts as nothing there.
        QTest::newRow("a dangling link") << QByteArray("dangling.ini") << false;
        QTest::newRow("in a missing folder") << QByteArray("nowhere/x.ini") << false;
        QTest::newRow("binary") << QByteArray("binary.ini") << true;
        QTest::newRow("a FIFO") << QByteArray("pipe.ini") << true;
        QTest::newRow("a folder") << QByteArray("folder") << true;
        QTest::newRow("unreadable, for the unprivileged user") << QByteArray("secret.ini") << true;
    }

    // Creates the whole set of entries for each row and has the probe load the one named by the
    // row.
    void aRefusedLoadTellsWhetherAFileWasThere()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, there);
        QCOMPARE(::symlink("gone.ini", path("dangling.ini").constData()), 0);
        writeBytes(path("binary.ini"), QByteArray("a\0b", 3));
        QCOMPARE(::mkfifo(path("pipe.ini").constData(), 0644), 0);
        QCOMPARE(::mkdir(path("folder").constData(), 0755), 0);
        writeBytes(path("secret.ini"), "[s]\r\n");
        // No one but root may read it, its owner included, so that the denial is real for the
        // unprivileged user the probe runs as, whether that is nobody or the owner itself.
        QCOMPARE(::chmod(path("secret.ini").constData(), 0), 0);
        // A temporary folder is private to its owner, so without this the probe could fail on the
        // folder and not on the file under test.
        QVERIFY(makeReachable(m_dir->path()));

        QByteArray output;
        QString whyNot;
        if (!runProbeAsNobody({QStringLiteral("load"), QString::fromLocal8Bit(path(name))}, &output, &whyNot))
            QSKIP(qPrintable(whyNot));
        // Only the start is compared, because a remark may follow the path.
        QVERIFY2(output.startsWith(QByteArray("error: Cannot open file " + path(name))), output.constData());
        // The remark "(nothing there)" must end the output exactly when the row says that no file
        // was there.
        QCOMPARE(!output.trimmed().endsWith("(nothing there)"), there);
    }

    void aFullDiskFailsBeforeTheOldTextIsTouched_data()
    {
        QTest::addColumn<int>("oldSize");
        QTest::addColumn<int>("newSize");
        QTest::addColumn<bool>("hardLinked"); // so: written in place
        // An empty error means that the save must succeed.
        QTest::addColumn<QString>("error");
        const QString failed = QStringLiteral("Failed to Save Stream");
        QTest::newRow("in place, larger than the free space") << 16 << 256 * 1024 << true << failed;
        QTest::newRow("in place, fitting") << 16 << 16 * 1024 << true << QString();
        // Old and new text side by side would take 70 KiB. Written over the old text, the new 30
        // KiB fit in the 40 KiB it already holds.
        QTest::newRow("no room for a second copy, room in place") << 40 * 1024 << 30 * 1024 << false << QString();
        QTest::newRow("no room for it at all") << 40 * 1024 << 100 * 1024 << false << failed;
    }

    // Saves on a small mounted disk and expects either the complete new text or the complete old
    // one, depending on whether the row names an error.
    void aFullDiskFailsBeforeTheOldTextIsTouched()
    {
        QFETCH(int, oldSize);
        QFETCH(int, newSize);
        QFETCH(bool, hardLinked);
        QFETCH(QString, error);
        const TmpfsMount disk;
        if (!disk.mounted())
            QSKIP(qPrintable(disk.whyNot()));
        const QByteArray old(oldSize, 'o');
        writeBytes(disk.path("one.ini"), old);
        if (hardLinked)
            QCOMPARE(::link(disk.path("one.ini").constData(), disk.path("two.ini").constData()), 0);

        const QByteArray text(newSize, 'n');
        QCOMPARE(errorOf([&] { platform::saveFileBytes(disk.path("one.ini"), text); }), error);
        QCOMPARE(readBytes(disk.path("one.ini")), error.isEmpty() ? text : old);
        // Equal inode numbers show that the two names are still one file; a save that replaced one
        // name would have split them.
        if (hardLinked)
            QCOMPARE(statOf(disk.path("one.ini")).st_ino, statOf(disk.path("two.ini")).st_ino);
        // One name, or two with the hard link: more would mean that a temporary file was left
        // behind.
        QCOMPARE(entries(disk.path("")).size(), hardLinked ? 2 : 1);
    }

    // On a file system without fallocate, where the copy cannot be made and the file is
    // written where it stands: a quota that runs out, or a write that fails part-way.
    void aFailingDiskNeverLeavesTheOldFileTorn_data()
    {
        QTest::addColumn<int>("newSize");
        QTest::addColumn<bool>("hardLinked");  // so: written in place at once
        QTest::addColumn<int>("quota");        // 0: none
        QTest::addColumn<int>("failingWrite"); // an errno for a write part-way; 0: none
        QTest::addColumn<int>("chunk");        // the bytes are handed over in chunks of this size; 0: whole
        QTest::addColumn<QString>("error");
        const QString failed = QStringLiteral("Failed to Save Stream");
        // Runs the six cases twice, first with the text in one piece and then in chunks of 5000
        // bytes, so a failure can also fall between or inside chunks.
        for (const int chunk : {0, 5000}) {
            const char *how = chunk ? ", in chunks" : "";
            // The new text of 16 KiB is larger than the quota of 12 KiB, so neither way of writing
            // can succeed.
            QTest::addRow("the quota runs out in the copy and in place%s", how)
                << 16 * 1024 << false << 12 * 1024 << 0 << chunk << failed;
            QTest::addRow("the quota runs out in place%s", how)
                << 16 * 1024 << true << 12 * 1024 << 0 << chunk << failed;
            QTest::addRow("a write fails part-way in place%s", how)
                << 300 * 1024 << true << 0 << EIO << chunk << failed;
            QTest::addRow("a write fails part-way in the copy%s", how)
                << 300 * 1024 << false << 0 << EIO << chunk << failed;
            QTest::addRow("in place, within the quota%s", how)
                << 6 * 1024 << true << 12 * 1024 << 0 << chunk << QString();
            QTest::addRow("no room for the copy, room in place%s", how)
                << 6 * 1024 << false << 12 * 1024 << 0 << chunk << QString();
        }
    }

    // Sets up the old file on a disk without faults, then turns on the quota or the failing write,
    // saves, and checks that the file is wholly new or wholly old.
    void aFailingDiskNeverLeavesTheOldFileTorn()
    {
        QFETCH(int, newSize);
        QFETCH(bool, hardLinked);
        QFETCH(int, quota);
        QFETCH(int, failingWrite);
        QFETCH(int, chunk);
        QFETCH(QString, error);
        FaultFileSystem disk;
        if (!disk.mounted())
            QSKIP(qPrintable(disk.whyNot()));
        // Old text is made of 'o' and new text of 'n'. The injected fault looks for writes
        // starting with 'n', so it does not hit writes that begin with old bytes.
        const QByteArray old(4096, 'o');
        writeBytes(disk.path("one.ini"), old);
        QCOMPARE(readBytes(disk.path("one.ini")), old);
        if (hardLinked)
            QCOMPARE(::link(disk.path("one.ini").constData(), disk.path("two.ini").constData()), 0);
        // Set after the old file is in place, so that preparing the test cannot run into it.
        disk.setQuota(quota);
        if (failingWrite)
            disk.failWriteStartingWith('n', failingWrite);

        const QByteArray text(newSize, 'n');
        QCOMPARE(errorOf([&] {
                     if (chunk)
                         platform::saveFileBytes(disk.path("one.ini"), ChunkedBytes(text, chunk));
                     else
                         platform::saveFileBytes(disk.path("one.ini"), text);
                 }),
                 error);
        QCOMPARE(readBytes(disk.path("one.ini")), error.isEmpty() ? text : old);
        // The second name must show the same text, whether the save succeeded or the old bytes had
        // to survive.
        if (hardLinked)
            QCOMPARE(readBytes(disk.path("two.ini")), error.isEmpty() ? text : old);
        QCOMPARE(entries(disk.root()).size(), hardLinked ? 2 : 1);
    }

    // A file that may be written but not read cannot have its old bytes kept for a failure
    // part-way, so it is not written in place at all.
    void aFileThatCannotBeReadBackIsNotWrittenInPlace()
    {
        const QByteArray file = path("write-only.ini");
        writeBytes(file, "old");
        // A second name for the file, so that replacing it by a rename would break the link and
        // writing in place is the way to consider.
        QCOMPARE(::link(file.constData(), path("link.ini").constData()), 0);
        QVERIFY(makeReachable(m_dir->path()));
        // Run by root, the probe becomes another user, who must own the file for the owner's
        // permission bits below to apply.
        if (::geteuid() == 0)
            QCOMPARE(::chown(file.constData(), 65534, 65534), 0);
        // The owner may write but not read, so opening for writing would work and only the reading
        // back fails.
        QCOMPARE(::chmod(file.constData(), 0200), 0);
        QByteArray output;
        QString whyNot;
        if (!runProbeAsNobody({QStringLiteral("save"), QString::fromLocal8Bit(file)}, &output, &whyNot))
            QSKIP(qPrintable(whyNot));
        QCOMPARE(output.trimmed(), QByteArray("error: Cannot create file " + file));
        QCOMPARE(::chmod(file.constData(), 0600), 0); // for this user to look
        QCOMPARE(readBytes(file), QByteArray("old"));
    }

    void anAtomicSaveKeepsExtendedAttributesAndAcls()
    {
        const QByteArray file = path("attributes.ini");
        writeBytes(file, "old");
        QCOMPARE(::chmod(file.constData(), 0640), 0);
        if (::setxattr(file.constData(), "user.quenvar.note", "kept", 4, 0) != 0)
            QSKIP("this file system keeps no user attributes");
        const QByteArray acl = sampleAcl();
        // The list grants the owner rw, the mask r and others nothing, which agrees with mode
        // 0640, so setting it does not change the mode bits.
        if (::setxattr(file.constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0) != 0)
            QSKIP("this file system keeps no access control lists");
        // Taken after the mode and the list are set, since this is the state that the save has to
        // reproduce.
        const struct stat before = statOf(file);

        platform::saveFileBytes(file, "new");

        const struct stat after = statOf(file);
        QCOMPARE(readBytes(file), QByteArray("new"));
        QVERIFY(after.st_ino != before.st_ino); // the atomic save made a new file
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(attribute(file, "user.quenvar.note"), QByteArray("kept"));
        // Compared byte for byte, so a lost entry or a changed permission would show.
        QCOMPARE(attribute(file, "system.posix_acl_access"), acl);
        QCOMPARE(entries(dir()), QList<QByteArray>{"attributes.ini"});
    }

    void anotherUsersFileInAStickyFolderIsSavedInPlace()
    {
        // In a sticky folder users may create files, but may not rename over a file that belongs
        // to someone else. Replacing the file is thus denied to the probe, and writing in place is
        // what remains.
        QCOMPARE(::chmod(dir().constData(), 01777), 0);
        const QByteArray file = path("shared.ini");
        writeBytes(file, "[old]\r\n");
        // Writable for everyone, so the folder and not the file stands in the way of an atomic
        // save.
        QCOMPARE(::chmod(file.constData(), 0666), 0);
        const struct stat before = statOf(file);

        QByteArray output;
        QString whyNot;
        // Without root the file and the probe would belong to the same user, and the sticky bit
        // would not matter.
        if (::geteuid() != 0)
            QSKIP("needs root to own a file that the unprivileged user then saves");
        if (!runProbeAsNobody({QStringLiteral("save"), QString::fromLocal8Bit(file)}, &output, &whyNot))
            QSKIP(qPrintable(whyNot));
        QCOMPARE(output.trimmed(), QByteArray("saved"));
        QCOMPARE(readBytes(file), QByteArray("probe\r\n"));
        QCOMPARE(statOf(file).st_uid, before.st_uid);
        // The same inode and owner show that the existing file was written and not replaced.
        QCOMPARE(statOf(file).st_ino, before.st_ino);
        QCOMPARE(entries(dir()), QList<QByteArray>{"shared.ini"});
    }

    void longNamesGetAnAtomicSave_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("unnamed");
        for (bool unnamed : {true, false}) {
            const char *temporary = unnamed ? "unnamed" : "named";
            // 255 bytes is the usual limit for a file name on Linux, and 249 leaves just six
            // bytes. A temporary name formed by adding more than that to the file's own name would
            // be too long.
            for (int length : {249, 255}) {
                QTest::addRow("%d bytes, new, %s temporary", length, temporary) << length << false << unnamed;
                QTest::addRow("%d bytes, existing, %s temporary", length, temporary) << length << true << unnamed;
            }
        }
    }

    void longNamesGetAnAtomicSave()
    {
        QFETCH(int, length);
        QFETCH(bool, exists);
        QFETCH(bool, unnamed);
        // The suffix takes 4 bytes, so a length of 255 gives 251 times 'n' and ".ini".
        const QByteArray name = QByteArray(length - 4, 'n') + ".ini";
        const QByteArray file = path(name);
        // Stays 0 for a new file. The later comparison then shows merely that the file exists,
        // while for an existing file it shows a replacement.
        ino_t before = 0;
        if (exists) {
            writeBytes(file, "old");
            before = statOf(file).st_ino;
        }
        platform::SaveOptions options;
        // Chooses between a temporary file without a name and one with a name; both must end in
        // the same result.
        options.unnamedTemporary = unnamed;
        QCOMPARE(errorOf([&] { platform::saveFileBytes(file, "new", options); }), QString());
        QCOMPARE(readBytes(file), QByteArray("new"));
        QVERIFY(statOf(file).st_ino != before);
        QCOMPARE(entries(dir()), QList<QByteArray>{name});
    }

    void aKillDuringASaveLeavesNoTemporaryFile_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("over an existing file") << true;
        QTest::newRow("a new file") << false;
    }

    void aKillDuringASaveLeavesNoTemporaryFile()
    {
        QFETCH(bool, exists);
        const QByteArray file = path("big.ini");
        if (exists)
            writeBytes(file, "[old]\r\n");
        // The kernel kills the saving process when its file passes 1 MiB, part-way through 4 MiB.
        const ProbeRun run = runProbe({QStringLiteral("save-limited"), QString::fromLocal8Bit(file),
                                       QString::number(4 << 20), QString::number(1 << 20)});
        // Checked before the crash, because a probe killed by runProbe for taking too long would
        // count as crashed too.
        QVERIFY(run.finished);
        QVERIFY2(run.crashed, run.output.constData());
        // A new file must not appear at all, not even in part, and an existing one must stand
        // alone in the folder.
        QCOMPARE(entries(dir()), exists ? QList<QByteArray>{"big.ini"} : QList<QByteArray>{});
        if (exists)
            QCOMPARE(readBytes(file), QByteArray("[old]\r\n"));
    }

    void aLinkStaysALink_data()
    {
        QTest::addColumn<QStringList>("links"); // "name>target", made in order
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<QByteArray>("created"); // empty: the save is refused
        QTest::newRow("dangling, to a name in the same folder")
            << QStringList{"link.ini>target.ini"} << QByteArray("link.ini") << QByteArray("target.ini");
        // Two links must be followed, the second into a subfolder, and the text must arrive in
        // sub/c.ini.
        QTest::newRow("a chain ending in a missing name")
            << QStringList{"a.ini>b.ini", "b.ini>sub/c.ini"} << QByteArray("a.ini") << QByteArray("sub/c.ini");
        QTest::newRow("dangling, into a missing folder")
            << QStringList{"link.ini>nowhere/target.ini"} << QByteArray("link.ini") << QByteArray();
        QTest::newRow("a loop of two") << QStringList{"a.ini>b.ini", "b.ini>a.ini"} << QByteArray("a.ini")
                                       << QByteArray();
        QTest::newRow("a link to itself") << QStringList{"self.ini>self.ini"} << QByteArray("self.ini") << QByteArray();
    }

    // Creates the links, saves through the first of them and checks that each link still has its
    // old target, whether the save succeeded or was refused.
    void aLinkStaysALink()
    {
        QFETCH(QStringList, links);
        QFETCH(QByteArray, saved);
        QFETCH(QByteArray, created);
        QCOMPARE(::mkdir(path("sub").constData(), 0755), 0);
        for (const QString &link : links) {
            const QStringList parts = link.split(QLatin1Char('>'));
            // The target is stored as written, so a relative one is resolved from the folder that
            // holds the link.
            QCOMPARE(::symlink(parts[1].toLatin1().constData(), path(parts[0].toLatin1()).constData()), 0);
        }
        const QList<QByteArray> before = entries(dir());

        const QString error = errorOf([&] { platform::saveFileBytes(path(saved), "new"); });

        for (const QString &link : links) {
            const QStringList parts = link.split(QLatin1Char('>'));
            QVERIFY(S_ISLNK(statOf(path(parts[0].toLatin1())).st_mode));
            QCOMPARE(linkTarget(path(parts[0].toLatin1())), parts[1].toLatin1());
        }
        if (created.isEmpty()) {
            // The message names the path that was asked for, not the target where following the
            // link failed.
            QCOMPARE(error, QStringLiteral("Cannot create file %1").arg(QString::fromLocal8Bit(path(saved))));
            // A refused save must leave nothing new in the folder.
            QCOMPARE(entries(dir()), before);
        } else {
            QCOMPARE(error, QString());
            QCOMPARE(readBytes(path(created)), QByteArray("new"));
        }
    }

    void openingWhatIsNotARegularFileNeitherBlocksNorReads_data()
    {
        QTest::addColumn<QByteArray>("what");
        QTest::newRow("a FIFO") << QByteArray("fifo");
        QTest::newRow("a device") << QByteArray("/dev/zero");
        QTest::newRow("a folder") << QByteArray("folder");
    }

    // Runs in the probe because a mistake here could hang: opening a FIFO for reading waits for a
    // writer, and /dev/zero has no end. The time limit turns such a hang into a failed check.
    void openingWhatIsNotARegularFileNeitherBlocksNorReads()
    {
        QFETCH(QByteArray, what);
        // Right as it stands for the device, whose row holds an absolute path; the other two rows
        // get a path below.
        QByteArray target = what;
        if (what == "fifo") {
            target = path("pipe.ini");
            QCOMPARE(::mkfifo(target.constData(), 0644), 0);
        } else if (what == "folder") {
            target = dir();
        }
        const ProbeRun run = runProbe({QStringLiteral("load"), QString::fromLocal8Bit(target)});
        QVERIFY2(run.finished, "opening blocked");
        // Compares the whole output, so the remark that nothing was there must be absent as well.
        QCOMPARE(run.output, "error: Cannot open file " + target);
    }

    void savingOntoWhatIsNotARegularFileIsRefused_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("a FIFO") << QByteArray("pipe.ini");
        QTest::newRow("a link to a FIFO") << QByteArray("link.ini");
    }

    // Opening a FIFO for writing can wait for a reader, so this too runs in the probe under its
    // time limit. The link row shows that a link does not get around the refusal.
    void savingOntoWhatIsNotARegularFileIsRefused()
    {
        QFETCH(QByteArray, name);
        QCOMPARE(::mkfifo(path("pipe.ini").constData(), 0644), 0);
        QCOMPARE(::symlink("pipe.ini", path("link.ini").constData()), 0);
        const ProbeRun run = runProbe({QStringLiteral("save"), QString::fromLocal8Bit(path(name))});
        QVERIFY2(run.finished, "saving blocked");
        QCOMPARE(run.output, "error: Cannot create file " + path(name));
        // Checks the FIFO itself in both rows; a save that replaced it would have left a regular
        // file here.
        QVERIFY(S_ISFIFO(statOf(path("pipe.ini")).st_mode));
        // The outer parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        QCOMPARE(entries(dir()), (QList<QByteArray>{"link.ini", "pipe.ini"}));
    }
};

QTEST_MAIN(FileFaultsTest)
#include "tst_filefaults.moc"
