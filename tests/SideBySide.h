// The program's editor and Qt's own with a paragraph a line, side by side, for tests that
// compare them.
#pragma once

#include "platform/FileTextEdit.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QTest>
#include <QTextCursor>

// The same font and size in each, each showing the same text.
struct SideBySide
{
    platform::FileTextEdit ours;
    QPlainTextEdit plain;

    bool show(const QString &text, QSize size = QSize(360, 260))
    {
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(12);
        for (QPlainTextEdit *editor : {static_cast<QPlainTextEdit *>(&ours), &plain}) {
            editor->setFont(font);
            editor->resize(size);
            editor->show();
            if (!QTest::qWaitForWindowExposed(editor))
                return false;
        }
        ours.setFileText(text);
        plain.setPlainText(text);
        return true;
    }
    // Where each has its caret and its anchor, in the text's positions.
    QPoint caretOfOurs() const
    {
        const QTextCursor c = ours.textCursor();
        return {ours.textPosition(c.position()), ours.textPosition(c.anchor())};
    }
    QPoint caretOfPlain() const { return {plain.textCursor().position(), plain.textCursor().anchor()}; }
};
