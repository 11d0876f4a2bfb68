// The editor with one very long line: how long it takes to show, and how long each later
// step holds the GUI thread (a blink's repaint, caret moves, keys typed, Find Next, scrolling),
// how much of a processor it takes while idle, and the process's peak memory. Run by hand on
// the offscreen platform; see bench/README.md.
#include "forms/Unit1.h"
#include "platform/FileTextEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMdiArea>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>

namespace {

// The step runs once, on the calling thread, and the clock stops when it returns. Work it leaves
// queued in the event loop is not counted, so a step that must include painting has to call
// repaint() itself, and press() also drains the events.
double milliseconds(const std::function<void()> &step)
{
    QElapsedTimer clock;
    clock.start();
    step();
    return double(clock.nsecsElapsed()) / 1e6;
}

// The processor time the process has taken so far, in milliseconds.
double cpuMilliseconds()
{
    // RUSAGE_SELF sums all the process's threads, and user and system time are added together: 1 s
    // and 250,000 µs in total give 1250 ms. Only the difference between two calls says anything
    // about a period.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// A key as the editor gets it from its window, and whatever it leaves to do after.
void press(QWidget *editor, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {})
{
    // sendEvent() delivers at once and returns when the editor has handled the event, so events on
    // the stack are enough.
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(editor, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(editor, &up);
    // Runs what the key left queued, then paints at once instead of waiting for a later update, so
    // both costs fall inside the time of this key.
    QCoreApplication::processEvents();
    editor->repaint();
}

// Linux gives ru_maxrss in KiB. It is a high-water mark for the whole process and does not fall
// when memory is freed.
long peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char **argv)
{
    // QApplication takes argc by reference and removes the options it knows, such as -platform, so
    // the positional arguments are read only after it.
    QApplication app(argc, argv);
    // An argument that is not a number becomes 0, which leaves just "data=" on the line.
    const qsizetype length = argc > 1 ? QString::fromLatin1(argv[1]).toLongLong() : 20'000'000;
    const bool spaces = argc > 2 && QByteArray(argv[2]) == "words";
    QString line = QStringLiteral("data=");
    // "word " has five characters, so the length rounds down to a multiple of five: 12 gives 10.
    // The run of x has no space at which a line could wrap.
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
                    // Positions count from the start of the text, where "[s]" and its line break
                    // take the first 4. With the default length this is 10,000,000, well inside
                    // the long line; a length under 8 would land before it.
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
    // The same through the keys, each with what it leaves to do after it.
    editor->setFocus();
    // The steps share one document and one caret, so each starts where the last one ended, and a
    // new order would measure something else. Backspace comes next to take this letter out again.
    std::printf("key typed (through its event):%8.1f ms\n",
                milliseconds([&] { press(editor, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")); }));
    std::printf("Backspace:                    %8.1f ms\n", milliseconds([&] { press(editor, Qt::Key_Backspace); }));
    std::printf("Right, over the line:         %8.1f ms\n", milliseconds([&] { press(editor, Qt::Key_Right); }));
    std::printf("Down:                         %8.1f ms\n", milliseconds([&] { press(editor, Qt::Key_Down); }));
    std::printf("Page Down:                    %8.1f ms\n", milliseconds([&] { press(editor, Qt::Key_PageDown); }));
    std::printf("Shift+Page Up:                %8.1f ms\n",
                milliseconds([&] { press(editor, Qt::Key_PageUp, Qt::ShiftModifier); }));
    std::printf("Return:                       %8.1f ms\n",
                milliseconds([&] { press(editor, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); }));
    std::printf("Ctrl+End:                     %8.1f ms\n",
                milliseconds([&] { press(editor, Qt::Key_End, Qt::ControlModifier); }));
    std::printf("Ctrl+Home:                    %8.1f ms\n",
                milliseconds([&] { press(editor, Qt::Key_Home, Qt::ControlModifier); }));
    std::printf("scroll bar to the middle:     %8.1f ms\n", milliseconds([&] {
                    QScrollBar *bar = editor->verticalScrollBar();
                    bar->setValue(bar->maximum() / 2);
                    editor->repaint();
                }));
    // Ctrl+Home moved the caret away, so it is put back outside the timing.
    QTextCursor middle(editor->document());
    middle.setPosition(int(length / 2));
    editor->setTextCursor(middle);
    std::printf("Ctrl+Right within the line:   %8.1f ms\n",
                milliseconds([&] { press(editor, Qt::Key_Right, Qt::ControlModifier); }));
    std::printf("Ctrl+A and copy:              %8.1f ms\n", milliseconds([&] {
                    press(editor, Qt::Key_A, Qt::ControlModifier);
                    press(editor, Qt::Key_C, Qt::ControlModifier);
                }));
    std::printf("Undo:                         %8.1f ms\n",
                milliseconds([&] { press(editor, Qt::Key_Z, Qt::ControlModifier); }));
    // Idle, the caret blinking: what share of a processor the process takes.
    const double cpuBefore = cpuMilliseconds();
    QElapsedTimer idle;
    idle.start();
    // The timer ends exec() after about 3 s. The share is divided by the time really elapsed, so a
    // late timer does not distort it: 30 ms of processor time over 3000 ms prints 1.0 %.
    QTimer::singleShot(3000, &app, &QCoreApplication::quit);
    QCoreApplication::exec();
    std::printf("idle, of one processor:       %8.1f %%\n",
                100.0 * (cpuMilliseconds() - cpuBefore) / double(idle.elapsed()));
    // This includes the benchmark's own strings: line and text both live until main returns, at
    // two bytes a character, about 76 MiB together for the default length.
    std::printf("peak memory:                  %8ld MiB\n", peakMiB());
    return 0;
}
