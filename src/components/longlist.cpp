// The long lists: a pop-up edit over an entry too wide for the list, rebuilt only when the
// entry under the mouse changes, and clicks on it handed back to the list.
#include "components/longlist.h"

#include "platform/ErrorReport.h"
#include "platform/Exception.h"
#include "platform/Handlers.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QWheelEvent>

// ---- TLongPopupHost ----

TLongPopupHost::~TLongPopupHost()
{
    RemovePopup();
    // Put the form's previous handler back if ours is still the one installed.
    // (The form may be going too, its hook with it: then there is nothing to put back.)
    if (platform::FormMouseMove *hook = m_hookedForm ? platform::FormMouseMove::find(m_hookedForm) : nullptr) {
        if (hook->installedBy == m_control) {
            hook->OnMouseMove = FSavedFormMouseMove;
            hook->installedBy = nullptr;
        }
    }
}

bool TLongPopupHost::passesFocusTest() const
{
    return !OnlyWhenFocused || m_control->hasFocus();
}

bool TLongPopupHost::enterEntry(std::int32_t index, bool isEntry)
{
    if (index == FLastIndex)
        return false; // same entry as before: the pop-up, or its absence, stands
    FLastIndex = index;
    if (!isEntry)
        return false; // off the entries: a pop-up that is shown stays
    RemovePopup();
    return true;
}

bool TLongPopupHost::lostToPopup(const QFocusEvent *event)
{
    // A menu (the pop-up's own context menu included) holds the focus only while it is open.
    return event->reason() == Qt::PopupFocusReason || QApplication::activePopupWidget() != nullptr;
}

void TLongPopupHost::RemovePopup()
{
    // Hidden at once but deleted later: the pop-up may be inside its own click handler,
    // whose forwarded double click opened a window that took the focus.
    if (FLongEdit) {
        FLongEdit->hide();
        FLongEdit->deleteLater();
    }
    FLongEdit = nullptr;
}

void TLongPopupHost::removePopupForgettingEntry()
{
    if (FLongEdit) {
        RemovePopup();
        FLastIndex = -1;
    }
}

void TLongPopupHost::ShowPopup(const QString &text, const QRect &R)
{
    QWidget *form = m_control->window();
    auto *edit = new TLongEdit(form, m_control,
                               dynamic_cast<TLongOutline *>(m_control) ? ClickDelivery::Post : ClickDelivery::Send);
    FLongEdit = edit;

    // The control's place on its form, wherever it is nested, plus the entry's rectangle.
    const QPoint origin = m_control->mapTo(form, QPoint(0, 0));
    edit->move(origin.x() + R.left() + 1, origin.y() + R.top());

    const QColor back = platform::toQColor(BackColor);
    const QColor fore = platform::toQColor(TextColor);
    edit->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid black; padding: 0px; margin: 0px;"
                                       " background-color: %1; color: %2; }")
                            .arg(back.name(), fore.name()));
    edit->setReadOnly(true);
    edit->raise();

    const QFont font = m_control->font();
    edit->setFont(font);
    const QFontMetrics metrics(font);
    edit->resize(metrics.horizontalAdvance(text) + 8, metrics.height() + 4);
    edit->setText(text);
    edit->setCursorPosition(0);
    edit->show();
}

void TLongPopupHost::FormMouseMove(QObject *Sender, Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (FSavedFormMouseMove)
        FSavedFormMouseMove(Sender, Shift, X, Y);
    removePopupForgettingEntry();
}

void TLongPopupHost::Loaded()
{
    QWidget *form = m_control->window();
    if (!form || form == m_control)
        return;
    platform::FormMouseMove *hook = platform::FormMouseMove::of(form);
    FSavedFormMouseMove = hook->OnMouseMove;
    QPointer<QAbstractItemView> self(m_control);
    const platform::TMouseMoveEvent saved = FSavedFormMouseMove;
    // Once this control is gone, the chain goes on to the handler it had kept.
    hook->OnMouseMove = [self, host = this, saved](QObject *sender, Qt::KeyboardModifiers shift, int x, int y) {
        if (self)
            host->FormMouseMove(sender, shift, x, y);
        else if (saved)
            saved(sender, shift, x, y);
    };
    hook->installedBy = m_control;
    m_hookedForm = form;
}

// ---- TLongListbox ----

