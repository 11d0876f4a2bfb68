// Saving over a file that another program changed while it was open: asked about first,
// while changes made by this program's own windows are not.
#include "FrameFixture.h"

#include <QPlainTextEdit>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

using platform::Answer;

namespace {

enum class Change { ReplacedByRename, RewrittenInPlace, GrownInPlace };

// Gives the file a modification time of its own, as a later write by a slow clock would.
void touchLongAgo(const QByteArray &path)
{
    const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimensat(AT_FDCWD, path.constData(), times, 0);
}

} // namespace

Q_DECLARE_METATYPE(Change)

class ExternalChangeTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FrameFixture> m_f;
    QString m_path;
    QByteArray native() const { return QFile::encodeName(m_path); }

    TEditForm *openAndEdit()
    {
        TEditForm *doc = m_f->open(m_path);
        if (doc)
            doc->RE1->appendPlainText(QStringLiteral("mine=1"));
        return doc;
    }
    void save() { m_f->frame().FileSaveItem->trigger(); }
    QString question() const
    {
        return QStringLiteral("%1 has been changed by another program. Save anyway?").arg(m_path);
    }

    // What another program does to the file meanwhile.
    void changeFromOutside(Change change)
    {
        switch (change) {
        case Change::ReplacedByRename: {
            const QByteArray replacement = native() + ".new";
            writeBytes(replacement, "[theirs]\r\n");
            QCOMPARE(::rename(replacement.constData(), native().constData()), 0);
        } break;
        case Change::RewrittenInPlace:
            writeBytes(native(), "[them]\r\n"); // as long as the text it replaces
            touchLongAgo(native());
            break;
        case Change::GrownInPlace:
            writeBytes(native(), "[theirs, longer]\r\n");
            break;
        }
    }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<FrameFixture>();
        m_path = m_f->file(QStringLiteral("a.ini"), "[mine]\r\n");
    }
    void cleanup() { m_f.reset(); }

    void aSaveOverAnotherProgramsChangeAsksFirst_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<Answer>("answer");
        QTest::newRow("replaced by a rename, saved anyway") << Change::ReplacedByRename << Answer::Yes;
        QTest::newRow("replaced by a rename, kept") << Change::ReplacedByRename << Answer::No;
        QTest::newRow("rewritten in place, saved anyway") << Change::RewrittenInPlace << Answer::Yes;
        QTest::newRow("rewritten in place, kept") << Change::RewrittenInPlace << Answer::No;
        QTest::newRow("grown in place, kept") << Change::GrownInPlace << Answer::No;
    }

    void aSaveOverAnotherProgramsChangeAsksFirst()
    {
        QFETCH(Change, change);
        QFETCH(Answer, answer);
        TEditForm *doc = openAndEdit();
        QVERIFY(doc);
        changeFromOutside(change);
        const QByteArray theirs = readBytes(native());
        m_f->prompts().answer(answer);
        save();
        QCOMPARE(m_f->prompts().texts(), QStringList(question()));
        const platform::Prompt &asked = m_f->prompts().asked().first();
        QCOMPARE(asked.buttons, platform::Buttons::YesNo);
        QCOMPARE(asked.defaultAnswer, Answer::No);
        QCOMPARE(readBytes(native()), answer == Answer::Yes ? QByteArray("[mine]\r\n\r\nmine=1") : theirs);
        QCOMPARE(doc->IsModified(), answer != Answer::Yes);
    }

    // Once saved anyway, the file is the window's own again: the next save does not ask.
    void aFileSavedAnywayIsNotAskedAboutAgain()
    {
        TEditForm *doc = openAndEdit();
        QVERIFY(doc);
        changeFromOutside(Change::ReplacedByRename);
        m_f->prompts().answer(Answer::Yes);
        save();
        doc->RE1->appendPlainText(QStringLiteral("more=1"));
        save();
        QCOMPARE(m_f->prompts().texts(), QStringList(question()));
        QCOMPARE(readBytes(native()), QByteArray("[mine]\r\n\r\nmine=1\r\nmore=1"));
    }

    void aFileUnchangedSinceItWasReadOrSavedIsSavedWithoutAsking()
    {
        TEditForm *doc = openAndEdit();
        QVERIFY(doc);
        save();
        doc->RE1->appendPlainText(QStringLiteral("more=1"));
        save();
        QVERIFY(m_f->prompts().asked().isEmpty());
        QCOMPARE(readBytes(native()), QByteArray("[mine]\r\n\r\nmine=1\r\nmore=1"));
    }

    // Two windows of this program on one file: the later save wins, as it always has.
    void anotherWindowsSaveIsOverwrittenWithoutAsking()
    {
        TEditForm *first = openAndEdit();
        TEditForm *second = m_f->open(m_path);
        QVERIFY(first && second && first != second);
        second->RE1->appendPlainText(QStringLiteral("second=1"));
        second->Save1Click(second);
        first->Save1Click(first);
        QVERIFY(m_f->prompts().asked().isEmpty());
        QCOMPARE(readBytes(native()), QByteArray("[mine]\r\n\r\nmine=1"));
    }

    // Save As chooses the file anew, and a file deleted meanwhile has nothing to lose.
    void aChosenOrVanishedFileIsSavedWithoutAsking_data()
    {
        QTest::addColumn<bool>("savedAs");
        QTest::newRow("chosen again with Save As") << true;
        QTest::newRow("deleted meanwhile") << false;
    }

    void aChosenOrVanishedFileIsSavedWithoutAsking()
    {
        QFETCH(bool, savedAs);
        TEditForm *doc = openAndEdit();
        QVERIFY(doc);
        if (savedAs) {
            changeFromOutside(Change::ReplacedByRename);
            m_f->dialogs().choose(m_path);
            m_f->frame().FileSaveAsItem->trigger();
        } else {
            QVERIFY(QFile::remove(m_path));
            save();
        }
        QVERIFY(m_f->prompts().asked().isEmpty());
        QCOMPARE(readBytes(native()), QByteArray("[mine]\r\n\r\nmine=1"));
        QVERIFY(!doc->IsModified());
    }
};

QTEST_MAIN(ExternalChangeTest)
#include "tst_externalchange.moc"
