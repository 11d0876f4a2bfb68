// Volumes from the kernel's mount table, shown with their labels and an icon for their kind.
#include "platform/Drives.h"

#include "platform/ErrorReport.h"
#include "platform/Handlers.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleHints>

#include <algorithm>
#include <sys/statvfs.h>
#include <thread>

namespace platform {
namespace {

bool isPseudoFileSystem(const QByteArray &type)
{
    static const QSet<QByteArray> pseudo = {"proc",      "sysfs",       "cgroup",   "cgroup2",     "devtmpfs",
                                            "devpts",    "securityfs",  "pstore",   "debugfs",     "tracefs",
                                            "configfs",  "fusectl",     "mqueue",   "hugetlbfs",   "bpf",
                                            "autofs",    "binfmt_misc", "efivarfs", "rpc_pipefs",  "nsfs",
                                            "selinuxfs", "ramfs",       "squashfs", "fuse.portal", "fuse.gvfsd-fuse"};
    return pseudo.contains(type);
}

bool underSystemTree(const QString &root)
{
    for (const char *system : {"/proc", "/sys", "/dev", "/run"}) {
        const QString prefix = QString::fromLatin1(system);
        if (root == prefix || root.startsWith(prefix + QLatin1Char('/')))
            return true;
    }
    return false;
}

bool isRemovableDevice(const QByteArray &device)
{
    if (!device.startsWith("/dev/"))
        return false;
    QString name = QString::fromLocal8Bit(device.mid(5));
    // A partition's disk: sdb1 -> sdb, nvme0n1p2 -> nvme0n1, mmcblk0p1 -> mmcblk0.
    for (int tries = 0; tries < 2; ++tries) {
        QFile flag(QStringLiteral("/sys/block/%1/removable").arg(name));
        if (flag.open(QIODevice::ReadOnly))
            return flag.readAll().trimmed() == "1";
        if (name.contains(QLatin1Char('p')) &&
            (name.startsWith(QLatin1String("nvme")) || name.startsWith(QLatin1String("mmcblk"))))
            name = name.left(name.lastIndexOf(QLatin1Char('p')));
        else
            while (!name.isEmpty() && name.back().isDigit())
                name.chop(1);
    }
    return false;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): in the mount table's order.
VolumeKind kindOf(const QByteArray &type, const QByteArray &device)
{
    if (type.startsWith("nfs") || type == "cifs" || type == "smb3" || type == "smbfs" ||
        type.startsWith("fuse.sshfs") || type == "9p" || type == "afs" || type == "ceph")
        return VolumeKind::Network;
    if (type == "iso9660" || type == "udf")
        return VolumeKind::Optical;
    if (type == "tmpfs")
        return VolumeKind::Ram;
    return isRemovableDevice(device) ? VolumeKind::Removable : VolumeKind::Fixed;
}

// File systems on the machine's own disks or in its memory, which answer at once.
bool isLocalFileSystem(const QByteArray &type)
{
    static const QSet<QByteArray> local = {"ext2",     "ext3",    "ext4",   "xfs",     "btrfs", "tmpfs",   "vfat",
                                           "msdos",    "exfat",   "ntfs",   "ntfs3",   "f2fs",  "jfs",     "reiserfs",
                                           "hfs",      "hfsplus", "nilfs2", "iso9660", "udf",   "overlay", "zfs",
                                           "bcachefs", "erofs",   "minix",  "ufs"};
    return local.contains(type);
}

// A field of the mount table, with its octal escapes ("\040" for a space) undone.
QByteArray unescaped(const QByteArray &field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
            field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            out.append(char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0')));
            i += 3;
        } else {
            out.append(field[i]);
        }
    }
    return out;
}

// The label of the device, as udev names its link in /dev/disk/by-label ("\x20" for a space).
QString labelOf(const QByteArray &device)
{
    if (!device.startsWith("/dev/"))
        return QString();
    const QString target = QFileInfo(QFile::decodeName(device)).canonicalFilePath();
    const QDir labels(QStringLiteral("/dev/disk/by-label"));
    for (const QFileInfo &link : labels.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (link.canonicalFilePath() != target)
            continue;
        const QByteArray name = QFile::encodeName(link.fileName());
        QByteArray label;
        for (qsizetype i = 0; i < name.size(); ++i) {
            bool ok = false;
            const int byte = name.mid(i + 2, 2).toInt(&ok, 16);
            if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && ok) {
                label.append(char(byte));
                i += 3;
            } else {
                label.append(name[i]);
            }
        }
        return QString::fromUtf8(label);
    }
    return QString();
}

