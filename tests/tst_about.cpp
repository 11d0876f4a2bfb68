// The about box, driven through the real modal dialog.
#include "FrameFixture.h"
#include "WindowInput.h"
#include "components/KolvaneAbout.h"
#include "forms/About.h"
#include "platform/Application.h"
#include "platform/Resources.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Opens the about box through its real modal loop and checks its texts, the result of Execute()
// and its layout. Execute() blocks until the dialog closes, so a test first queues its action with
// a zero timer, then opens the dialog, and compares only afterwards. whenShown() is that timer: it
// fires inside the dialog's loop, copies the texts into a Shown and runs the action that closes
// the box. The layout test needs none of this, as it builds the dialog without running it.
struct Shown
{
    QString caption, product, version, copyright, comment;
};

// Once the dialog is up, records what it shows and then does what the test says.
void whenShown(Shown *shown, const std::function<void(TAboutBox *)> &act)
{
    // The action is copied into the timer but the Shown is held by pointer, so it must live until
    // the dialog has closed.
    QTimer::singleShot(0, [shown, act] {
        auto *dialog = qobject_cast<TAboutBox *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        *shown = {dialog->windowTitle(), dialog->ProductName->text(), dialog->Version->text(),
                  dialog->Copyright->text(), dialog->Comment->text()};
        act(dialog);
    });
}

class FailingAboutBox final : public TKolvaneAboutBox
{
public:
    using TKolvaneAboutBox::TKolvaneAboutBox;

protected:
    // Fails once the dialog exists but before it is filled, which is a later point than a factory
    // that throws.
    void Fill(AboutBoxDialog &) override { throw std::runtime_error("cannot fill"); }
};

} // namespace

// Lets a factory travel through a test data column, which stores its values as QVariant.
Q_DECLARE_METATYPE(AboutBoxDialogFactory)

class AboutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { platform::initializeApplication(); }

    void cleanup()
    {
        // Gives deferred deletions a turn of the event loop, so that only a dialog that was really
        // left behind fails the check.
        QTest::qWait(1);
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TAboutBox *>(w));
    }

    void helpAboutShowsTheProgramsAboutBox()
    {
        FrameFixture f;
        Shown shown;
        whenShown(&shown, [](TAboutBox *d) { d->OKButton->click(); });
        f.frame().HelpAboutItem->trigger();
        QCOMPARE(shown.caption, QStringLiteral("About Quenvar"));
        QCOMPARE(shown.product, QStringLiteral("Quenvar"));
        // The leading space belongs to the label's text.
        QCOMPARE(shown.version, QStringLiteral(" Version " QUENVAR_VERSION));
        QVERIFY(shown.copyright.contains(QLatin1String("2026")));
        QVERIFY(!shown.comment.isEmpty());
    }

    void okAndEnterGiveTrueAndTheCloseBoxFalse_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<bool>("result");
        QTest::newRow("OK") << 0 << true;
        QTest::newRow("Enter") << 1 << true;
        QTest::newRow("close box") << 2 << false;
        QTest::newRow("Escape") << 3 << false;
    }

    void okAndEnterGiveTrueAndTheCloseBoxFalse()
    {
        QFETCH(int, how);
        QFETCH(bool, result);
        TKolvaneAboutBox about(nullptr);
        about.setDialogFactory(makeAboutBox);
        about.ProductName = QStringLiteral("Product");
        Shown shown;
        whenShown(&shown, [how](TAboutBox *d) {
            if (how == 0)
                input::click(d->OKButton);
            else if (how == 1)
                input::key(d, Qt::Key_Return);
            else if (how == 2)
                d->close();
            else
                input::key(d, Qt::Key_Escape);
        });
        QCOMPARE(about.Execute(), result);
        QCOMPARE(shown.caption, QStringLiteral("About Product"));
    }

    void anEmptyProductNameTakesTheApplicationsTitleAndKeepsIt()
    {
        TKolvaneAboutBox about(nullptr);
        about.setDialogFactory(makeAboutBox);
        Shown shown;
        whenShown(&shown, [](TAboutBox *d) { d->OKButton->click(); });
        QVERIFY(about.Execute());
        QCOMPARE(shown.product, QStringLiteral("Quenvar"));
        QCOMPARE(shown.caption, QStringLiteral("About Quenvar"));
        // No version was set, so only the fixed part of the label remains, with both its spaces.
        QCOMPARE(shown.version, QStringLiteral(" Version "));
        // Execute() writes the title it fell back on into the property itself, not just into the
        // label.
        QCOMPARE(about.ProductName, QStringLiteral("Quenvar"));
    }

    void anErrorOrNoDialogGivesFalseWithNothingShown_data()
    {
        QTest::addColumn<bool>("fillingFails");
        QTest::addColumn<AboutBoxDialogFactory>("factory");
        // The return type has to be spelled out: a body that only throws would be deduced as void
        // and would not convert to the factory type.
        const AboutBoxDialogFactory failing = [](QWidget *) -> std::unique_ptr<AboutBoxDialog> {
            throw std::runtime_error("cannot make the dialog");
        };
        QTest::newRow("filling the dialog fails") << true << AboutBoxDialogFactory(makeAboutBox);
        QTest::newRow("making the dialog fails") << false << failing;
        QTest::newRow("no dialog factory") << false << AboutBoxDialogFactory();
    }

    void anErrorOrNoDialogGivesFalseWithNothingShown()
    {
        QFETCH(bool, fillingFails);
        QFETCH(AboutBoxDialogFactory, factory);
        std::unique_ptr<TKolvaneAboutBox> about =
            fillingFails ? std::make_unique<FailingAboutBox>(nullptr) : std::make_unique<TKolvaneAboutBox>(nullptr);
        about->setDialogFactory(factory);
        bool shown = false;
        // whenShown() would fail here, since it demands a dialog. This timer accepts that there is
        // none, and closes one that does appear so that Execute() can return.
        QTimer::singleShot(0, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                shown = true;
                modal->close();
            }
        });
        QVERIFY(!about->Execute());
        // When Execute() never entered an event loop the timer is still pending. It must run
        // before shown is checked, and while the locals it refers to exist.
        QTest::qWait(1);
        QVERIFY(!shown);
    }

    void theDialogIsLaidOutAsItsDescriptionSays()
    {
        TAboutBox dialog;
        QCOMPARE(dialog.size(), QSize(361, 185));
        QCOMPARE(dialog.ProgramIcon->geometry(), QRect(17, 3, 327, 57));
        // The 588 by 118 logo, stretched into the image.
        QCOMPARE(platform::loadBitmap(QStringLiteral("KOLVANELOGO")).size(), QSize(588, 118));
        // Compared without the screen's scale: at a ratio of 2 the pixmap holds 654 by 114 pixels
        // and still passes. The proportions are not kept, as the width shrinks about 1.8 times and
        // the height about 2.1 times.
        QCOMPARE(dialog.ProgramIcon->pixmap().deviceIndependentSize(), QSizeF(327, 57));
        QCOMPARE(dialog.OKButton->geometry(), QRect(7, 156, 349, 25));
        QVERIFY(dialog.OKButton->isDefault());
        QVERIFY(dialog.Comment->wordWrap());
        QVERIFY(dialog.Comment->font().italic());
        // Qt gives -1 here for a font sized in points, so the size must be set in pixels.
        QCOMPARE(dialog.ProductName->font().pixelSize(), 19);
    }
};

QTEST_MAIN(AboutTest)
#include "tst_about.moc"
