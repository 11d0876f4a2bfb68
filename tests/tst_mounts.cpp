// Mounts that never answer and mounts of a volume inside itself: the drive box and the walk
// never wait on one, and no file is listed twice. Each mount lives in this process's own
// mount namespace, so nothing else on the machine meets the dead ones.
#include "FaultFileSystem.h"
#include "TestSupport.h"
#include "WindowInput.h"
#include "components/TreeScan.h"
#include "platform/Drives.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Set in main, before any thread exists: a namespace of one's own needs a single thread.
bool g_isolated = false;
// The text that init() skips with; left empty when the namespace was set up.
QString g_whyNotIsolated;

// A file system mounted on a temporary folder while it lives, with whatever is mounted inside.
class Volume final
{
public:
    // Mounting may fail, for instance where the kernel lacks the type, so callers ask mounted()
    // first. These file systems have no device behind them, and the source name is only a label.
    explicit Volume(const char *type)
    {
        m_mounted = ::mount("quenvar", QFile::encodeName(m_dir.path()).constData(), type, 0, nullptr) == 0;
    }
    ~Volume()
    {
        // Detaching also takes along whatever is mounted inside and doesn't mind open files. It
        // happens before m_dir is destroyed, so the temporary folder is removed as a plain folder
        // again.
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    Volume(const Volume &) = delete;
    Volume &operator=(const Volume &) = delete;

    bool mounted() const { return m_mounted; }
    QString root() const { return m_dir.path(); }
    // The name is relative and may have several parts: "sub/b.ini" gives the root followed by
    // "/sub/b.ini", encoded for system calls.
    QByteArray path(const char *name) const { return QFile::encodeName(m_dir.path()) + '/' + name; }
    // Makes the folder and shows the volume's root in it again. Without MS_REC, mounts already
    // inside are not carried along. An existing folder of that name makes it return false.
    bool bindInside(const char *name) const
    {
        return ::mkdir(path(name).constData(), 0755) == 0 &&
               ::mount(QFile::encodeName(root()).constData(), path(name).constData(), nullptr, MS_BIND, nullptr) == 0;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// Gives the paths in the order found, with the root cut off but the slash kept, as in
// "/sub/b.ini".
QStringList scan(const QString &root, bool readAhead)
{
    TTreeScanner scanner(nullptr);
    scanner.setFileMask(QStringLiteral("*.ini"));
    scanner.setReadAhead(readAhead);
    scanner.setInitialDirectory(root);
    QStringList found;
    scanner.OnFileFound = [&](QObject *) { found.append(scanner.FileFound().mid(root.size())); };
    scanner.Scan();
    return found;
}

// A volume with two files, one of them in a sub-folder.
void fill(const Volume &volume)
{
    writeBytes(volume.path("a.ini"), "[a]\r\n");
    QCOMPARE(::mkdir(volume.path("sub").constData(), 0755), 0);
    writeBytes(volume.path("sub/b.ini"), "[b]\r\n");
}

} // namespace

class MountsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this before each test and each data row, and a skip here skips that one.
    void init()
    {
        if (!g_isolated)
            QSKIP(qPrintable(g_whyNotIsolated));
    }

    void theDriveBoxComesUpAndOpensWhileAMountNeverAnswers()
    {
        FaultFileSystem dead(FaultFileSystem::Behaviour::Dead);
        if (!dead.mounted())
            QSKIP(qPrintable(dead.whyNot()));
        // Set before the first call that could touch the dead mount, so that a wait shows up in
        // hadToAbort() instead of hanging the test.
        dead.abortIfStillWaitingAfter(5);
        const QList<platform::Volume> volumes = platform::mountedVolumes();
        platform::TDriveComboBox box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        input::click(&box); // the list opens, read afresh
        QTRY_VERIFY(box.view()->isVisible());
        box.hidePopup();
        dead.disarm();
        QVERIFY2(!dead.hadToAbort(), "the volume list waited for the dead mount");

        const QString root = QFile::decodeName(dead.root());
        const auto isDead = [&](const platform::Volume &v) { return v.root == root; };
        QVERIFY2(std::any_of(volumes.begin(), volumes.end(), isDead), "the dead volume is listed");
        // Entry i of this list and row i of the box's model stand for the same volume; the loop
        // relies on that.
        const QList<platform::Volume> &shown = box.volumes();
        const auto *items = qobject_cast<QStandardItemModel *>(box.model());
        QVERIFY(items);
        for (int i = 0; i < shown.size(); ++i) {
            // Unavailable: the dead one, never answering; available: every local one at once.
            if (isDead(shown[i]))
                QVERIFY2(!items->item(i)->isEnabled() && !shown[i].local, "the dead volume shows as unavailable");
            else if (shown[i].local)
                QVERIFY(items->item(i)->isEnabled());
        }
        // The loop alone would also pass if the box had left the dead volume out.
        QVERIFY(std::any_of(shown.begin(), shown.end(), isDead));
    }

    void aFuseVolumeThatAnswersBecomesAvailable()
    {
        FaultFileSystem live;
        if (!live.mounted())
            QSKIP(qPrintable(live.whyNot()));
        platform::TDriveComboBox box;
        const QString root = QFile::decodeName(live.root());
        // Stays -1 if the volume isn't in the box, which the check after the loop turns into a
        // failure.
        int listed = -1;
        for (int i = 0; i < box.volumes().size(); ++i) {
            if (box.volumes()[i].root == root)
                listed = i;
        }
        QVERIFY(listed >= 0);
        auto *items = qobject_cast<QStandardItemModel *>(box.model());
        // The entry may not be enabled yet when the box is made. QTRY_VERIFY keeps running the
        // event loop, so an answer that comes later can still enable it.
        QTRY_VERIFY(items->item(listed)->isEnabled());
    }

    void aWalkNeverLooksAtAMountPointInside_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("readAhead");
        // On tmpfs the entries tell a sub-folder's type; on ramfs each one is looked up.
        QTest::newRow("tmpfs") << QByteArray("tmpfs") << false;
        QTest::newRow("tmpfs, read ahead") << QByteArray("tmpfs") << true;
        QTest::newRow("another file system") << QByteArray("ramfs") << false;
        QTest::newRow("another file system, read ahead") << QByteArray("ramfs") << true;
    }

