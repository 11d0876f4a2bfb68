// Files reach the program the ways the desktop hands them over: named on its command line,
// dropped from a file manager, and from the found list's context menu; the command line's
// options are answered without a display.
#include "FrameFixture.h"
#include "WindowInput.h"
#include "components/longlist.h"
#include "platform/CommandLine.h"
#include "platform/FileDrops.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <sys/inotify.h>
#include <unistd.h>

using Arguments = QList<QByteArray>;
using Request = platform::CommandLine::Request;
// Makes the enum known to the meta-type system, which is how addColumn<Request> and QFETCH carry a
// row's value from the data function to the test.
Q_DECLARE_METATYPE(Request)

namespace {

QString programPath()
{
    // The path is compiled in by the build; QStringLiteral takes nothing but a literal, so
    // QUENVAR_PROGRAM has to be defined as a quoted string.
    return QStringLiteral(QUENVAR_PROGRAM);
}

// Runs the program with the environment given (nothing of the test's own display in it).
int runProgram(const QStringList &arguments, const QProcessEnvironment &environment, QByteArray *out, QByteArray *err)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(programPath(), arguments);
    // A failed start, a run longer than 60 seconds and a crash all give -1, which no row expects
    // as a status. In the first two cases out and err are left as the caller had them. A program
    // still running then is killed when process goes out of scope.
    if (!process.waitForStarted() || !process.waitForFinished(60000))
        return -1;
    *out = process.readAllStandardOutput();
    *err = process.readAllStandardError();
    // exitCode() means something only after a normal exit, so a crash must not pass for a status
    // of 0.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// An environment with no display of any kind.
QProcessEnvironment withoutDisplay()
{
    // Starts from the full environment because the program may need the rest of it, such as
    // library paths, and then takes out just what could lead to a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: if the tests themselves run with it set to offscreen, the program
    // would inherit it and could start its windows without a display, which would hide an option
    // answered too late.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

// The caller owns the result; both callers hold it in a unique_ptr until the drop has been
// delivered.
QMimeData *uriList(const QList<QByteArray> &uris)
{
    auto *data = new QMimeData;
    // In text/uri-list each line ends in CRLF, the last one included, hence the extra one after
    // the join.
    data->setData(QStringLiteral("text/uri-list"), uris.join("\r\n") + "\r\n");
    // A file manager offers the names as text as well.
    data->setText(QString::fromUtf8(uris.join('\n')));
    return data;
}

QByteArray fileUri(const QByteArray &nativePath)
{
    return "file://" + nativePath.toPercentEncoding("/");
}

} // namespace

// Drives the ways in from the narrowest to the widest: the parser by itself, the built program as
// a separate process, then drops, keys and clicks sent to a frame inside the test. Each test, and
// each row of its data, gets a fresh FrameFixture from init() and loses it in cleanup(), so no
// window, list entry or recorded error carries over. Prompts and file dialogs are answered and
// recorded by the fixture, except where a test asks for the real dialog.
class OpeningTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FrameFixture> m_f;
    TMainForm &frame() { return m_f->frame(); }

    // Lists the document windows in the order they were created, which is the order the files were
    // opened in. MDIChildren() in the tests below counts the other way, from the newest window at
    // 0.
    QStringList openCaptions() const
    {
        QStringList captions;
        for (QMdiSubWindow *w : m_f->frame().ClientWindow()->subWindowList(QMdiArea::CreationOrder)) {
            if (auto *doc = qobject_cast<TEditForm *>(w))
                captions.append(doc->Caption());
        }
        return captions;
    }

    // The found list holding these paths, the given one selected, the list with the keyboard.
    void listFiles(const QStringList &paths, int selected)
    {
        // Appends to what the list already holds and doesn't clear it, so selected counts from the
        // first entry of the whole list. The clipboard test relies on this.
        for (const QString &path : paths)
            frame().LLB1->Items().Add(path);
        // An index of -1 leaves no entry selected.
        frame().LLB1->setItemIndex(selected);
        frame().LLB1->setFocus(Qt::OtherFocusReason);
        // Lets the focus change and pending layout be handled before a test sends keys or asks for
        // an entry's rectangle.
        QCoreApplication::processEvents();
    }

