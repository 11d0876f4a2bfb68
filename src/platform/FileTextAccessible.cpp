// What a screen reader learns of the file text editor.
#include "platform/FileTextAccessible.h"

#include "platform/FileTextEdit.h"

#include <QAccessibleWidget>
#include <QTextCursor>

#include <algorithm>

namespace platform {
namespace {

// What a screen reader learns of the editor's text: its text a line break per line, and
// words, sentences and paragraphs found in that text, so that every line is one whatever
// paragraph of the document holds it; rows, characters' places and the caret as the editor
// shows them.
class FileTextAccessible final : public QAccessibleWidget,
                                 public QAccessibleTextInterface,
                                 public QAccessibleEditableTextInterface
{
public:
    // The base class keeps the editor as its widget, and editor() casts it back from there, so no
    // second pointer is held.
    explicit FileTextAccessible(FileTextEdit *editor) : QAccessibleWidget(editor, QAccessible::EditableText) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Each interface is a base of its own at its own address within the object. The caller
        // gets a bare void pointer, so the cast to the exact interface must come first.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        // Read-only is looked at here on each request, not in the editing methods below.
        if (type == QAccessible::EditableTextInterface && !editor()->isReadOnly())
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !editor()->isReadOnly();
        s.readOnly = editor()->isReadOnly();
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return editor()->shownText();
        return QAccessibleWidget::text(t);
    }

    // The text interface.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        const QTextCursor cursor = editor()->textCursor();
        // The editor has one selection, index 0. Another index, or no selection, leaves both
        // offsets 0.
        if (selectionIndex == 0 && cursor.hasSelection()) {
            *startOffset = offsetOf(cursor.selectionStart());
            *endOffset = offsetOf(cursor.selectionEnd());
        }
    }
    int selectionCount() const override { return editor()->textCursor().hasSelection() ? 1 : 0; }
    // With only one selection to have, adding one replaces it.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex != 0)
            return;
        // textCursor() gives a copy, so nothing changes until it is set back. The caret stays, and
        // the anchor comes to it.
        QTextCursor cursor = editor()->textCursor();
        cursor.clearSelection();
        editor()->setTextCursor(cursor);
    }
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): Qt's interface
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        QTextCursor cursor = editor()->textCursor();
        // The first call sets the anchor and the second moves only the caret, which ends at
        // endOffset even when that lies before startOffset.
        cursor.setPosition(positionOf(startOffset));
        cursor.setPosition(positionOf(endOffset), QTextCursor::KeepAnchor);
        editor()->setTextCursor(cursor);
    }
    int cursorPosition() const override { return offsetOf(editor()->textCursor().position()); }
    void setCursorPosition(int position) override
    {
        QTextCursor cursor = editor()->textCursor();
        cursor.setPosition(positionOf(position));
        editor()->setTextCursor(cursor);
    }
    QString text(int startOffset, int endOffset) const override
    {
        // Offsets in the wrong order give an empty text: in a text without joins, 5 and 3 become
        // the range from 3 to 3.
        return editor()->shownText(positionOf(startOffset), positionOf(endOffset));
    }
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): Qt's interface
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                         int *endOffset) const override
    {
        // The editor answers in its own positions, which must be turned back into offsets before
        // text() takes them.
        const auto [start, end] = editor()->boundaries(positionOf(offset), boundary);
        *startOffset = offsetOf(start);
        *endOffset = offsetOf(end);
        return text(*startOffset, *endOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                             int *endOffset) const override
    {
        // One before the unit's start lies in the unit before: in "ab\ncd", the paragraph at
        // offset 4 starts at 3, and offset 2 gives "ab". At the first unit, -1 is clamped to 0 and
        // that unit comes again.
        const int start = offsetOf(editor()->boundaries(positionOf(offset), boundary).first);
        return textAtOffset(start - 1, boundary, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                            int *endOffset) const override
    {
        const int end = offsetOf(editor()->boundaries(positionOf(offset), boundary).second);
        return textAtOffset(end, boundary, startOffset, endOffset);
    }
    // This is also the upper limit in clamped(), so going through positionOf() here would never
    // end.
    int characterCount() const override { return offsetOf(editor()->textLength()); }
    QRect characterRect(int offset) const override
    {
        // A cursor of its own, so that measuring does not move the user's caret.
        QTextCursor cursor(editor()->document());
        cursor.setPosition(positionOf(offset));
        QRect r = editor()->cursorRect(cursor);
        cursor.movePosition(QTextCursor::NextCharacter);
        // The next character may start a row further left: with left at 40 and the next at 4,
        // right stays 40, a width of 1 and not a negative one.
        r.setRight(std::max(r.left(), editor()->cursorRect(cursor).left()));
        return QRect(editor()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return offsetOf(editor()->cursorForPosition(editor()->viewport()->mapFromGlobal(point)).position());
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        // Setting the cursor scrolls it into view. The start goes last, so it is the end that may
        // scroll out again; the caret stays at the start.
        QTextCursor cursor(editor()->document());
        cursor.setPosition(positionOf(endIndex));
        editor()->setTextCursor(cursor);
        cursor.setPosition(positionOf(startIndex));
        editor()->setTextCursor(cursor);
    }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return QString();
    }

    // The editable text interface.
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, QString()); }
    // Equal offsets replace nothing, so the text only goes in.
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        editor()->replaceText(positionOf(startOffset), positionOf(endOffset), text);
    }

private:
    FileTextEdit *editor() const { return static_cast<FileTextEdit *>(widget()); }
    // The count itself is allowed: it is the caret's place after the last character.
    int clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }
    // Offsets are the text's, the joins of a line held in pieces no part of them.
    int positionOf(int offset) const { return editor()->editorPosition(clamped(offset)); }
    // Both sides of a join give the same offset, so a position turned into an offset and back may
    // come out on the other side.
    int offsetOf(int position) const { return editor()->textPosition(position); }
};

} // namespace

QAccessibleInterface *fileTextAccessible(const QString &, QObject *object)
{
    // The object's type decides, not the key, so classes derived from FileTextEdit are served too.
    if (auto *editor = qobject_cast<FileTextEdit *>(object))
        return new FileTextAccessible(editor);
    // Null tells Qt that this factory has nothing for the object, and it looks further.
    return nullptr;
}

} // namespace platform