    void aWalkNeverLooksAtAMountPointInside()
    {
        QFETCH(QByteArray, type);
        QFETCH(bool, readAhead);
        // Declared before the dead mount inside it, so that one is destroyed first.
        Volume volume(type.constData());
        if (!volume.mounted())
            QSKIP("this kernel mounts no such file system here");
        fill(volume);
        // Placed beside b.ini, so the walk has to pass the mount point in a folder it does read.
        QCOMPARE(::mkdir(volume.path("sub/dead").constData(), 0755), 0);
        FaultFileSystem dead(FaultFileSystem::Behaviour::Dead, volume.path("sub/dead"));
        if (!dead.mounted())
            QSKIP(qPrintable(dead.whyNot()));
        dead.abortIfStillWaitingAfter(5);
        const QStringList found = scan(volume.root(), readAhead);
        dead.disarm();
        QVERIFY2(!dead.hadToAbort(), "the walk waited for the dead mount");
        // Both files must still be found: leaving out the mount point may not cost the rest of its
        // folder.
        QCOMPARE(found, QStringList({QStringLiteral("/a.ini"), QStringLiteral("/sub/b.ini")}));
    }

    void aVolumeMountedInsideItselfIsListedOnce_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("tmpfs") << QByteArray("tmpfs");
        QTest::newRow("another file system") << QByteArray("ramfs");
    }

    void aVolumeMountedInsideItselfIsListedOnce()
    {
        QFETCH(QByteArray, type);
        Volume volume(type.constData());
        if (!volume.mounted())
            QSKIP("this kernel mounts no such file system here");
        fill(volume);
        QVERIFY(volume.bindInside("again"));
        // Binds at two depths. A walk that entered them would add "/again/a.ini",
        // "/again/sub/b.ini" and the same two under "/sub/again", six entries instead of two. A
        // bind mount has the device number of its volume, so that number alone can't tell them
        // apart.
        QVERIFY(volume.bindInside("sub/again"));
        QCOMPARE(scan(volume.root(), true), QStringList({QStringLiteral("/a.ini"), QStringLiteral("/sub/b.ini")}));
        QCOMPARE(scan(volume.root(), false), QStringList({QStringLiteral("/a.ini"), QStringLiteral("/sub/b.ini")}));
    }
};

// Written out instead of QTEST_MAIN because the namespace has to be made before QApplication,
// which may start threads. A new namespace still shares mount events with the old one where "/"
// was shared, so everything is made private first; otherwise the test mounts would show up
// outside. If a step fails, the tests still start and each is skipped.
int main(int argc, char *argv[])
{
    if (::geteuid() != 0)
        g_whyNotIsolated = QStringLiteral("mounting needs root");
    else if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        g_whyNotIsolated = QStringLiteral("no mount namespace of its own here");
    else
        g_isolated = true;
    QApplication application(argc, argv);
    MountsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mounts.moc"
