// Window > Close All and the end of the program: which documents are asked about, in what
// order, and what each answer leaves behind.
#include "FrameFixture.h"

#include <QMdiArea>
#include <QPlainTextEdit>
#include <QtTest>

using platform::Answer;

// Each test queues its answers first and then triggers the close, because the whole round of
// questions is over when the trigger returns. Answers are used up in the order they were queued,
// so that order must match the expected order of questions. Windows may go away only once events
// run, hence the waits before documents are counted.
class ClosingTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FrameFixture> m_f;
    TMainForm &frame() { return m_f->frame(); }

    // Writes a file that holds its own name as a section, so a.ini holds "[a.ini]", and opens it.
    // A modified document gets one more line in the editor only, so the file on disk later shows
    // whether it was saved. The caller must check the result for null.
    TEditForm *document(const QString &name, bool modified)
    {
        TEditForm *doc = m_f->open(m_f->file(name, "[" + name.toLatin1() + "]\r\n"));
        if (doc && modified)
            doc->RE1->appendPlainText(QStringLiteral("changed"));
        return doc;
    }
    QString path(const QString &name) { return m_f->dir().filePath(name); }
    // Questions name the full path, not the bare file name, so the expected text is built from the
    // test's folder.
    QString question(const QString &name) { return QStringLiteral("Save changes to %1?").arg(path(name)); }
    // Reads raw bytes, so line ends are compared exactly.
    QByteArray onDisk(const QString &name) { return readBytes(QFile::encodeName(path(name))); }