// The entries: all of them held at once, each once, as the bytes that name it one after the
// other in one block; the text is decoded from them when it is shown. A scan lists hundreds
// of thousands of paths, so an entry costs its bytes and an offset, not two strings and their
// allocations. The view is told of new entries in batches.
class TLongListboxModel final : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_shown; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_shown)
            return QVariant();
        return role == Qt::DisplayRole || role == Qt::ToolTipRole ? QVariant(text(index.row())) : QVariant();
    }

    int count() const { return int(m_ends.size()); }
    QString text(int i) const { return platform::displayPath(bytes(i)); }
    QByteArray native(int i) const
    {
        const QByteArray raw = bytes(i);
        return QByteArray(raw.constData(), raw.size());
    }
    bool hasUnshown() const { return m_shown < count(); }

    void append(const QByteArray &native)
    {
        m_bytes.append(native);
        m_ends.push_back(m_bytes.size());
    }
    void showAll()
    {
        if (!hasUnshown())
            return;
        beginInsertRows(QModelIndex(), m_shown, count() - 1);
        m_shown = count();
        endInsertRows();
    }
    void clear()
    {
        beginResetModel();
        m_bytes = QByteArray();
        m_ends = std::vector<qsizetype>();
        m_shown = 0;
        endResetModel();
    }

private:
    // Entry i's bytes, without a copy.
    QByteArray bytes(int i) const
    {
        const qsizetype start = i > 0 ? m_ends[std::size_t(i) - 1] : 0;
        return QByteArray::fromRawData(m_bytes.constData() + start, m_ends[std::size_t(i)] - start);
    }

    QByteArray m_bytes;
    std::vector<qsizetype> m_ends; // where each entry's bytes end in m_bytes
    int m_shown = 0;
};

namespace {

// Entries as the delegate lays them out, but of one fixed height.
class FixedHeightDelegate final : public QStyledItemDelegate
{
public:
    FixedHeightDelegate(QObject *parent, int height) : QStyledItemDelegate(parent), m_height(height) {}
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), m_height);
    }

private:
    int m_height;
};

} // namespace

TLongListbox::TLongListbox(QWidget *owner)
    : QListView(owner), TLongPopupHost(this), m_model(new TLongListboxModel(this))
{
    setObjectName(QStringLiteral("LongListbox"));
    setModel(m_model);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // long entries are read in the pop-up
    setTextElideMode(Qt::ElideNone);
    m_showTimer.setSingleShot(true);
    platform::bind(&m_showTimer, &QTimer::timeout, this, [this] { showUnshownEntries(); });
}

TLongListbox::~TLongListbox() = default;

void TLongListbox::setItemHeight(int height)
{
    setItemDelegate(new FixedHeightDelegate(this, height));
}

void TLongListbox::showNewEntries()
{
    if (m_showTimer.isActive())
        return;
    if (!m_sinceShown.isValid() || m_sinceShown.elapsed() >= showInterval) {
        showUnshownEntries();
        return;
    }
    m_showTimer.start(int(showInterval - m_sinceShown.elapsed()));
}

void TLongListbox::showUnshownEntries()
{
    // Rows that come in below the last one in sight change what the list shows only in its
    // scroll bar, so the view's repaint of the rows in sight is held back while it takes them
    // in. Qt's own switch for that (setUpdatesEnabled) repaints everything when turned back on,
    // so the view's flag is set directly, and only around the insertion.
    const int shown = m_model->rowCount();
    const bool outOfSight =
        shown > 0 && isVisible() && visualRect(m_model->index(shown - 1)).bottom() >= viewport()->height() - 1;
    struct HeldRepaint
    {
        QWidget *viewport;
        bool held;
        ~HeldRepaint()
        {
            if (held)
                viewport->setAttribute(Qt::WA_UpdatesDisabled, false);
        }
    } hold{viewport(), outOfSight && viewport()->updatesEnabled()};
    if (hold.held)
        viewport()->setAttribute(Qt::WA_UpdatesDisabled, true);
    m_model->showAll();
    // The view lays the new rows out at once rather than at its next pass through the event
    // loop, so that they and the scroll bar are painted together, once.
    executeDelayedItemsLayout();
    m_sinceShown.start();
}

void TLongListbox::TStrings::Clear()
{
    m_list->m_showTimer.stop();
    m_list->m_model->clear();
}

void TLongListbox::TStrings::Add(const QString &text, const QByteArray &native)
{
    if (m_list->m_model->count() >= m_list->m_maxEntries)
        throw Exception(TLongListbox::tr("Unable to insert a line"));
    // The text is what the bytes show (a path's shown form); an entry given as text alone
    // keeps the bytes that show it.
    m_list->m_model->append(native.isNull() ? platform::nativePath(text) : native);
    m_list->showNewEntries();
}

int TLongListbox::TStrings::Count() const
{
    return m_list->m_model->count();
}

QString TLongListbox::TStrings::operator[](int index) const
{
    if (index < 0 || index >= m_list->m_model->count())
        throw Exception(TLongListbox::tr("List index out of bounds"));
    return m_list->m_model->text(index);
}

platform::FilePath TLongListbox::TStrings::path(int index) const
{
    const QString text = (*this)[index];
    return platform::FilePath{text, m_list->m_model->native(index)};
}

