// The long lists: a pop-up edit over an entry too wide for the list, rebuilt only when the
// entry under the mouse changes, and clicks on it handed back to the list.
#include "components/longlist.h"

#include "platform/ErrorReport.h"
#include "platform/Exception.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

// ---- TLongPopupHost ----

TLongPopupHost::~TLongPopupHost()
{
    RemovePopup();
    // Put the form's previous handler back if ours is still the one installed.
    if (m_hookedForm) {
        platform::FormMouseMove *hook = platform::FormMouseMove::of(m_hookedForm);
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
    auto *edit = new TLongEdit(form, m_control, dynamic_cast<TLongOutline *>(m_control) != nullptr);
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

void TLongListbox::setItemHeight(int height)
{
    setItemDelegate(new FixedHeightDelegate(this, height));
}

TLongListbox::TLongListbox(QWidget *owner) : QListWidget(owner), TLongPopupHost(this)
{
    setObjectName(QStringLiteral("LongListbox"));
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // long entries are read in the pop-up
}

void TLongListbox::TStrings::Clear()
{
    m_list->clear();
}

void TLongListbox::TStrings::Add(const QString &text, const QByteArray &native)
{
    if (m_list->count() >= m_list->m_maxEntries)
        throw Exception(QStringLiteral("Unable to insert a line"));
    auto *item = new QListWidgetItem(text);
    if (!native.isNull())
        item->setData(Qt::UserRole, native);
    m_list->addItem(item);
}

int TLongListbox::TStrings::Count() const
{
    return m_list->count();
}

QString TLongListbox::TStrings::operator[](int index) const
{
    if (index < 0 || index >= m_list->count())
        throw Exception(QStringLiteral("List index out of bounds"));
    return m_list->item(index)->text();
}

platform::FilePath TLongListbox::TStrings::path(int index) const
{
    const QString text = (*this)[index];
    const QVariant native = m_list->item(index)->data(Qt::UserRole);
    return native.isValid() ? platform::FilePath{text, native.toByteArray()} : platform::FilePath::fromDisplay(text);
}

int TLongListbox::ItemIndex() const
{
    const QList<QListWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}

void TLongListbox::setItemIndex(int index)
{
    if (index < 0 || index >= count())
        clearSelection();
    else
        setCurrentRow(index);
}

void TLongListbox::mouseMoveEvent(QMouseEvent *event)
{
    QListWidget::mouseMoveEvent(event);
    const QPoint p = event->position().toPoint();
    platform::guarded([&] { MouseMove(event->modifiers(), p.x(), p.y()); });
}

void TLongListbox::MouseMove(Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
    if (!passesFocusTest())
        return;
    const QModelIndex at = viewport()->rect().contains(X, Y) ? indexAt(QPoint(X, Y)) : QModelIndex();
    const int i = at.isValid() ? at.row() : -1;
    if (!enterEntry(i, i != -1))
        return;
    const QString text = item(i)->text();
    if (fontMetrics().horizontalAdvance(text) <= width())
        return; // fits within the list's whole width: no pop-up
    ShowPopup(text, visualItemRect(item(i)));
}

void TLongListbox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListWidget::mouseDoubleClickEvent(event);
    if (OnDblClick)
        platform::guarded([this] { OnDblClick(this); });
}

void TLongListbox::focusOutEvent(QFocusEvent *event)
{
    removePopupForgettingEntry();
    QListWidget::focusOutEvent(event);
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
    removePopupForgettingEntry();
    platform::TOutline::focusOutEvent(event);
}

// ---- TLongEdit ----

TLongEdit::TLongEdit(QWidget *owner, QAbstractItemView *longList, bool postReleases)
    : QLineEdit(owner), FLongList(longList), m_postReleases(postReleases)
{
    setObjectName(QStringLiteral("LongEdit"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setContextMenuPolicy(Qt::NoContextMenu);
}

void TLongEdit::forward(QMouseEvent *event, bool post)
{
    // Through screen coordinates into the list's client area, not clamped to it.
    const QPoint global = mapToGlobal(event->position().toPoint());
    const QPoint local = FLongList->viewport()->mapFromGlobal(global);
    auto *copy = new QMouseEvent(event->type(), QPointF(local), QPointF(global), event->button(), event->buttons(),
                                 event->modifiers());
    if (post) {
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
        forward(event, false);
    else
        QLineEdit::mousePressEvent(event);
}

void TLongEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        forward(event, m_postReleases);
    else
        QLineEdit::mouseReleaseEvent(event);
}

void TLongEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        forward(event, m_postReleases);
    else
        QLineEdit::mouseDoubleClickEvent(event);
}

void TLongEdit::focusInEvent(QFocusEvent *event)
{
    event->accept();
}