private Q_SLOTS:
    void init() { m_f = std::make_unique<FrameFixture>(); }
    void cleanup() { m_f.reset(); }

    void closeAllClosesUnmodifiedDocumentsWithoutAsking()
    {
        for (const char *name : {"a.ini", "b.ini", "c.ini"})
            QVERIFY(document(QString::fromLatin1(name), false));
        frame().CloseAll1->trigger();
        QVERIFY(m_f->prompts().asked().isEmpty());
        QTRY_COMPARE(frame().MDIChildCount(), 0);
        // With no document left, the command must switch itself off as well.
        QTRY_VERIFY(!frame().CloseAll1->isEnabled());
    }

    // Documents opened later were active more recently. Opening C, B, A therefore gives the
    // questions A, C; B is unmodified and is passed over.
    void closeAllAsksAboutModifiedDocumentsMostRecentlyActiveFirst()
    {
        QVERIFY(document(QStringLiteral("C.ini"), true));
        QVERIFY(document(QStringLiteral("B.ini"), false));
        QVERIFY(document(QStringLiteral("A.ini"), true));
        // Yes goes to A.ini and No to C.ini, so only A.ini may change on disk.
        m_f->prompts().answer(Answer::Yes);
        m_f->prompts().answer(Answer::No);
        frame().CloseAll1->trigger();
        QCOMPARE(m_f->prompts().texts(), QStringList({question("A.ini"), question("C.ini")}));
        QCOMPARE(m_f->prompts().asked().first().caption, QStringLiteral("Please Confirm"));
        QCOMPARE(m_f->prompts().asked().first().buttons, platform::Buttons::YesNoCancel);
        QCOMPARE(m_f->prompts().asked().first().defaultAnswer, Answer::Yes);
        // The file's final line end leaves an empty last paragraph, and the appended text starts
        // another one after it. That is why a blank line stands before "changed".
        QCOMPARE(onDisk(QStringLiteral("A.ini")), QByteArray("[A.ini]\r\n\r\nchanged"));
        QCOMPARE(onDisk(QStringLiteral("C.ini")), QByteArray("[C.ini]\r\n"));
        QTRY_COMPARE(frame().MDIChildCount(), 0);
    }

    // No closes 3.ini and Cancel at 2.ini ends the round, so 1.ini is never asked about.
    void cancelStopsCloseAllAtOnce()
    {
        TEditForm *first = document(QStringLiteral("1.ini"), true);
        TEditForm *second = document(QStringLiteral("2.ini"), true);
        TEditForm *third = document(QStringLiteral("3.ini"), true);
        // The guarded pointers turn null when a window is deleted, so the checks below never touch
        // a freed object.
        QPointer<TEditForm> a(first), b(second), c(third);
        m_f->prompts().answer(Answer::No);
        m_f->prompts().answer(Answer::Cancel);
        frame().CloseAll1->trigger();
        QCOMPARE(m_f->prompts().texts(), QStringList({question("3.ini"), question("2.ini")}));
        // Lets the event loop run once, so that a window waiting for deletion is gone before the
        // pointers are tested.
        QTest::qWait(1);
        QVERIFY(!c);
        QVERIFY(a && b);
        QVERIFY(a->isVisible() && b->isVisible());
        QVERIFY(a->IsModified() && b->IsModified());
    }

    // Nothing is selected before the cut, yet the document must count as modified: using the
    // command is enough.
    void aDocumentChangedOnlyByCutOrPasteIsAskedAbout()
    {
        QVERIFY(document(QStringLiteral("cut.ini"), false));
        frame().CutItem->trigger();
        m_f->prompts().answer(Answer::No);
        frame().CloseAll1->trigger();
        QCOMPARE(m_f->prompts().texts(), QStringList(question("cut.ini")));
    }

    // Opened as later, fails, first, so the questions run the other way. The error at the second
    // one ends the round before later.ini is reached.
    void aFailedSaveEndsCloseAllWithThatWindowOpen()
    {
        QVERIFY(document(QStringLiteral("later.ini"), true));
        TEditForm *failing = document(QStringLiteral("fails.ini"), true);
        // The folders in this path do not exist, so the file cannot be created.
        const QString unwritable = m_f->dir().filePath(QStringLiteral("missing/folder/fails.ini"));
        failing->SetFileName(unwritable);
        QVERIFY(document(QStringLiteral("first.ini"), true));
        m_f->prompts().answer(Answer::No);
        m_f->prompts().answer(Answer::Yes);
        frame().CloseAll1->trigger();
        QCOMPARE(m_f->prompts().texts(),
                 QStringList({question("first.ini"), QStringLiteral("Save changes to %1?").arg(unwritable),
                              QStringLiteral("Cannot create file %1.").arg(unwritable)}));
        // Only first.ini, answered No, has closed.
        QTRY_COMPARE(frame().MDIChildCount(), 2);
        QVERIFY(failing->IsModified());
        QVERIFY(frame().MDIChildren(1)->IsModified());
    }

    // Unlike Close All, a Cancel here does not stop the questions: second.ini is still asked about
    // and saved. The Cancel does keep the program and both windows open.
    void endingTheProgramAsksEveryModifiedDocumentEvenAfterACancel()
    {
        TEditForm *second = document(QStringLiteral("second.ini"), true);
        TEditForm *first = document(QStringLiteral("first.ini"), true);
        m_f->prompts().answer(Answer::Cancel);
        m_f->prompts().answer(Answer::Yes);
        frame().FileExitItem->trigger();
        QCOMPARE(m_f->prompts().texts(), QStringList({question("first.ini"), question("second.ini")}));
        // Gives a delayed close the chance to happen, so that the count of two means something.
        QTest::qWait(1);
        QVERIFY(frame().isVisible());
        QCOMPARE(frame().MDIChildCount(), 2);
        QVERIFY(first->IsModified());
        QVERIFY(!second->IsModified());
        QCOMPARE(onDisk(QStringLiteral("second.ini")), QByteArray("[second.ini]\r\n\r\nchanged"));
    }

    void aFailedSaveEndsTheCloseWithTheProgramRunning()
    {
        TEditForm *doc = document(QStringLiteral("end.ini"), true);
        const QString unwritable = m_f->dir().filePath(QStringLiteral("gone/end.ini"));
        doc->SetFileName(unwritable);
        m_f->prompts().answer(Answer::Yes);
        frame().close();
        QCOMPARE(m_f->prompts().errors(), QStringList(QStringLiteral("Cannot create file %1.").arg(unwritable)));
        QVERIFY(frame().isVisible());
        QVERIFY(doc->IsModified());
    }

    void endingTheProgramWithEveryAnswerNoKeepsTheFilesAsTheyWere()
    {
        QVERIFY(document(QStringLiteral("x.ini"), true));
        QVERIFY(document(QStringLiteral("y.ini"), true));
        m_f->prompts().answer(Answer::No);
        m_f->prompts().answer(Answer::No);
        frame().close();
        QCOMPARE(m_f->prompts().asked().size(), 2);
        QVERIFY(!frame().isVisible());
        QCOMPARE(onDisk(QStringLiteral("x.ini")), QByteArray("[x.ini]\r\n"));
        QCOMPARE(onDisk(QStringLiteral("y.ini")), QByteArray("[y.ini]\r\n"));
    }

    void endingTheProgramWithNothingModifiedAsksNothing()
    {
        frame().close();
        QVERIFY(!frame().isVisible());
        // Closing only hid the frame, so the same one can be shown again for the case with an
        // unmodified document.
        frame().show();
        QVERIFY(document(QStringLiteral("clean.ini"), false));
        frame().close();
        QVERIFY(!frame().isVisible());
        QVERIFY(m_f->prompts().asked().isEmpty());
    }

    // The query asks but closes nothing. The document stays modified after the Cancel, so the last
    // call asks again and needs an answer of its own.
    void logingOffAgreesOnlyWhenTheCloseQueryDoes()
    {
        QVERIFY(frame().QueryEndSession());
        QVERIFY(document(QStringLiteral("session.ini"), true));
        m_f->prompts().answer(Answer::Cancel);
        QVERIFY(!frame().QueryEndSession());
        m_f->prompts().answer(Answer::No);
        QVERIFY(frame().QueryEndSession());
        QVERIFY(frame().isVisible());
    }

    void aLongPathIsShownWholeInTheQuestion()
    {
        // The name has 214 characters, still within the usual limit of 255 for a file name.
        const QString name = QString(210, QLatin1Char('n')) + QStringLiteral(".ini");
        QVERIFY(document(name, true));
        m_f->prompts().answer(Answer::Cancel);
        frame().CloseAll1->trigger();
        QCOMPARE(m_f->prompts().texts(), QStringList(question(name)));
    }

    void aDocumentClosedWhileItsQuestionIsOpenIsNotSavedAndTheRestAreAsked_data()
    {
        QTest::addColumn<bool>("endOfProgram");
        QTest::newRow("Close All") << false;
        QTest::newRow("end of the program") << true;
    }

    // The queued Yes would save first.ini, but its window is closed before the answer arrives, so
    // the file must keep its old bytes and no error may appear.
    void aDocumentClosedWhileItsQuestionIsOpenIsNotSavedAndTheRestAreAsked()
    {
        QFETCH(bool, endOfProgram);
        QVERIFY(document(QStringLiteral("later.ini"), true));
        QPointer<TEditForm> first = document(QStringLiteral("first.ini"), true);
        QVERIFY(first);
        // The user closes the window with its close box while the box asks about it.
        m_f->prompts().whileAsking([first] {
            // The captured pointer follows the window's deletion, so a later call of this hook
            // does nothing.
            if (first)
                first->close();
        });
        m_f->prompts().answer(Answer::Yes);
        m_f->prompts().answer(Answer::No);
        if (endOfProgram)
            frame().close();
        else
            frame().CloseAll1->trigger();
        QCOMPARE(m_f->prompts().texts(), QStringList({question("first.ini"), question("later.ini")}));
        QCOMPARE(m_f->prompts().errors(), QStringList());
        QCOMPARE(onDisk(QStringLiteral("first.ini")), QByteArray("[first.ini]\r\n"));
        QCOMPARE(onDisk(QStringLiteral("later.ini")), QByteArray("[later.ini]\r\n"));
        QTRY_VERIFY(!first);
    }
};

QTEST_MAIN(ClosingTest)
#include "tst_closing.moc"
