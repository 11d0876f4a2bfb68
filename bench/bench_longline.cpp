// The editor with one very long line: how long it takes to show, and how long each later
// step holds the GUI thread (a blink's repaint, a caret move, a key typed, Find Next), with
// the process's peak memory. Run by hand on the offscreen platform; see bench/README.md.
#include "forms/Unit1.h"
#include "platform/FileTextEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QTextCursor>

#include <cstdio>
#include <sys/resource.h>

namespace {

double milliseconds(const std::function<void()> &step)
{
    QElapsedTimer clock;
    clock.start();
    step();
    return double(clock.nsecsElapsed()) / 1e6;
}

long peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const qsizetype length = argc > 1 ? QString::fromLatin1(argv[1]).toLongLong() : 20'000'000;
    const bool spaces = argc > 2 && QByteArray(argv[2]) == "words";
    QString line = QStringLiteral("data=");
    line += spaces ? QStringLiteral("word ").repeated(length / 5) : QString(length, QLatin1Char('x'));
    const QString text = QStringLiteral("[s]\n") + line + QStringLiteral("\nkey=value\n");

    QMdiArea area;
    area.resize(900, 700);
    area.show();
    auto *form = new TEditForm(&area);
    platform::FileTextEdit *editor = form->RE1;
    QCoreApplication::processEvents();

    std::printf("line of %lld characters (%s)\n", static_cast<long long>(length), spaces ? "words" : "no spaces");
    std::printf("shown after the text is read: %8.1f ms\n", milliseconds([&] {
                    editor->setFileText(text);
                    editor->repaint();
                }));
    std::printf("repaint (as a blink):         %8.1f ms\n", milliseconds([&] { editor->viewport()->repaint(); }));
    std::printf("caret into the middle:        %8.1f ms\n", milliseconds([&] {
                    QTextCursor middle(editor->document());
                    middle.setPosition(int(length / 2));
                    editor->setTextCursor(middle);
                    editor->viewport()->repaint();
                }));
    std::printf("caret one to the right:       %8.1f ms\n", milliseconds([&] {
                    editor->moveCursor(QTextCursor::NextCharacter);
                    editor->viewport()->repaint();
                }));
    std::printf("a key typed:                  %8.1f ms\n", milliseconds([&] {
                    editor->insertPlainText(QStringLiteral("z"));
                    editor->viewport()->repaint();
                }));
    std::printf("find of the line after it:    %8.1f ms\n",
                milliseconds([&] { (void)editor->find(QStringLiteral("key=value"), 0, editor->textLength()); }));
    std::printf("peak memory:                  %8ld MiB\n", peakMiB());
    return 0;
}