int TLongListbox::ItemIndex() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TLongListbox::setItemIndex(int index)
{
    if (index < 0 || index >= m_model->count()) {
        clearSelection();
        return;
    }
    m_model->showAll();
    setCurrentIndex(m_model->index(index));
}

QRect TLongListbox::ItemRect(int index) const
{
    return visualRect(m_model->index(index));
}

bool TLongListbox::viewportEvent(QEvent *event)
{
    // A click beside the entries, as the pop-up hands on those on its part beyond the list,
    // hits the entry at its height, as a list box picks its entries; one above or below the
    // rows in sight hits nothing, as before.
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return QListView::viewportEvent(event);
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint p = mouse->position().toPoint();
    const QRect client = viewport()->rect();
    if (p.y() < client.top() || p.y() > client.bottom() || (p.x() >= client.left() && p.x() <= client.right()))
        return QListView::viewportEvent(event);
    const QPointF atHeight(qBound(client.left(), p.x(), client.right()), mouse->position().y());
    QMouseEvent hit(type, atHeight, mouse->scenePosition(), mouse->globalPosition(), mouse->button(), mouse->buttons(),
                    mouse->modifiers(), mouse->source(), mouse->pointingDevice());
    hit.setTimestamp(mouse->timestamp());
    const bool handled = QListView::viewportEvent(&hit);
    event->setAccepted(hit.isAccepted());
    return handled;
}

void TLongListbox::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    const QPoint p = event->position().toPoint();
    platform::guarded([&] { MouseMove(event->modifiers(), p.x(), p.y()); });
}

void TLongListbox::MouseMove(Qt::KeyboardModifiers Shift, int X, int Y)
{
    platform::raise(OnMouseMove, this, Shift, X, Y);
    if (!passesFocusTest())
        return;
    const QModelIndex at = viewport()->rect().contains(X, Y) ? indexAt(QPoint(X, Y)) : QModelIndex();
    const int i = at.isValid() ? at.row() : -1;
    if (!enterEntry(i, i != -1))
        return;
    const QString text = m_model->text(i);
    if (fontMetrics().horizontalAdvance(text) <= width())
        return; // fits within the list's whole width: no pop-up
    ShowPopup(text, ItemRect(i));
}

void TLongListbox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListView::mouseDoubleClickEvent(event);
    platform::raise(OnDblClick, this);
}

