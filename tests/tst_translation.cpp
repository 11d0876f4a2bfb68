// The program in the user's language: which language is chosen, and the frame and a Qt dialog
// in German as a German desktop starts them (run under LANG=de_DE.UTF-8, see CMakeLists.txt).
#include "FrameFixture.h"
#include "WindowInput.h"
#include "forms/Unit1.h"
#include "platform/Prompts.h"
#include "platform/SimpleStatusBar.h"
#include "platform/SpeedButton.h"
#include "platform/Translations.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// What main() installs: the languages of the environment the test runs in.
QString installFromEnvironment()
{
    // Returns what installTranslations chose: the language as the environment names it, or an
    // empty string when the program stays English.
    return platform::installTranslations(QLocale().uiLanguages(), QStringLiteral("quenvar"),
                                         platform::programTranslationFolders());
}

// The titles keep their '&', so the expected lists also pin the shortcut letters of each language.
QStringList menuTitles(const QMenuBar *bar)
{
    QStringList titles;
    for (const QAction *menu : bar->actions())
        titles.append(menu->text());
    return titles;
}

QStringList itemTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *item : menu->actions()) {
        // Separators have no text to translate and would only add empty entries.
        if (!item->isSeparator())
            texts.append(item->text());
    }
    return texts;
}

} // namespace

