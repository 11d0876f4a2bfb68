// A small tmpfs mounted for one test: another file system inside a tree, or a disk that runs
// full. Mounting needs root; where it cannot be done the test skips with whyNot().
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class TmpfsMount final
{
public:
    // 64 KiB, so that a few small files fit and a large one does not. Mounted on a temporary folder of its own.
    TmpfsMount();
    // Mounted on folder, which must exist and outlive the mount.
    explicit TmpfsMount(const QString &folder);
    // Unmounted at once even while something still holds a file open on it.
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount &) = delete;
    TmpfsMount &operator=(const TmpfsMount &) = delete;

    bool mounted() const { return m_mounted; }
    // Why it could not be mounted here; empty when it is mounted.
    const QString &whyNot() const { return m_whyNot; }
    // A name on the mount, as native bytes (an empty name: the mount's folder with a separator).
    QByteArray path(const char *name) const;

private:
    void mount();

    std::unique_ptr<QTemporaryDir> m_ownFolder; // removed after the mount is gone
    QByteArray m_folder;
    bool m_mounted = false;
    QString m_whyNot;
};