QIcon iconFor(VolumeKind kind)
{
    QStyle *style = QApplication::style();
    switch (kind) {
    case VolumeKind::Removable:
        return style->standardIcon(QStyle::SP_DriveFDIcon);
    case VolumeKind::Network:
        return style->standardIcon(QStyle::SP_DriveNetIcon);
    case VolumeKind::Optical:
        return style->standardIcon(QStyle::SP_DriveCDIcon);
    case VolumeKind::Ram:
    case VolumeKind::Fixed:
        break;
    }
    return style->standardIcon(QStyle::SP_DriveHDIcon);
}

} // namespace

QList<Volume> mountedVolumes()
{
    QList<Volume> volumes;
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return volumes;
    QSet<QString> seen;
    // "ID PARENT MAJOR:MINOR ROOT MOUNT-POINT OPTIONS [OPTIONAL...] - TYPE SOURCE OPTIONS".
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype separator = fields.indexOf("-");
        if (fields.size() < 5 || separator < 5 || separator + 2 >= fields.size())
            continue;
        const QString root = QFile::decodeName(unescaped(fields[4]));
        const QByteArray type = unescaped(fields[separator + 1]);
        const QByteArray device = unescaped(fields[separator + 2]);
        if (isPseudoFileSystem(type) || underSystemTree(root) || seen.contains(root))
            continue;
        seen.insert(root);
        const bool local = isLocalFileSystem(type);
        volumes.append({root, local ? labelOf(device) : QString(), kindOf(type, device), local});
    }
    std::sort(volumes.begin(), volumes.end(), [](const Volume &a, const Volume &b) { return a.root < b.root; });
    return volumes;
}

int volumeIndexOf(const QList<Volume> &volumes, const QString &directory)
{
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < volumes.size(); ++i) {
        QString root = volumes[i].root;
        if (!root.endsWith(QLatin1Char('/')))
            root += QLatin1Char('/');
        const QString dir = directory.endsWith(QLatin1Char('/')) ? directory : directory + QLatin1Char('/');
        if (dir.startsWith(root) && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    return best;
}

namespace {

// The drive box as a screen reader sees it: a combo box whose value is the chosen volume and
// whose name carries that volume too, since on Linux the reader hears the name alone. (Qt's
// own combo box takes its current text as its name here and looks for a label beside it,
// which the box has not.) A name given with setAccessibleName stands instead.
class DriveBoxAccessible final : public QAccessibleWidget
{
public:
    explicit DriveBoxAccessible(TDriveComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->currentText();
        if (t == QAccessible::Name && box()->accessibleName().isEmpty())
            return box()->spokenName();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = box()->isVisible() && box()->view()->isVisible();
        return s;
    }
    // Its one child is the list that opens.
    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child->object() == box()->view() ? 0 : -1;
    }
    QStringList actionNames() const override
    {
        return QStringList({showMenuAction(), pressAction()}) + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action != showMenuAction() && action != pressAction()) {
            QAccessibleWidget::doAction(action);
        } else if (box()->view()->isVisible()) {
            box()->hidePopup();
        } else {
            static_cast<QComboBox *>(box())->showPopup(); // public in QComboBox
        }
    }

private:
    TDriveComboBox *box() const { return static_cast<TDriveComboBox *>(widget()); }
};

QAccessibleInterface *driveBoxAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("platform::TDriveComboBox") && object && object->isWidgetType())
        return new DriveBoxAccessible(static_cast<TDriveComboBox *>(object));
    return nullptr;
}

} // namespace

TDriveComboBox::TDriveComboBox(QWidget *parent) : QComboBox(parent)
{
    static const bool accessible = (QAccessible::installFactory(driveBoxAccessible), true);
    Q_UNUSED(accessible);
    setObjectName(QStringLiteral("DriveComboBox"));
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    refresh();
    // The name holds the chosen volume, so every change of it is a change of the name.
    bind(this, &QComboBox::currentTextChanged, this, [this] { announceNameChange(this); });
}

void TDriveComboBox::setSpokenName(const QString &format)
{
    m_spokenName.setFormat(format);
    announceNameChange(this);
}

void TDriveComboBox::refresh()
{
    listVolumes(mountedVolumes());
    m_givenVolumes = false;
}

void TDriveComboBox::setVolumes(const QList<Volume> &volumes)
{
    listVolumes(volumes);
    m_givenVolumes = true;
}