// Translators stay installed from one test to the next, and the last data row leaves the program
// in English. A test that expects German in this process therefore installs it first, before it
// builds a window.
class TranslationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // When this fails, Qt Test runs none of the other tests, so a wrong environment gives one
        // clear message and not a series of wrong texts.
        QVERIFY2(QLocale().uiLanguages().value(0).startsWith(QLatin1String("de")),
                 "the test runs under LANG=de_DE.UTF-8 (as ctest starts it)");
    }

    // The column "chosen" holds the name the user asked for, not that of the catalog found: de-AT
    // is answered with de-AT although the German texts serve it. It is empty when the program
    // keeps its built-in English.
    void theFirstLanguageThatIsEnglishOrHasACatalogIsChosen_data()
    {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("fileMenu");
        QTest::addColumn<QString>("qtCancel");
        const QString german = QStringLiteral("&Datei"), english = QStringLiteral("&File");
        const QString abbrechen = QStringLiteral("Abbrechen"), cancel = QStringLiteral("Cancel");
        QTest::newRow("German") << QStringList{"de-DE", "de"} << "de-DE" << german << abbrechen;
        QTest::newRow("Austrian German finds German") << QStringList{"de-AT"} << "de-AT" << german << abbrechen;
        // Qt has French, but its buttons must follow the program into German, or one dialog would
        // mix two languages.
        QTest::newRow("a language without a catalog is passed over")
            << QStringList{"fr-FR", "de-DE"} << "de-DE" << german << abbrechen;
        // English needs no catalog, so it ends the search and the German after it is not reached.
        QTest::newRow("English first stays English") << QStringList{"en-US", "de-DE"} << "" << english << cancel;
        QTest::newRow("no language asked for") << QStringList{"C"} << "" << english << cancel;
        // Qt's dialogs still speak the user's language where only Qt has it.
        QTest::newRow("only languages without a catalog") << QStringList{"fr-FR"} << "" << english << "Annuler";
        QTest::newRow("a language without any catalog, then one Qt has")
            << QStringList{"eo", "fr-FR"} << "" << english << "Annuler";
        // English ends the search for Qt's texts too: Cancel, not Annuler, unlike the row above.
        QTest::newRow("English before a language only Qt has")
            << QStringList{"en-GB", "fr-FR"} << "" << english << cancel;
        QTest::newRow("none at all") << QStringList{} << "" << english << cancel;
    }

    void theFirstLanguageThatIsEnglishOrHasACatalogIsChosen()
    {
        QFETCH(QStringList, languages);
        QFETCH(QString, chosen);
        QFETCH(QString, fileMenu);
        QFETCH(QString, qtCancel);
        // The rows share one process, so a call must also remove what the row before installed;
        // otherwise the English rows would still show German.
        QCOMPARE(
            platform::installTranslations(languages, QStringLiteral("quenvar"), platform::programTranslationFolders()),
            chosen);
        QCOMPARE(TMainForm::tr("&File"), fileMenu);
        // Qt's dialogs speak the program's language, not a language of their own, or else the
        // first of the user's languages that Qt has.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), qtCancel);
    }

    void theFrameSpeaksGerman()
    {
        QCOMPARE(installFromEnvironment(), QStringLiteral("de-DE"));
        // Built after the installation, so that the texts set during construction are already
        // German.
        FrameFixture fixture;
        TMainForm &frame = fixture.frame();
        QCOMPARE(menuTitles(frame.menuBar()), (QStringList{"&Datei", "&Bearbeiten", "&Fenster", "&Hilfe"}));
        QCOMPARE(itemTexts(frame.File1),
                 (QStringList{"Ö&ffnen", "S&chließen", "&Speichern", "Speichern &unter...", "&Beenden"}));
        QCOMPARE(itemTexts(frame.Window1), (QStringList{"Ü&berlappend", "&Nebeneinander", "&Symbole anordnen",
                                                        "Alle &minimieren", "Alle s&chließen"}));
        QCOMPARE(frame.FileOpenItem->statusTip(), QStringLiteral("Eine vorhandene Datei öffnen"));
        QCOMPARE(frame.OpenBtn->toolTip(), QStringLiteral("Öffnen"));
        QCOMPARE(frame.ScanButton->text(), QStringLiteral("Scannen"));
        // The longer German words still fit the frame's fixed controls.
        QVERIFY(frame.ScanButton->fontMetrics().horizontalAdvance(frame.ScanButton->text()) <
                frame.ScanButton->width() - 8);

        // A document window's menus and status line too.
        TEditForm *document = fixture.open(fixture.file(QStringLiteral("a.ini"), "[a]\r\n"));
        QVERIFY(document);
        // An open document adds the search menu to the frame's bar: five titles now, four before.
        QCOMPARE(menuTitles(frame.menuBar()), (QStringList{"&Datei", "&Bearbeiten", "&Suchen", "&Fenster", "&Hilfe"}));
        document->SetModified(true);
        QCOMPARE(document->ESB1->label()->text(), QStringLiteral("Geändert"));
    }

    void theCommandLinesAnswersSpeakGerman()
    {
        // The program itself, started as a German desktop starts it, without a display.
        QProcess program;
        // Hands this test's LANG on to the program.
        program.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        program.start(QStringLiteral(QUENVAR_PROGRAM), {QStringLiteral("--help")});
        // Up to 30 seconds for a slow machine; the exit code and the output are read once the
        // process has ended.
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 0);
        QVERIFY2(program.readAllStandardOutput().startsWith("Aufruf: quenvar [OPTION]... [DATEI]..."),
                 "the help is in German");
    }

    void aQtDialogsButtonsSpeakGerman()
    {
        QCOMPARE(installFromEnvironment(), QStringLiteral("de-DE"));
        QWidget owner;
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        QString caption, text;
        QStringList buttons;
        // askSaveChanges blocks until it has an answer, so the timer is set beforehand and fires
        // inside the message box's own event loop.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            caption = box->windowTitle();
            text = box->text();
            // Copied out while the box is open; the comparisons follow after it has closed.
            for (const QAbstractButton *button : box->buttons())
                buttons.append(button->text());
            // Escape answers with Cancel and lets the blocked call return.
            input::key(box, Qt::Key_Escape);
        });
        // The question the document windows ask, in a real message box.
        QCOMPARE(askSaveChanges(&owner, QStringLiteral("/vol/a.ini")), platform::Answer::Cancel);
        QCOMPARE(caption, QStringLiteral("Bitte bestätigen"));
        QCOMPARE(text, QStringLiteral("Änderungen an /vol/a.ini speichern?"));
        // The order of the buttons depends on the desktop's style, so they are compared sorted;
        // '&' comes before the letters, which puts Abbrechen last.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"&Ja", "&Nein", "Abbrechen"}));
    }
};

QTEST_MAIN(TranslationTest)
#include "tst_translation.moc"
