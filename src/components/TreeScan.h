// TTreeScanner: walks a directory tree depth first and reports directories and matching
// files through events, letting the message queue drain once per directory.
#pragma once

#include "platform/Application.h"
#include "platform/Collation.h"
#include "platform/DirectoryReader.h"
#include "platform/Wildcard.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>

namespace platform {
class VolumeLayout;
// Only a scan's own source needs the read-ahead's threads and locks, not every includer.
class ReadAhead;
} // namespace platform

class TTreeScanner : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TTreeScanner)

public:
    explicit TTreeScanner(QObject *owner);

    platform::TNotifyEvent OnDirectoryFound;
    platform::TNotifyEvent OnDirectoryDone;
    platform::TNotifyEvent OnFileFound;

    // The path being reported: shown text, and the bytes that name it on the file system.
    QString FileFound() const;
    QByteArray FileFoundNative() const { return m_fileFound; }
    std::int32_t FileSize() const { return m_fileSize; }
    bool SearchInProgress() const { return m_searchInProgress; }

    QString InitialDirectory() const { return m_initialDirectory; }
    void setInitialDirectory(const QString &directory) { m_initialDirectory = directory; }
    QString FileMask() const { return m_fileMask; }
    void setFileMask(const QString &mask) { m_fileMask = mask; }
    bool Recursive() const { return m_recursive; }
    void setRecursive(bool recursive) { m_recursive = recursive; }
    // Whether a recursive walk lets helper threads read ahead of it to warm the disk caches
    // (on by default). It changes nothing that the events report, nor their order.
    bool ReadAhead() const { return m_readAhead; }
    void setReadAhead(bool readAhead) { m_readAhead = readAhead; }

    void Scan();

private:
    // expected: the identity that the directory had when its parent was read; none for the start.
    void ScanDirectory(const QByteArray &directory, const platform::DirectoryIdentity *expected,
                       const platform::VolumeLayout &layout);
    void report(const platform::TNotifyEvent &event);
    const platform::WildcardMask &currentMask();

    QByteArray m_fileFound;
    mutable QString m_fileFoundShown;
    mutable bool m_fileFoundShownValid = true;
    std::int32_t m_fileSize = 0;
    QString m_initialDirectory;
    QString m_fileMask;
    bool m_searchInProgress = false;
    bool m_recursive = true;
    bool m_readAhead = true;
    // The read-ahead of the walk in progress; a nested Scan stops the one it interrupts.
    platform::ReadAhead *m_activeReadAhead = nullptr;

    platform::WildcardMask m_mask;
    platform::NameCollation m_collation;
};
