// A text file's text in a plain-text editor, given back exactly as it was put in.
#pragma once

#include <QObject>
#include <QString>

class QPlainTextEdit;

namespace platform {

// The editor's document turns U+2029, U+FDD0 and U+FDD1 into paragraph breaks, so a file
// holding them would come back changed. They are put in as stand-ins that the document keeps
// (U+2028 for U+2029, which still shows as a break, and U+FFFD for the other two) marked by
// a character format that remembers the original; text() puts the originals back. A line
// break that the user types with Shift is a line break like any other: the document gets
// a paragraph break, not the U+2028 that the editor would insert.
class EditorFileText final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditorFileText)

public:
    // Serves the editor, as its child.
    explicit EditorFileText(QPlainTextEdit *editor);

    // Replaces the editor's whole text with a file's text ('\n' per line break).
    void setText(QString text);
    // The text for the file: '\n' per line break, and every character of the file's own
    // that went in as a stand-in as it was.
    QString text() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void markStandIns(const QList<qsizetype> &positions, const QList<char16_t> &originals);
    void dropStandInFormatAtCaret();

    QPlainTextEdit *m_editor;
    bool m_holdsStandIns = false;
};

} // namespace platform
