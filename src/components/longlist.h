// Lists that show an entry too long for them whole, in a pop-up edit over the entry:
// TLongListbox (a list box), TLongOutline (an outline) and their pop-up TLongEdit.
#pragma once

#include "platform/Application.h"
#include "platform/Color.h"
#include "platform/FormLoading.h"
#include "platform/FormMouseMove.h"
#include "platform/NativePath.h"
#include "platform/Outline.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <limits>

class TLongEdit;

// What both long lists share: the pop-up, the entry it stands for, its colours, and the
// hook on the form that removes it when the mouse moves onto the bare form.
class TLongPopupHost : public platform::Loadable
{
public:
    explicit TLongPopupHost(QAbstractItemView *control) : m_control(control) {}
    ~TLongPopupHost() override;

    TColor BackColor = 0x00EAFFFF;
    TColor TextColor = clBlack;
    bool OnlyWhenFocused = false;

    TLongEdit *LongEdit() const { return FLongEdit; }
    std::int32_t LastIndex() const { return FLastIndex; }

    void RemovePopup();
    void ShowPopup(const QString &text, const QRect &R);
    void FormMouseMove(QObject *Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    void Loaded() override;
    // The control's own handling of a mouse move at (X, Y) in its client coordinates.
    virtual void MouseMove(Qt::KeyboardModifiers Shift, int X, int Y) = 0;

protected:
    // The shared steps of MouseMove once the entry under the mouse is known: whether it
    // changed, and if so the pop-up for it when its text is too wide.
    bool passesFocusTest() const;
    bool enterEntry(std::int32_t index, bool isEntry);
    void removePopupForgettingEntry();
    static bool lostToPopup(const QFocusEvent *event);

    QPointer<TLongEdit> FLongEdit;
    std::int32_t FLastIndex = -1;
    platform::TMouseMoveEvent FSavedFormMouseMove;

private:
    QAbstractItemView *m_control;
    QPointer<QWidget> m_hookedForm;
};

class TLongListboxModel;

class TLongListbox : public QListView, public TLongPopupHost
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TLongListbox)

public:
    explicit TLongListbox(QWidget *owner);
    ~TLongListbox() override;

    // The list box's strings: Items().Clear(), Items().Add(text), Items()[i].
    class TStrings
    {
    public:
        explicit TStrings(TLongListbox *list) : m_list(list) {}
        void Clear();
        // Appends an entry; native holds the bytes a path entry names on the file system, and
        // the entry shows them decoded (text is what they show).
        void Add(const QString &text, const QByteArray &native = QByteArray());
        int Count() const;
        // Throws "List index out of bounds" for an index that names no entry.
        QString operator[](int index) const;
        platform::FilePath path(int index) const;

    private:
        TLongListbox *m_list;
    };
    TStrings Items() { return TStrings(this); }
    int ItemIndex() const;
    void setItemIndex(int index);
    // Entry i's rectangle in the list's client coordinates (empty until it is shown).
    QRect ItemRect(int index) const;

    // The height of every entry, in pixels.
    void setItemHeight(int height);

    // At most this many entries; one more fails with "Unable to insert a line".
    void setMaxEntries(int count) { m_maxEntries = count; }

    platform::TNotifyEvent OnDblClick;
    std::function<void(QObject *Sender, Qt::KeyboardModifiers Shift, int X, int Y)> OnMouseMove;
    // The menu the list pops up on a right click (which first selects the entry under the
    // mouse), the Menu key or Shift+F10 (under the selected entry); none when empty.
    QPointer<QMenu> PopupMenu;

    void MouseMove(Qt::KeyboardModifiers Shift, int X, int Y) override;

protected:
    bool viewportEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Pops PopupMenu up at a point in the viewport's coordinates, or under the selection.
    void popUpMenuAt(QPoint inViewport);
    void popUpMenuAtSelection();
    // A list that grows fast (a scan appends thousands of entries, pumping messages between
    // them) holds each entry at once but shows new ones at most this often, so that laying
    // out and painting the list does not grow with every append.
    static constexpr int showInterval = 40; // milliseconds
    void showNewEntries();
    void showUnshownEntries();

    TLongListboxModel *m_model;
    int m_maxEntries = std::numeric_limits<int>::max();
    QElapsedTimer m_sinceShown;
    QTimer m_showTimer;
};

class TLongOutline : public platform::TOutline, public TLongPopupHost
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TLongOutline)

public:
    explicit TLongOutline(QWidget *owner);

    // Where item i's text starts on its row.
    QRect NodeTextRect(int i) const;
    void MouseMove(Qt::KeyboardModifiers Shift, int X, int Y) override;

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

// How the pop-up hands a click on to the list: sent, handled before the pop-up's own handler
// returns, or posted, handled after the events already queued.
enum class ClickDelivery { Send, Post };

// The pop-up: a read-only edit that never takes the focus and hands left-button clicks and
// the wheel to the list beneath it, as if they had hit the entry there. Its context menu is
// the edit's own, so the whole text can be selected and copied.
class TLongEdit : public QLineEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TLongEdit)

public:
    TLongEdit(QWidget *owner, QAbstractItemView *longList, ClickDelivery releases);

    QAbstractItemView *FLongList;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void forward(QMouseEvent *event, ClickDelivery delivery);
    ClickDelivery m_releases;
};