void TLongListbox::keyPressEvent(QKeyEvent *event)
{
    // Enter opens the selected entry, as a double click on it would.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && mods == Qt::NoModifier) {
        if (ItemIndex() >= 0)
            platform::raise(OnDblClick, this);
        event->accept();
        return;
    }
    // The Menu key and Shift+F10 pop the menu up under the selected entry, as the keyboard's
    // context menu does anywhere on the desktop.
    const bool menuKey = event->key() == Qt::Key_Menu && mods == Qt::NoModifier;
    const bool shiftF10 = event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier;
    if (PopupMenu && (menuKey || shiftF10)) {
        popUpMenuAtSelection();
        event->accept();
        return;
    }
    // With nothing selected, Down selects the first entry, as in a list box. (The view puts
    // its current entry on the first one when it takes the focus, and would step past it.)
    if (event->key() == Qt::Key_Down && mods == Qt::NoModifier && ItemIndex() < 0 && m_model->count() > 0) {
        setItemIndex(0);
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void TLongListbox::contextMenuEvent(QContextMenuEvent *event)
{
    if (!PopupMenu) {
        QListView::contextMenuEvent(event);
        return;
    }
    event->accept();
    if (event->reason() != QContextMenuEvent::Mouse) {
        popUpMenuAtSelection(); // the window system's own keyboard request, as the Menu key
        return;
    }
    // A right click acts on the entry it hits: it selects it first (a click beside the
    // entries selects nothing and leaves the selection as it was).
    const QPoint at = viewport()->mapFromGlobal(event->globalPos());
    const QModelIndex hit = indexAt(at);
    if (hit.isValid())
        setItemIndex(hit.row());
    popUpMenuAt(at);
}

void TLongListbox::popUpMenuAtSelection()
{
    // Under the selected entry, brought into sight; at the list's corner with none.
    const int selected = ItemIndex();
    if (selected >= 0)
        scrollTo(m_model->index(selected));
    const QRect entry = selected >= 0 ? ItemRect(selected) : QRect();
    popUpMenuAt(entry.isValid() ? entry.bottomLeft() + QPoint(entry.height() / 2, 0) : QPoint(0, 0));
}

void TLongListbox::popUpMenuAt(QPoint inViewport)
{
    RemovePopup();
    FLastIndex = -1;
    PopupMenu->popup(viewport()->mapToGlobal(inViewport));
}

void TLongListbox::focusOutEvent(QFocusEvent *event)
{
    // The pop-up goes when the focus moves to another control. It stays while a menu is open
    // and while the window is inactive: the focus comes back to the list with the window,
    // and the pop-up still stands over its entry.
    if (!lostToPopup(event) && event->reason() != Qt::ActiveWindowFocusReason)
        removePopupForgettingEntry();
    QListView::focusOutEvent(event);
}

// ---- TLongOutline ----

TLongOutline::TLongOutline(QWidget *owner) : platform::TOutline(owner), TLongPopupHost(this)
{
    setObjectName(QStringLiteral("LongOutline"));
    setMouseTracking(true);
}

QRect TLongOutline::NodeTextRect(int i) const
{
    int row = i;
    for (int k = 1; k < i; ++k) {
        if (!Items(k).ParentExpanded)
            --row;
    }
    QRect R = CellRect(0, row - 1);
    const int U = RowHeight();
    const int L = Items(i).Level;
    int n = L;
    switch (OutlineStyle()) {
    case platform::osText:
    case platform::osTreeText:
        n = L - 1;
        break;
    case platform::osPlusMinusText:
    case platform::osPictureText:
    case platform::osTreePictureText:
        n = L;
        break;
    case platform::osPlusMinusPictureText:
        n = L + 1;
        break;
    }
    if (Options() & platform::ooDrawTreeRoot)
        ++n;
    R.setLeft(R.left() + U * n);
    return R;
}

void TLongOutline::mouseMoveEvent(QMouseEvent *event)
{
    platform::TOutline::mouseMoveEvent(event);
    const QPoint p = event->position().toPoint();
    platform::guarded([&] { MouseMove(event->modifiers(), p.x(), p.y()); });
}

void TLongOutline::MouseMove(Qt::KeyboardModifiers, int X, int Y)
{
    if (!passesFocusTest())
        return;
    const int i = GetItem(X, Y);
    if (!enterEntry(i, i >= 1))
        return;
    const QRect R = NodeTextRect(i);
    const QString text = Items(i).Text;
    if (R.left() + fontMetrics().horizontalAdvance(text) <= width() - 4)
        return;
    ShowPopup(text, R);
}

void TLongOutline::focusOutEvent(QFocusEvent *event)
{
    if (!lostToPopup(event))
        removePopupForgettingEntry();
    platform::TOutline::focusOutEvent(event);
}

// ---- TLongEdit ----

TLongEdit::TLongEdit(QWidget *owner, QAbstractItemView *longList, ClickDelivery releases)
    : QLineEdit(owner), FLongList(longList), m_releases(releases)
{
    setObjectName(QStringLiteral("LongEdit"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void TLongEdit::forward(QMouseEvent *event, ClickDelivery delivery)
{
    // Through screen coordinates into the list's client area, not clamped to it.
    const QPoint global = mapToGlobal(event->position().toPoint());
    const QPoint local = FLongList->viewport()->mapFromGlobal(global);
    // The copy keeps the original's device and timestamp: the window system recognises double
    // clicks by the time between presses, and a copy stamped 0 would start its count afresh.
    auto *copy = new QMouseEvent(event->type(), QPointF(local), QPointF(local), QPointF(global), event->button(),
                                 event->buttons(), event->modifiers(), event->source(), event->pointingDevice());
    copy->setTimestamp(event->timestamp());
    if (delivery == ClickDelivery::Post) {
        QCoreApplication::postEvent(FLongList->viewport(), copy);
    } else {
        QCoreApplication::sendEvent(FLongList->viewport(), copy);
        delete copy;
    }
    event->accept();
}

void TLongEdit::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        forward(event, ClickDelivery::Send);
    else
        QLineEdit::mousePressEvent(event);
}

void TLongEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        forward(event, m_releases);
    else
        QLineEdit::mouseReleaseEvent(event);
}

void TLongEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        forward(event, m_releases);
    else
        QLineEdit::mouseDoubleClickEvent(event);
}

void TLongEdit::wheelEvent(QWheelEvent *event)
{
    // The pop-up stands in for the entry beneath it: the list scrolls, and the pop-up follows
    // the entry that is now under the mouse.
    const QPointF global = event->globalPosition();
    const QPointF local = FLongList->viewport()->mapFromGlobal(global);
    QWheelEvent copy(local, global, event->pixelDelta(), event->angleDelta(), event->buttons(), event->modifiers(),
                     event->phase(), event->inverted(), event->source(), event->pointingDevice());
    copy.setTimestamp(event->timestamp());
    QCoreApplication::sendEvent(FLongList->viewport(), &copy);
    event->setAccepted(copy.isAccepted());
    if (auto *host = dynamic_cast<TLongPopupHost *>(FLongList)) {
        const QPoint p = local.toPoint();
        platform::guarded([&] { host->MouseMove(event->modifiers(), p.x(), p.y()); });
    }
}

void TLongEdit::focusInEvent(QFocusEvent *event)
{
    event->accept();
}