void TDriveComboBox::listVolumes(const QList<Volume> &volumes)
{
    m_volumes = volumes;
    clear();
    for (const Volume &v : volumes)
        addItem(iconFor(v.kind), v.label.isEmpty() ? v.root : QStringLiteral("%1 [%2]").arg(v.root, v.label));
    const int current = volumeIndexOf(volumes, QDir::currentPath());
    setCurrentIndex(current >= 0 ? current : 0);
    showAvailability();
    for (const Volume &v : volumes) {
        if (!v.local)
            probe(v.root);
    }
}

void TDriveComboBox::showAvailability()
{
    auto *items = qobject_cast<QStandardItemModel *>(model());
    for (int i = 0; items && i < m_volumes.size(); ++i) {
        if (QStandardItem *item = items->item(i))
            item->setEnabled(m_volumes[i].local || m_answered.contains(m_volumes[i].root));
    }
}

void TDriveComboBox::probe(const QString &root)
{
    // One look at a time per volume: a dead one keeps its helper waiting, and only that one.
    if (m_probing.contains(root))
        return;
    m_probing.insert(root);
    const QPointer<TDriveComboBox> box(this);
    const QByteArray path = QFile::encodeName(root);
    try {
        std::thread([box, root, path] {
            struct statvfs fs;
            const bool available = ::statvfs(path.constData(), &fs) == 0;
            if (QCoreApplication *application = QCoreApplication::instance()) {
                QMetaObject::invokeMethod(
                    application,
                    [box, root, available] {
                        if (box)
                            box->answered(root, available);
                    },
                    Qt::QueuedConnection);
            }
        }).detach();
    } catch (const std::system_error &) {
        m_probing.remove(root); // no thread to spare: listed as unavailable
    }
}

void TDriveComboBox::answered(const QString &root, bool available)
{
    m_probing.remove(root);
    if (available)
        m_answered.insert(root);
    else
        m_answered.remove(root);
    showAvailability();
}

QString TDriveComboBox::Drive() const
{
    const int i = currentIndex();
    if (i < 0 || i >= m_volumes.size())
        return QStringLiteral("/");
    QString root = m_volumes[i].root;
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root;
}

void TDriveComboBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QComboBox::mouseDoubleClickEvent(event);
    doubleClicked();
}

void TDriveComboBox::mousePressEvent(QMouseEvent *event)
{
    // This press opens the list, which then lies over the box and takes the second press of
    // a double click: remember it so that the list can tell.
    m_openingPress = {event->button() == Qt::LeftButton, event->timestamp(), event->globalPosition()};
    QComboBox::mousePressEvent(event);
}

bool TDriveComboBox::eventFilter(QObject *watched, QEvent *event)
{
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (!press || !m_openingPress.armed)
        return QComboBox::eventFilter(watched, event);
    m_openingPress.armed = false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const QStyleHints *hints = QGuiApplication::styleHints();
    const bool soon = mouse->timestamp() - m_openingPress.timestamp <= quint64(hints->mouseDoubleClickInterval());
    const bool near = (mouse->globalPosition() - m_openingPress.globalPosition).manhattanLength() <=
                      hints->mouseDoubleClickDistance();
    if (mouse->button() != Qt::LeftButton || !soon || !near)
        return QComboBox::eventFilter(watched, event);
    // The second press of a double click on the box: close the list unchanged and let the
    // double click act once the press has been handled.
    hidePopup();
    QMetaObject::invokeMethod(this, &TDriveComboBox::doubleClicked, Qt::QueuedConnection);
    return true;
}

void TDriveComboBox::doubleClicked()
{
    platform::raise(OnDblClick, this);
}

void TDriveComboBox::showPopup()
{
    // Volumes come and go; the machine's list is read afresh each time it opens.
    if (m_givenVolumes) {
        QComboBox::showPopup();
        watchList();
        return;
    }
    const QString chosen =
        currentIndex() >= 0 && currentIndex() < m_volumes.size() ? m_volumes[currentIndex()].root : QString();
    const QList<Volume> now = mountedVolumes();
    auto roots = [](const QList<Volume> &list) {
        QStringList r;
        for (const Volume &v : list)
            r.append(v.root);
        return r;
    };
    if (!now.isEmpty() && roots(now) != roots(m_volumes)) {
        listVolumes(now);
        for (int i = 0; i < m_volumes.size(); ++i) {
            if (m_volumes[i].root == chosen)
                setCurrentIndex(i);
        }
    }
    QComboBox::showPopup();
    watchList();
}

void TDriveComboBox::watchList()
{
    // The list's window and its viewport both receive presses, depending on where they land.
    for (QObject *part : {static_cast<QObject *>(view()->window()), static_cast<QObject *>(view()->viewport())})
        part->installEventFilter(this);
}

} // namespace platform