    // Null when no popup is up, and also when the popup is something other than a menu, so
    // comparing the result with FoundListMenu checks both that a menu opened and which one.
    QMenu *openPopup() const { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }

private Q_SLOTS:
    void init() { m_f = std::make_unique<FrameFixture>(); }
    void cleanup()
    {
        // A failed check returns from the test at once and can leave a menu open. It is closed
        // while the frame still exists, so that it can't take the input meant for the next test.
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        m_f.reset();
        // The Screen instance is shared by the whole process and outlives the frame, so a handler
        // left in it would still be there after the frame is gone.
        platform::Screen::instance().OnActiveFormChange = nullptr;
    }

    // ---- the command line ----

    void theCommandLineIsReadFromItsBytes_data()
    {
        QTest::addColumn<Arguments>("arguments");
        QTest::addColumn<Request>("request");
        QTest::addColumn<Arguments>("files");
        QTest::addColumn<QString>("unknown");
        // Expected names are built as bytes, like the arguments, because a relative name is
        // expected to come back joined to the current folder.
        const QByteArray cwd = QFile::encodeName(QDir::currentPath());
        QTest::newRow("nothing") << Arguments{} << Request::Run << Arguments{} << QString();
        // The byte 0xff is never valid in UTF-8, so a parser that went through QString would lose
        // it. A lone "-" is a file name here, not an option.
        QTest::newRow("files, absolute and relative, bytes kept")
            << Arguments{"/etc/a.ini", "b\xff.ini", "-"} << Request::Run
            << Arguments{"/etc/a.ini", cwd + "/b\xff.ini", cwd + "/-"} << QString();
        // A name in front of the request is still collected, even though the request will be
        // answered instead of opening it.
        QTest::newRow("help") << Arguments{"x.ini", "--help"} << Request::Help << Arguments{cwd + "/x.ini"}
                              << QString();
        QTest::newRow("-h") << Arguments{"-h"} << Request::Help << Arguments{} << QString();
        QTest::newRow("version") << Arguments{"--version"} << Request::Version << Arguments{} << QString();
        QTest::newRow("-v") << Arguments{"-v"} << Request::Version << Arguments{} << QString();
        // Reading stops at --version: the --help behind it doesn't replace it, and --bogus is not
        // reported.
        QTest::newRow("the first request decides")
            << Arguments{"--version", "--help", "--bogus"} << Request::Version << Arguments{} << QString();
        // The same rule for an error: --bogus settles the request before --help is reached, while
        // a.ini, read earlier, stays in the list.
        QTest::newRow("unknown") << Arguments{"a.ini", "--bogus", "--help"} << Request::UnknownOption
                                 << Arguments{cwd + "/a.ini"} << "--bogus";
        QTest::newRow("unknown short") << Arguments{"-x"} << Request::UnknownOption << Arguments{} << "-x";
        // Help takes no value, so the argument is unknown as a whole and is reported with its
        // "=yes".
        QTest::newRow("a value for help")
            << Arguments{"--help=yes"} << Request::UnknownOption << Arguments{} << "--help=yes";
        // The parser sees the raw arguments, before Qt has removed its own. "-platform" and
        // "-style" use up the argument that follows, "--style=Fusion" carries its value within it
        // and "-reverse" has none, so of the seven arguments only c.ini is a file. Without this,
        // "xcb" and "Windows" would be opened as files.
        QTest::newRow("Qt's own options and their values")
            << Arguments{"-platform", "xcb", "--style=Fusion", "-reverse", "-style", "Windows", "c.ini"} << Request::Run
            << Arguments{cwd + "/c.ini"} << QString();
        // Once "--" is seen, a leading dash means nothing, and "--help" is a file in the current
        // folder. The "--" itself is not listed.
        QTest::newRow("after --, names only")
            << Arguments{"--", "--help", "-x"} << Request::Run << Arguments{cwd + "/--help", cwd + "/-x"} << QString();
    }

    void theCommandLineIsReadFromItsBytes()
    {
        QFETCH(Arguments, arguments);
        QFETCH(Request, request);
        QFETCH(Arguments, files);
        QFETCH(QString, unknown);
        const platform::CommandLine line = platform::parseCommandLine(arguments);
        QCOMPARE(line.request, request);
        Arguments native;
        for (const platform::FilePath &file : line.files) {
            native.append(file.native);
            // The display text must be the one derived from the native bytes; the files themselves
            // are compared by those bytes below, since the display text can't stand for every
            // name.
            QCOMPARE(file.display, platform::displayPath(file.native));
        }
        QCOMPARE(native, files);
        QCOMPARE(line.unknownOption, unknown);
    }

