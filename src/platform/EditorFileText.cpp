// Stand-ins for the characters that the editor's document would turn into paragraph breaks.
#include "platform/EditorFileText.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace platform {
namespace {

// The character format property that marks a stand-in with the character it stands for.
constexpr int standsForProperty = QTextFormat::UserProperty + 0x2029;

bool changedByDocument(char16_t c)
{
    return c == 0x2029 || c == 0xFDD0 || c == 0xFDD1;
}

char16_t standInFor(char16_t original)
{
    return original == 0x2029 ? char16_t(0x2028) : char16_t(0xFFFD);
}

} // namespace

EditorFileText::EditorFileText(QPlainTextEdit *editor) : QObject(editor), m_editor(editor)
{
    editor->installEventFilter(this);
    // What the user types takes the format of the character before it; a stand-in's mark
    // must not spread to it.
    connect(editor, &QPlainTextEdit::cursorPositionChanged, this, &EditorFileText::dropStandInFormatAtCaret);
}

void EditorFileText::setText(QString text)
{
    QList<qsizetype> positions;
    QList<char16_t> originals;
    const auto *units = reinterpret_cast<const char16_t *>(text.utf16());
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        if (changedByDocument(units[i])) {
            positions.append(i);
            originals.append(units[i]);
        }
    }
    if (!positions.isEmpty()) {
        char16_t *writable = reinterpret_cast<char16_t *>(text.data());
        for (qsizetype i : positions)
            writable[i] = standInFor(writable[i]);
    }
    m_holdsStandIns = false;
    // A scroll bar that appears once the text is in narrows the editor, and the editor then
    // lays out every paragraph again, keeping a layout object for each: hundreds of bytes per
    // line of a large file. With the bar there from the start, the width never changes.
    const Qt::ScrollBarPolicy policy = m_editor->verticalScrollBarPolicy();
    if (policy == Qt::ScrollBarAsNeeded)
        m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The document's own setPlainText: the editor's would then give every character its
    // current format in a second pass over the whole text, a quarter of the time for nothing.
    m_editor->document()->setPlainText(text);
    m_editor->setVerticalScrollBarPolicy(policy);
    text = QString(); // the document holds its own copy
    if (!positions.isEmpty())
        markStandIns(positions, originals);
}

void EditorFileText::markStandIns(const QList<qsizetype> &positions, const QList<char16_t> &originals)
{
    // The document's positions are the text's: one position per '\n' as per character.
    QTextDocument *document = m_editor->document();
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false); // marking is part of loading, not an edit to undo
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (qsizetype i = 0; i < positions.size();) {
        qsizetype end = i + 1; // runs of the same original are marked at once
        while (end < positions.size() && positions[end] == positions[end - 1] + 1 && originals[end] == originals[i])
            ++end;
        cursor.setPosition(int(positions[i]));
        cursor.setPosition(int(positions[end - 1] + 1), QTextCursor::KeepAnchor);
        QTextCharFormat mark;
        mark.setProperty(standsForProperty, int(originals[i]));
        cursor.mergeCharFormat(mark);
        i = end;
    }
    cursor.endEditBlock();
    document->setUndoRedoEnabled(undo);
    m_holdsStandIns = true;
    dropStandInFormatAtCaret();
}

QString EditorFileText::text() const
{
    const QTextDocument *document = m_editor->document();
    QString text = document->toRawText();
    char16_t *units = reinterpret_cast<char16_t *>(text.data());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (units[i] == 0x2029) // the document's own paragraph breaks
            units[i] = u'\n';
    }
    if (!m_holdsStandIns)
        return text;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QVariant original = fragment.charFormat().property(standsForProperty);
            if (!original.isValid())
                continue;
            // Only the stand-in itself: a character typed next to one may carry its mark.
            const auto standsFor = char16_t(original.toInt());
            const char16_t standIn = standInFor(standsFor);
            const qsizetype end = std::min<qsizetype>(fragment.position() + fragment.length(), size);
            for (qsizetype i = fragment.position(); i < end; ++i) {
                if (units[i] == standIn)
                    units[i] = standsFor;
            }
        }
    }
    return text;
}

void EditorFileText::dropStandInFormatAtCaret()
{
    if (!m_holdsStandIns || m_editor->textCursor().hasSelection())
        return;
    QTextCharFormat format = m_editor->currentCharFormat();
    if (!format.hasProperty(standsForProperty))
        return;
    format.clearProperty(standsForProperty);
    m_editor->setCurrentCharFormat(format);
}

bool EditorFileText::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress && !m_editor->isReadOnly() &&
        static_cast<QKeyEvent *>(event)->matches(QKeySequence::InsertLineSeparator)) {
        QTextCursor cursor = m_editor->textCursor();
        cursor.insertBlock();
        m_editor->setTextCursor(cursor);
        m_editor->ensureCursorVisible();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform
