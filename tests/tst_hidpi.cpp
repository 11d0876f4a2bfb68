// At twice the scale every bitmap is drawn with each of its pixels as a whole 2 by 2 block:
// integer scaling without smoothing, so that nothing is blurred; and the first sizes of the
// windows and the menus fit a screen of 1600 by 1000 pixels, 800 by 500 at that scale.
#include "FrameFixture.h"
#include "MenuFit.h"
#include "components/QoruAdvLed.h"
#include "forms/About.h"
#include "platform/Application.h"
#include "platform/Resources.h"
#include "platform/SpeedButton.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QScreen>
#include <QSet>
#include <QTemporaryFile>
#include <QtTest>

namespace {

// The 2 by 2 blocks of a grab at scale 2 whose four pixels differ (a smoothed picture has many).
int blendedBlocks(const QImage &grab)
{
    // RGB32 has no varying alpha, so the comparisons below go by colour alone.
    const QImage image = grab.convertToFormat(QImage::Format_RGB32);
    int blended = 0;
    // Blocks are counted from the top left pixel, so a grab has to start on an even device pixel.
    // The bounds leave out an odd last row or column: an image 5 pixels wide has blocks at x = 0
    // and x = 2 only.
    for (int y = 0; y + 1 < image.height(); y += 2) {
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb p = image.pixel(x, y);
            // The comparison adds 0 or 1, so a block counts once however many of its pixels differ
            // from the top left one.
            blended += image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p || image.pixel(x + 1, y + 1) != p;
        }
    }
    return blended;
}

} // namespace

class HiDpiTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theScaleIsTwo()
    {
        // The other tests rest on this: with a ratio of 1 the doubled sizes they compare would not
        // match.
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(800, 500));
    }

    void theFirstFrameFitsTheScreen()
    {
        platform::initializeApplication();
        TMainForm frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // In device-independent pixels, so the limit is 800 by 500 and not the screen's 1600 by
        // 1000.
        const QRect available = frame.screen()->availableGeometry();
        QVERIFY2(frame.width() <= available.width() && frame.height() <= available.height(),
                 qPrintable(QStringLiteral("%1 by %2").arg(frame.width()).arg(frame.height())));
    }

    void aNewDocumentWindowFitsTheClientArea()
    {
        FrameFixture fixture;
        fixture.frame().resize(560, 330);
        QWidget *client = fixture.frame().ClientWindow()->viewport();
        QTRY_VERIFY(client->width() < 429); // narrower than a document window's designed size
        TEditForm *doc = fixture.open(fixture.file(QStringLiteral("a.ini"), "[a]\r\n"));
        QVERIFY(doc);
        // The whole geometry has to lie inside, so a window that is small enough but placed across
        // an edge fails too.
        QVERIFY2(client->rect().contains(doc->geometry()), qPrintable(QStringLiteral("%1 by %2 in %3 by %4")
                                                                          .arg(doc->width())
                                                                          .arg(doc->height())
                                                                          .arg(client->width())
                                                                          .arg(client->height())));
    }

    void everySectionMenuFitsTheScreenInOneColumn_data()
    {
        QTest::addColumn<int>("sections");
        QTest::newRow("2,000 sections") << 2000;
        QTest::newRow("100,000 sections") << 100000;
    }

    void everySectionMenuFitsTheScreenInOneColumn()
    {
        QFETCH(int, sections);
        FrameFixture fixture;
        QByteArray text;
        for (int i = 0; i < sections; ++i)
            text += "[S" + QByteArray::number(i) + "]\r\n";
        TEditForm *doc = fixture.open(fixture.file(QStringLiteral("many.ini"), text));
        QVERIFY(doc);
        // Without this, a document that lost sections could pass with a menu that is merely short.
        QCOMPARE(doc->sectionCaptions().size(), sections);
        int levels = 0;
        // An empty result means that no menu on the way down was a misfit.
        QCOMPARE(menufit::misfitsDownTheFirstSubmenus(fixture.frame().menuBar(), doc->Find, &levels), QString());
        // Shows that the walk went down into submenus, so that the result above covers more than
        // one level.
        QVERIFY(levels >= 2);
    }

    void theAboutBoxLogoIsCrisp()
    {
        // Stretched into its place without smoothing: every pixel shown is one of the logo's own.
        const QImage logo = platform::loadBitmap(QStringLiteral("KOLVANELOGO")).convertToFormat(QImage::Format_RGB32);
        QSet<QRgb> colours;
        for (int y = 0; y < logo.height(); ++y) {
            for (int x = 0; x < logo.width(); ++x)
                colours.insert(logo.pixel(x, y));
        }
        TAboutBox dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QImage shown = dialog.ProgramIcon->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), dialog.ProgramIcon->size() * 2);
        // Smoothing would mix neighbouring colours into new ones, which the set lacks. Only the
        // colours are checked, not where they stand.
        int foreign = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x)
                foreign += !colours.contains(shown.pixel(x, y));
        }
        QCOMPARE(foreign, 0);
    }

    void toolbarGlyphsEnabledAndDisabledAreCrisp()
    {
        FrameFixture fixture;
        const auto buttons = fixture.frame().findChildren<platform::SpeedButton *>();
        // With no buttons found the loop would check nothing and still pass.
        QVERIFY(buttons.size() >= 6);
        bool sawDisabled = false;
        for (platform::SpeedButton *button : buttons) {
            sawDisabled = sawDisabled || !button->isEnabled();
            const QImage grab = button->grab().toImage();
            // The button's size is in device-independent pixels and the grab's in device pixels: a
            // button 24 wide gives a grab 48 wide.
            QCOMPARE(grab.size(), button->size() * 2);
            QVERIFY2(blendedBlocks(grab) == 0, qPrintable(button->objectName()));
        }
        // A disabled glyph is drawn only if some button is disabled in a frame without a document,
        // so one has to be among those checked.
        QVERIFY(sawDisabled);
    }

    void theLedIsCrisp()
    {
        FrameFixture fixture;
        auto *led = fixture.frame().findChild<TQoruAdvLed *>();
        QVERIFY(led);
        const QImage grab = led->grab().toImage();
        QCOMPARE(grab.size(), led->size() * 2);
        QCOMPARE(blendedBlocks(grab), 0);
    }

    void theWallpaperTileIsCrisp()
    {
        FrameFixture fixture;
        QWidget *client = fixture.frame().findChild<QMdiArea *>()->viewport();
        // Starting at 0, 0 keeps the grab in step with the 2 by 2 blocks; 256 by 128 becomes 512
        // by 256 device pixels.
        const QImage grab = client->grab(QRect(0, 0, 256, 128)).toImage();
        QCOMPARE(grab.size(), QSize(512, 256));
        QCOMPARE(blendedBlocks(grab), 0);
    }
};

// The test has its own main because Qt reads the scale and the platform while the QApplication is
// constructed, so both variables must be set before it.
int main(int argc, char *argv[])
{
    // The scale applies from the start, as a user's environment would set it, on a screen of
    // 1600 by 1000 pixels.
    qputenv("QT_SCALE_FACTOR", "2");
    // Declared before the application, so it is destroyed, and the file removed, only after the
    // application has gone.
    QTemporaryFile screens;
    if (!screens.open())
        return 1;
    // A dpr of 1 and equal logical DPIs add no scaling of their own, which leaves QT_SCALE_FACTOR
    // as the only source of the 2.
    screens.write(R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 1600, "height": 1000,
                                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    // The platform plugin opens the file by its name, so the text must have left this object's
    // buffer by then.
    screens.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
    QApplication application(argc, argv);
    HiDpiTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hidpi.moc"
