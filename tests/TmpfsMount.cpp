// A small tmpfs mounted for one test.
#include "TmpfsMount.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

// Both constructors settle the folder's name in native bytes and then try the mount once. A
// failure leaves m_mounted false and a reason in m_whyNot, and the destructor detaches only what
// was mounted here.
TmpfsMount::TmpfsMount() : m_ownFolder(std::make_unique<QTemporaryDir>())
{
    if (!m_ownFolder->isValid()) {
        m_whyNot = QStringLiteral("no temporary folder to mount a tmpfs on");
        return;
    }
    m_folder = QFile::encodeName(m_ownFolder->path());
    mount();
}

TmpfsMount::TmpfsMount(const QString &folder) : m_folder(QFile::encodeName(folder))
{
    mount();
}

TmpfsMount::~TmpfsMount()
{
    // After a failed mount the folder may still carry another file system, which this must leave
    // alone.
    if (m_mounted)
        ::umount2(m_folder.constData(), MNT_DETACH);
}

QByteArray TmpfsMount::path(const char *name) const
{
    return m_folder + '/' + name;
}

void TmpfsMount::mount()
{
    if (::geteuid() != 0) {
        m_whyNot = QStringLiteral("mounting a tmpfs needs root");
        return;
    }
    if (::mount("tmpfs", m_folder.constData(), "tmpfs", 0, "size=64k") != 0) {
        m_whyNot = QStringLiteral("cannot mount a tmpfs here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}