    void theOptionsAreAnsweredWithoutADisplay_data()
    {
        // The out and err columns hold a fragment to look for, not the whole output. An empty one
        // means that the stream must stay empty.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 0 << "Usage: quenvar [OPTION]... [FILE]..."
                                << QString();
        // Looks for "--version" because the usage text lists that option; a.ini is named first and
        // must not keep the help from being printed.
        QTest::newRow("-h, files too") << QStringList{QStringLiteral("a.ini"), QStringLiteral("-h")} << 0 << "--version"
                                       << QString();
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << 0
                                   << QStringLiteral("Quenvar " QUENVAR_VERSION "\n") << QString();
        // A usage error exits with 2, says so on the error stream and leaves standard output
        // empty, so a script reading the output gets nothing false.
        QTest::newRow("unknown") << QStringList{QStringLiteral("--frobnicate"), QStringLiteral("a.ini")} << 2
                                 << QString() << "quenvar: unknown option '--frobnicate'";
    }

    void theOptionsAreAnsweredWithoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QByteArray stdOut;
        QByteArray stdErr;
        // A Qt program that sets up its windows without a display aborts, which runProgram turns
        // into -1. The right status therefore also shows that the option was answered before that.
        QCOMPARE(runProgram(arguments, withoutDisplay(), &stdOut, &stdErr), status);
        if (out.isEmpty())
            QCOMPARE(stdOut, QByteArray());
        else
            QVERIFY2(stdOut.contains(out.toUtf8()), stdOut.constData());
        // An error has to begin with the expected text and also point the user to --help.
        if (err.isEmpty())
            QCOMPARE(stdErr, QByteArray());
        else
            QVERIFY2(stdErr.startsWith(err.toUtf8()) && stdErr.contains("--help"), stdErr.constData());
    }

    void filesNamedOnTheCommandLineOpenAsFileOpenOpensThem()
    {
        const QString a = m_f->file(QStringLiteral("a.ini"), "[a]\r\nx=1\r\n");
        const QString b = m_f->file(QStringLiteral("b.ini"), "[b]\r\n");
        const QString missing = m_f->dir().filePath(QStringLiteral("missing.ini"));
        // What File > Open reports for the missing file.
        m_f->open(missing);
        // The messages are recorded from a real File > Open and used as the expected result later,
        // so the test holds whatever their wording is.
        const QStringList fileOpenErrors = m_f->prompts().errors();
        QCOMPARE(fileOpenErrors.size(), 1);
        // The failed open leaves an empty window behind, which would otherwise show up as a fourth
        // caption below.
        frame().ActiveMDIChild()->close();
        // Runs the event loop once, so that what closing has posted, such as a deferred deletion,
        // is done before windows are counted.
        QTest::qWait(1);
        m_f->prompts().clear();

        const Arguments arguments{QFile::encodeName(a), QFile::encodeName(missing), QFile::encodeName(b)};
        // Goes through the real parser, so the names reach OpenFiles in the same form as from a
        // command line.
        frame().OpenFiles(platform::parseCommandLine(arguments).files);
        QCoreApplication::processEvents();
        // Each opened in a window of its own, the missing one's left empty behind its error.
        QCOMPARE(openCaptions(), (QStringList{a, QStringLiteral("INI File"), b}));
        QCOMPARE(m_f->prompts().errors(), fileOpenErrors);
        QCOMPARE(frame().ActiveMDIChild()->Caption(), b);
        // Counting from the newest window, 0 is b, 1 is the missing file's and 2 is a.
        QCOMPARE(frame().MDIChildren(1)->RE1->toPlainText(), QString());
        // The file's CRLF line ends are single newlines in the editor.
        QCOMPARE(frame().MDIChildren(2)->RE1->toPlainText(), QStringLiteral("[a]\nx=1\n"));
    }

    void theProgramOpensTheFilesItIsGiven()
    {
        // The real program, on the offscreen platform: the file it is given, by a name relative
        // to its folder, is read whole and closed, which the file system reports.
        const QString name = QStringLiteral("gr\u00F6\u00DFe.ini");
        m_f->file(name, "[g]\r\n");
        // Non-blocking, so that read() returns at once when no event is queued and the loop below
        // can watch the time and the program. Close-on-exec keeps the descriptor out of the
        // program started here.
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (watch < 0)
            QSKIP("inotify is not available here: the program's reading cannot be watched");
        const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
        // The folder is watched rather than the file, so that events carry names. The watch must
        // be in place before the program starts, or a quick read could be over unseen.
        // IN_CLOSE_NOWRITE is reported when something opened for reading only is closed, so
        // writing the file doesn't count.
        QVERIFY(inotify_add_watch(watch, QFile::encodeName(m_f->dir().path()).constData(), IN_CLOSE_NOWRITE) >= 0);

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The rest of the environment stays as it is; this lets the windows be created without a
        // screen.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        // The name passed is relative, so it can be found only from this folder.
        program.setWorkingDirectory(m_f->dir().path());
        program.start(programPath(), {name});
        QVERIFY(program.waitForStarted());
        // A failing check leaves the test early, and the program would then go on running. The
        // guard is declared after program, so it runs before the QProcess is destroyed.
        const auto stop = qScopeGuard([&program] {
            program.kill();
            program.waitForFinished();
        });
        bool read = false;
        QElapsedTimer waited;
        waited.start();
        // Ends with the event, after 30 seconds, or as soon as the program has quit, so that a
        // crash doesn't cost the full wait.
        while (!read && waited.elapsed() < 30000 && program.state() == QProcess::Running) {
            // The bytes are read through an inotify_event pointer, so the buffer needs that type's
            // alignment.
            alignas(inotify_event) char buffer[4096];
            const ssize_t got = ::read(watch, buffer, sizeof buffer);
            // One read can return several events. With none queued it returns -1, and the loop is
            // not entered.
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                // An event about the folder itself has no name and a len of 0; other names in the
                // folder are passed over.
                if (event->len > 0 && QFile::decodeName(event->name) == name)
                    read = true;
                // Records vary in length: a 16-byte header, then len bytes of name padded with
                // zeros. The 11 bytes of this name in UTF-8 are padded to 16, so the next record
                // starts 32 bytes on.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
            // Waits with the event loop running, which also lets QProcess notice that the program
            // has ended.
            if (!read)
                QTest::qWait(20);
        }
        QVERIFY2(read, program.readAllStandardError().constData());
        QCOMPARE(program.state(), QProcess::Running); // and it runs on with it
    }

    // ---- dropped files ----

    void filesDroppedOnTheFrameOpenAsFileOpenOpensThem_data()
    {
        // The targets are object names, looked up with findChild, apart from ClientWindow, which
        // is reached through the frame.
        QTest::addColumn<QString>("target");
        QTest::newRow("on the client area") << "ClientWindow";
        QTest::newRow("on the found list") << "LLB1";
        QTest::newRow("on an open document's text") << "RE1";
        QTest::newRow("on the toolbar") << "SpeedPanel";
    }

    void filesDroppedOnTheFrameOpenAsFileOpenOpensThem()
    {
        QFETCH(QString, target);
        const QString open = m_f->file(QStringLiteral("open.ini"), "[open]\r\n");
        // A document is opened first, both to have a text to drop on and to show afterwards that
        // its contents were left alone.
        m_f->open(open);
        const QByteArray oddName = QFile::encodeName(m_f->dir().path()) + "/odd\xff.ini";
        writeBytes(oddName, "[odd]\r\n");
        const auto removeOdd = qScopeGuard([&oddName] { ::unlink(oddName.constData()); }); // no QString names it
        const QString a = m_f->file(QStringLiteral("a b.ini"), "[a]\r\n");
        const QString missing = m_f->dir().filePath(QStringLiteral("missing.ini"));

        // The client area and the editor are scroll areas, where the mouse and drop events go to
        // the viewport and not to the outer widget.
        QWidget *widget = target == QLatin1String("ClientWindow") ? frame().ClientWindow()->viewport()
                                                                  : frame().findChild<QWidget *>(target);
        QVERIFY(widget);
        if (auto *editor = qobject_cast<QPlainTextEdit *>(widget))
            widget = editor->viewport();
        // Four addresses, three of them local: a name with a space, one with a byte that isn't
        // UTF-8 and one that doesn't exist. The web address among them must be passed over without
        // stopping the ones after it.
        const std::unique_ptr<QMimeData> data(
            uriList({fileUri(QFile::encodeName(a)), "https://example.org/not-a-file.ini", fileUri(oddName),
                     fileUri(QFile::encodeName(missing))}));
        // Offers copy, move and link together, as file managers do; the drop must be accepted on
        // each of the four targets.
        QVERIFY(input::drop(widget, QPoint(5, 5), data.get(), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction));
        QCoreApplication::processEvents();

        // Three new windows in the order of the addresses, the last one empty under its default
        // caption because its file is missing.
        QCOMPARE(openCaptions(), (QStringList{open, a, platform::displayPath(oddName), QStringLiteral("INI File")}));
        QCOMPARE(frame().MDIChildren(1)->RE1->toPlainText(), QStringLiteral("[odd]\n"));
        // One error, for the missing file; the web address causes none.
        QCOMPARE(m_f->prompts().errors().size(), 1);
        QVERIFY(m_f->prompts().errors().first().startsWith(QStringLiteral("Cannot open file ") + missing));
        // The open document's text took nothing of the drop.
        QCOMPARE(frame().MDIChildren(3)->RE1->toPlainText(), QStringLiteral("[open]\n"));
        // The addresses were offered as plain text too, which a text editor would normally insert,
        // so the text and its modified flag are both checked.
        QVERIFY(!frame().MDIChildren(3)->IsModified());
    }

    void aDragOfNoLocalFileIsRefused()
    {
        // The second address names a file too, but on another host, so it doesn't count as local
        // either.
        const std::unique_ptr<QMimeData> data(uriList({"https://example.org/a.ini", "sftp://host/etc/b.ini"}));
        QVERIFY(platform::droppedFiles(data.get()).isEmpty());
        // The drop helper returns false when the widget turns the drag down.
        QVERIFY(!input::drop(frame().ClientWindow()->viewport(), QPoint(5, 5), data.get(), Qt::CopyAction));
        QCoreApplication::processEvents();
        QCOMPARE(frame().MDIChildCount(), 0);
    }

    // ---- the found list's context menu ----

    void theFoundListsMenuKeysOpenItsMenuUnderTheEntry_data()
    {
        // Keys and modifiers travel as plain int and are cast back in the test, so neither type
        // has to be registered for the data table.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Menu") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }

    void theFoundListsMenuKeysOpenItsMenuUnderTheEntry()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        const QString a = m_f->file(QStringLiteral("a.ini"), "[a]\r\n");
        const QString b = m_f->file(QStringLiteral("b.ini"), "[b]\r\n");
        // The second entry is selected, so that a menu placed under the first one, or opening the
        // first one, would fail.
        listFiles({a, b}, 1);
        input::key(frame().LLB1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QMenu *menu = openPopup();
        QCOMPARE(menu, frame().FoundListMenu);
        const QRect entry = frame().LLB1->ItemRect(1);
        // ItemRect is in the viewport's coordinates, while a menu's position is in the screen's.
        const QPoint under = frame().LLB1->viewport()->mapToGlobal(entry.bottomLeft());
        // Two pixels of slack allow for the rectangle's bottom being its last row and for a
        // style's frame.
        QVERIFY(qAbs(menu->pos().y() - under.y()) <= 2);
        QVERIFY(frame().FoundOpenItem->isEnabled());
        QVERIFY(frame().FoundCopyPathItem->isEnabled());
        // Open, by its mnemonic: as the Open button does, the selected entry.
        input::key(menu, Qt::Key_O);
        // Retried, because the menu item's action may run only after the event loop has had a
        // turn.
        QTRY_COMPARE(openCaptions(), QStringList{b});
        QCOMPARE(frame().LLB1->ItemIndex(), 1);
    }

    void copyPathPutsTheEntrysWholePathOnTheClipboard()
    {
        const QByteArray oddName = QFile::encodeName(m_f->dir().path()) + "/odd\xff.ini";
        // Adds the text to show together with the native bytes, since the bytes can't be recovered
        // from the text of such a name.
        frame().LLB1->Items().Add(platform::displayPath(oddName), oddName);
        // The odd name is already entry 0 and "/x.ini" becomes entry 1, so 0 selects the odd one.
        listFiles({QStringLiteral("/x.ini")}, 0);
        input::key(frame().LLB1, Qt::Key_Menu);
        QVERIFY(openPopup());
        input::key(openPopup(), Qt::Key_P);
        QTRY_VERIFY(!openPopup());
        // The clipboard gets the name as it is displayed, in place of its raw bytes.
        QCOMPARE(QGuiApplication::clipboard()->text(), platform::displayPath(oddName));
        QCOMPARE(frame().MDIChildCount(), 0);
    }

    void aRightClickSelectsTheEntryItOpensTheMenuOn()
    {
        const QString a = m_f->file(QStringLiteral("a.ini"), "[a]\r\n");
        const QString b = m_f->file(QStringLiteral("b.ini"), "[b]\r\n");
        // The first entry is selected, so the click has to move the selection before the menu acts
        // on it.
        listFiles({a, b}, 0);
        const QPoint onB = frame().LLB1->ItemRect(1).center();
        input::click(frame().LLB1->viewport(), onB, Qt::RightButton);
        QCOMPARE(openPopup(), frame().FoundListMenu);
        QCOMPARE(frame().LLB1->ItemIndex(), 1);
        input::key(openPopup(), Qt::Key_P);
        // The copied path shows that the item works on the clicked entry and not on the one
        // selected before.
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), b);
    }

    void withNoEntrySelectedTheMenusItemsAreDisabled()
    {
        listFiles({QStringLiteral("/a.ini")}, -1);
        input::key(frame().LLB1, Qt::Key_Menu);
        // The menu still opens; it is the items that show there is nothing to act on.
        QCOMPARE(openPopup(), frame().FoundListMenu);
        QVERIFY(!frame().FoundOpenItem->isEnabled());
        QVERIFY(!frame().FoundCopyPathItem->isEnabled());
        input::key(openPopup(), Qt::Key_Escape);
        QTRY_VERIFY(!openPopup());
        QCOMPARE(frame().MDIChildCount(), 0);
    }

    // ---- Save As and the file dialogs ----

    void ctrlShiftSSavesTheActiveDocumentUnderANewName()
    {
        const QString a = m_f->file(QStringLiteral("a.ini"), "[a]\n");
        TEditForm *doc = m_f->open(a);
        QVERIFY(doc);
        const QString copy = m_f->dir().filePath(QStringLiteral("copy.ini"));
        // The answer is set up beforehand, because the dialog is asked for while the key is being
        // handled.
        m_f->dialogs().choose(copy);
        const int shown = m_f->dialogs().shown();
        input::key(doc->RE1, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        // Two menu items carry this shortcut, the document's and the frame's, as checked below. A
        // difference of exactly one shows that the key is neither lost between them nor handled
        // twice.
        QCOMPARE(m_f->dialogs().shown(), shown + 1);
        QCOMPARE(doc->Caption(), copy);
        // The file was written with a bare newline and is saved with CRLF.
        QCOMPARE(readBytes(QFile::encodeName(copy)), QByteArray("[a]\r\n"));
        QCOMPARE(doc->SaveAs1->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        QCOMPARE(frame().FileSaveAsItem->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    }

    void theFileDialogsHaveTheirTitles_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("title");
        QTest::newRow("Open") << true << "Open";
        QTest::newRow("Save As") << false << "Save As";
    }

    void theFileDialogsHaveTheirTitles()
    {
        QFETCH(bool, open);
        QFETCH(QString, title);
        const QString a = m_f->file(QStringLiteral("a.ini"), "[a]\n");
        // Save As needs a document to act on, while Open must work with none.
        if (!open)
            m_f->open(a);
        // The real dialog this time: its title is read while it is up, and it is cancelled.
        platform::setFileDialogHandler({});
        QString shownTitle;
        // Queued before the trigger, because a modal dialog holds trigger() until it is closed.
        // The zero timer fires inside the dialog's own event loop, reads the title and cancels,
        // which lets trigger() return.
        QTimer::singleShot(0, this, [&shownTitle] {
            QTRY_VERIFY(qobject_cast<QFileDialog *>(QApplication::activeModalWidget()));
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            shownTitle = dialog->windowTitle();
            dialog->reject();
        });
        if (open)
            frame().FileOpenItem->trigger();
        else
            frame().FileSaveAsItem->trigger();
        QCOMPARE(shownTitle, title);
        // Cancelling changes nothing: no window appears after Open, and the one document remains
        // after Save As.
        QCOMPARE(frame().MDIChildCount(), open ? 0 : 1);
    }
};

// The class with Q_OBJECT is defined in this source file, not in a header, so its moc output has
// to be included here, after the class.
QTEST_MAIN(OpeningTest)
#include "tst_opening.moc"
