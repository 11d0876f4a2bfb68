// Feedback while a document is read or written: the busy cursor, shown once the frame has
// been repainted, and the ordinary cursor back afterwards, whatever the outcome.
#include "FrameFixture.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QtTest>

namespace {

// Watches the application's override cursor while FrameFixture's frame opens and saves documents.
// PaintProbe samples the cursor during paint events, and CursorNotingPrompts samples it when a
// question is asked, both through this function. Each test creates its watcher just before the
// action of interest, triggers that action, then reads the flags and checks that the busy cursor
// is gone. The watchers refer to objects owned by the fixture, so they must end before cleanup()
// destroys it; being locals of the tests, they do.
bool busyCursorShown()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

// Notes, for every paint on the frame, whether the busy cursor was showing and whether the
// active document's editor still held nothing.
class PaintProbe final : public QObject
{
public:
    // Installed on the application, the filter sees events for the frame's child widgets as well.
    // QObject's destructor removes it.
    explicit PaintProbe(TMainForm &frame) : m_frame(frame) { qApp->installEventFilter(this); }

    bool busyWhileEmpty = false;
    bool busy = false;

protected:
    // Only observes: the base class returns false, so the paint goes on to its widget.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && widget->window() == &m_frame && busyCursorShown()) {
                busy = true;
                TEditForm *doc = m_frame.ActiveMDIChild();
                // Latches once true, so later paints with text in the editor don't clear it. With
                // no active document the paint counts for busy alone.
                busyWhileEmpty = busyWhileEmpty || (doc && doc->RE1->document()->isEmpty());
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TMainForm &m_frame;
};

// Answers through the fixture's scripted prompts, noting whether the busy cursor showed.
class CursorNotingPrompts final : public platform::PromptHandler
{
public:
    // Takes the place of the fixture's handler while this object lives; the destructor puts that
    // one back.
    explicit CursorNotingPrompts(ScriptedPrompts &answers) : m_answers(answers) { platform::setPromptHandler(this); }
    ~CursorNotingPrompts() override { platform::setPromptHandler(&m_answers); }

    bool busyWhenAsked = false;

    platform::Answer ask(QWidget *owner, const platform::Prompt &prompt) override
    {
        busyWhenAsked = busyWhenAsked || busyCursorShown();
        return m_answers.ask(owner, prompt);
    }
    void beep() override { m_answers.beep(); }

private:
    ScriptedPrompts &m_answers;
};

} // namespace

class DocumentTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FrameFixture> m_f;

private Q_SLOTS:
    void init() { m_f = std::make_unique<FrameFixture>(); }
    // The fixture goes first, so the check also covers whatever its teardown does to the cursor. A
    // null override cursor means that the stack is empty and nothing leaks into the next test.
    void cleanup()
    {
        m_f.reset();
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void openingRepaintsTheFrameUnderTheBusyCursorBeforeReading()
    {
        const QString path = m_f->file(QStringLiteral("a.ini"), "[a]\r\nx=1\r\n");
        PaintProbe probe(m_f->frame());
        TEditForm *doc = m_f->open(path);
        QVERIFY(doc);
        QCOMPARE(doc->EditorText(), QStringLiteral("[a]\nx=1\n"));
        // The file has text, so an empty editor during a busy paint shows that the repaint came
        // before the text was put in.
        QVERIFY(probe.busyWhileEmpty);
        QVERIFY(!busyCursorShown());
    }

    void savingRepaintsTheFrameUnderTheBusyCursor()
    {
        TEditForm *doc = m_f->open(m_f->file(QStringLiteral("a.ini"), "[a]\r\n"));
        QVERIFY(doc);
        // Created after opening, so that paints from the load can't set the flag.
        PaintProbe probe(m_f->frame());
        m_f->frame().FileSaveItem->trigger();
        QVERIFY(probe.busy);
        QVERIFY(!busyCursorShown());
        QVERIFY(m_f->prompts().errors().isEmpty());
    }

    void theVerticalScrollBarShowsOnlyForATextLongerThanTheWindow_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("shown");
        QTest::newRow("a short text") << 3 << false;
        QTest::newRow("a long text") << 500 << true;
    }

    void theVerticalScrollBarShowsOnlyForATextLongerThanTheWindow()
    {
        QFETCH(int, lines);
        QFETCH(bool, shown);
        TEditForm *doc = m_f->open(m_f->file(QStringLiteral("a.ini"), QByteArray("x=1\r\n").repeated(lines)));
        QVERIFY(doc);
        // Retries for a while, because the bar's visibility may settle only once pending layout
        // events have run.
        QTRY_COMPARE(doc->RE1->verticalScrollBar()->isVisible(), shown);
    }

    void theCursorComesBackWhenOpeningFails()
    {
        TEditForm *doc = m_f->open(m_f->dir().filePath(QStringLiteral("missing.ini")));
        // A failed open still hands back a document, with exactly one error reported.
        QVERIFY(doc);
        QCOMPARE(m_f->prompts().errors().size(), 1);
        QVERIFY(!busyCursorShown());
    }

    void theCursorComesBackWhenSavingFails()
    {
        TEditForm *doc = m_f->open(m_f->file(QStringLiteral("a.ini"), "[a]\r\n"));
        QVERIFY(doc);
        // Points the open document into a folder that doesn't exist, so the save fails when it
        // tries to write.
        doc->SetFileName(m_f->dir().filePath(QStringLiteral("no/such/folder/a.ini")));
        m_f->frame().FileSaveItem->trigger();
        QCOMPARE(m_f->prompts().errors().size(), 1);
        QVERIFY(!busyCursorShown());
    }

    void theQuestionBeforeSavingIsAskedWithTheOrdinaryCursor()
    {
        // A Windows-1252 file given a character that the code page cannot hold.
        TEditForm *doc = m_f->open(m_f->file(QStringLiteral("a.ini"), "caf\xe9\r\n"));
        QVERIFY(doc);
        QTextCursor end(doc->RE1->document());
        end.movePosition(QTextCursor::End);
        // U+0416 is a Cyrillic letter, absent from Windows-1252, so saving has to ask first.
        end.insertText(QStringLiteral("\u0416"));
        CursorNotingPrompts prompts(m_f->prompts());
        // The answer is queued on the fixture's prompts, since the noting handler forwards each
        // question there.
        m_f->prompts().answer(platform::Answer::No);
        m_f->frame().FileSaveItem->trigger();
        QCOMPARE(m_f->prompts().asked().size(), 1);
        QVERIFY(!prompts.busyWhenAsked);
        QVERIFY(!busyCursorShown());
        // Answering No leaves the edit unsaved, so the document still counts as modified.
        QVERIFY(doc->IsModified());
    }
};

QTEST_MAIN(DocumentTest)
#include "tst_document.moc"
