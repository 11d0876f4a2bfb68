// A text file's text in a plain-text editor, given back exactly as it was put in.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QString>

#include <vector>

class QPlainTextEdit;
class QWidget;

namespace platform {

// The document holds a file's lines several to a paragraph, joined by line separators
// (U+2028), which are line breaks like the paragraph breaks; a triple click still selects one
// line. The document turns U+2029, U+FDD0 and U+FDD1 into paragraph breaks, and a U+2028 of
// the file's own would read back as a line break, so a file holding them would come back
// changed. They are put in as stand-ins that the document keeps (U+2028 for U+2029 and for
// U+2028, which still show as a break, and U+FFFD for the other two) marked by a character
// format that remembers the original; text() puts the originals back. A line break that the
// user types with Shift is a line break like any other: the document gets a paragraph
// break, not the U+2028 that the editor would insert.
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
    // The text as the editor shows it: '\n' per line break, the stand-ins as they stand.
    // Position for position the document's.
    QString shownText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum StandInsAs { Originals, StandIns };

    void countLines(const std::vector<int> &linesOfParagraph);
    void markStandIns(const QList<qsizetype> &positions, const QList<char16_t> &originals);
    QString lineBrokenText(StandInsAs standIns) const;
    void dropStandInFormatAtCaret();
    bool selectsLineOnTripleClick(QEvent *event);

    QPlainTextEdit *m_editor;
    QWidget *m_viewport;
    bool m_holdsStandIns = false;
    QElapsedTimer m_sinceDoubleClick;
    QPoint m_doubleClickAt;
};

} // namespace platform
