// The drive box: the machine's mounted volumes with real file systems.
#pragma once

#include "platform/Application.h"
#include "platform/SpokenName.h"

#include <QComboBox>
#include <QList>
#include <QSet>
#include <QString>

namespace platform {

enum class VolumeKind { Fixed, Removable, Network, Optical, Ram };

struct Volume
{
    QString root;  // the mount point, as shown and as the scan starts at it
    QString label; // empty when the volume has none
    VolumeKind kind = VolumeKind::Fixed;
    // A local file system, whose mount answers at once. Any other (a network or FUSE file
    // system, whose server may never answer) is looked at only from a helper thread, and
    // listed as unavailable until it has answered.
    bool local = true;
};

// The mounted volumes that hold real file systems: no proc, sysfs, cgroup, devtmpfs and the
// like, nothing mounted below /proc, /sys, /dev or /run. Sorted by mount point. Read from the
// mount table alone: no mount is looked at, so a dead one cannot stop it.
QList<Volume> mountedVolumes();

// The volume whose mount point holds the directory (the longest matching mount point).
int volumeIndexOf(const QList<Volume> &volumes, const QString &directory);

class TDriveComboBox final : public QComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDriveComboBox)

public:
    explicit TDriveComboBox(QWidget *parent = nullptr);

    // Lists these volumes, and no others from then on, selecting the one of the current
    // directory (a test points the box at a folder of its own this way). refresh() lists
    // the machine's volumes, read afresh whenever the list opens.
    void setVolumes(const QList<Volume> &volumes);
    void refresh();
    const QList<Volume> &volumes() const { return m_volumes; }

    // Where a scan of the selected volume starts: its root, without a trailing separator
    // (except for the root directory itself).
    QString Drive() const;

    // The name a screen reader speaks for the box, the format's %1 standing for the chosen
    // volume: the reader says the volume on focus, and hears of every change.
    void setSpokenName(const QString &format);
    QString spokenName() const { return m_spokenName.text(currentText()); }

    TNotifyEvent OnDblClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showPopup() override;

private:
    void listVolumes(const QList<Volume> &volumes);
    // Looks at a volume that is not local from a helper thread; its entry is made available
    // when it answers.
    void probe(const QString &root);
    void answered(const QString &root, bool available);
    void showAvailability();
    void watchList();
    void doubleClicked();

    // The press that opened the list, while a second one may still make a double click of it.
    struct OpeningPress
    {
        bool armed = false;
        quint64 timestamp = 0;
        QPointF globalPosition;
    } m_openingPress;

    QList<Volume> m_volumes;
    bool m_givenVolumes = false;
    QSet<QString> m_answered; // volumes that are not local but have answered
    QSet<QString> m_probing;  // volumes looked at by a helper thread now
    SpokenName m_spokenName;
};

} // namespace platform
