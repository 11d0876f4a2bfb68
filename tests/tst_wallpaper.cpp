// The MDI wallpaper, rendered for real from the MDI area's viewport and checked pixel by pixel.
#include "TestSupport.h"
#include "components/MDIWallp.h"
#include "forms/Main.h"
#include "platform/Application.h"
#include "platform/Color.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

namespace {

// Aqua must match the background that init() gives the area, because the tests count aqua pixels
// as the part no picture covers. None of the tile's three colours equals it.
const QRgb aqua = qRgb(0, 255, 255), red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), green = qRgb(0, 128, 0);

// A tile that tells its corners apart: red at the top left, green at the bottom right.
QImage tile(int w = 128, int h = 64)
{
    // RGB32 has no colour table, so fill() and setPixel() take the colours as they are. Each whole
    // tile holds exactly one red and one green pixel, which lets a count of red stand for a count
    // of tile origins.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(blue);
    image.setPixel(0, 0, red);
    image.setPixel(w - 1, h - 1, green);
    return image;
}

} // namespace

// Each test gets a fresh main window from init(), sets the viewport to an exact size, attaches a
// wallpaper and reads the grabbed pixels. The wallpaper is usually a local, so it is gone before
// cleanup() destroys the form.
class WallpaperTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QMainWindow> m_form;
    // Owned by m_form once it is the central widget, so the pointer is valid only between init()
    // and cleanup().
    QMdiArea *m_area = nullptr;

    QWidget *client() const { return m_area->viewport(); }
    void sizeClient(int w, int h)
    {
        // Only the form can be resized directly, so it grows or shrinks by what the viewport
        // lacks. The wait covers a resize that reaches the viewport later.
        m_form->resize(m_form->size() + (QSize(w, h) - client()->size()));
        QTRY_COMPARE(client()->size(), QSize(w, h));
    }
    // The conversion gives every pixel full alpha, so it compares equal to a qRgb() value.
    QImage shot() const { return client()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    int countOf(const QImage &image, QRgb colour) const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == colour;
        return n;
    }

private Q_SLOTS:
    void init()
    {
        m_form = std::make_unique<QMainWindow>();
        m_area = new QMdiArea;
        m_area->setBackground(platform::toQColor(clAqua));
        // Without the tiny minimum sizes, the layout could refuse small viewports such as 100 by
        // 50.
        m_area->setMinimumSize(1, 1);
        m_form->setCentralWidget(m_area);
        m_form->setMinimumSize(1, 1);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }
    void cleanup() { m_form.reset(); }

    void tilesStartAtTheTopLeftColumnByColumn_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        // Cut tiles count too: 500 / 128 is 3.9, so 4 columns, and 300 / 64 is 4.7, so 5 rows. The
        // second row fits exactly.
        QTest::newRow("500 by 300") << QSize(500, 300) << 4 << 5;
        QTest::newRow("256 by 128") << QSize(256, 128) << 2 << 2;
    }

    void tilesStartAtTheTopLeftColumnByColumn()
    {
        QFETCH(QSize, area);
        QFETCH(int, columns);
        QFETCH(int, rows);
        sizeClient(area.width(), area.height());
        TMDIWallpaper wallpaper(m_form.get());
        wallpaper.SetBitmap(tile());
        const QImage image = shot();
        QCOMPARE(countOf(image, red), columns * rows);
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r)
                QCOMPARE(image.pixel(c * 128, r * 64), red);
        QCOMPARE(countOf(image, aqua), 0);
        // At 500 by 300 the last pixel is (115, 43) within its tile, hence blue. At 256 by 128 it
        // is (127, 63), the green corner.
        QCOMPARE(image.pixel(area.width() - 1, area.height() - 1),
                 area == QSize(256, 128) ? green : blue); // exactly covered, or cut at the edges
    }

    void theCentredPictureHasItsFourBandsInTheFramesColour()
    {
        sizeClient(500, 300);
        TMDIWallpaper wallpaper(m_form.get());
        wallpaper.SetBitmap(tile());
        wallpaper.SetMode(wpCenter);
        const QImage image = shot();
        // X is (500 - 128) / 2 = 186 and Y is (300 - 64) / 2 = 118, so the last picture pixel is
        // (186 + 127, 118 + 63).
        QCOMPARE(image.pixel(186, 118), red);
        QCOMPARE(image.pixel(313, 181), green);
        // The points come in pairs, two opposite corners for each band: top, left, right, bottom.
        // Those beside the picture touch its edge, so a shift by one pixel shows.
        for (QPoint p : {QPoint(0, 0), QPoint(499, 117), QPoint(185, 118), QPoint(0, 181), QPoint(314, 118),
                         QPoint(499, 181), QPoint(0, 182), QPoint(499, 299)})
            QCOMPARE(image.pixel(p), aqua);
        QCOMPARE(countOf(image, aqua), 500 * 300 - 128 * 64);
    }

    void oddAndNegativeDifferencesRoundTowardZero()
    {
        sizeClient(501, 300); // 501 - 128 = 373: X = 186
        TMDIWallpaper wallpaper(m_form.get());
        wallpaper.SetBitmap(tile());
        wallpaper.SetMode(wpCenter);
        QCOMPARE(shot().pixel(186, 118), red);

        sizeClient(123, 300); // 123 - 128 = -5: X = -2, the picture cut on both sides
        QTest::qWait(1);
        const QImage narrow = shot();
        // At X = -2 the picture's columns 2 to 124 are visible. Red sits in column 0 and green in
        // column 127, so only blue can mark the picture here.
        QCOMPARE(countOf(narrow, red), 0);
        QCOMPARE(narrow.pixel(0, 118), blue);
        QCOMPARE(narrow.pixel(0, 117), aqua);
        QCOMPARE(countOf(narrow, aqua), 123 * (300 - 64));
    }

    void topLeftWithABitmapLargerThanTheAreaShowsItsCorner()
    {
        sizeClient(100, 50);
        TMDIWallpaper wallpaper(m_form.get());
        // The mode is set before the bitmap here, the reverse of the centred tests, so both orders
        // are exercised.
        wallpaper.SetMode(wpTopLeft);
        wallpaper.SetBitmap(tile());
        const QImage image = shot();
        QCOMPARE(image.pixel(0, 0), red);
        QCOMPARE(countOf(image, aqua), 0);

        sizeClient(300, 200);
        QTest::qWait(1);
        const QImage wide = shot();
        QCOMPARE(wide.pixel(127, 63), green);
        QCOMPARE(wide.pixel(128, 0), aqua);
        QCOMPARE(wide.pixel(0, 64), aqua);
        QCOMPARE(countOf(wide, aqua), 300 * 200 - 128 * 64);
    }

    void anEmptyBitmapLeavesTheFramesColour()
    {
        sizeClient(200, 100);
        TMDIWallpaper wallpaper(m_form.get());
        QCOMPARE(countOf(shot(), aqua), 200 * 100);
        wallpaper.SetBitmap(tile());
        // A null image has to remove the tile set just before, not leave it showing.
        wallpaper.SetBitmap(QImage());
        QCOMPARE(countOf(shot(), aqua), 200 * 100);
    }

    void onlyAChangedModeRepaintsButEveryBitmapDoes()
    {
        sizeClient(200, 100);
        TMDIWallpaper wallpaper(m_form.get());
        wallpaper.SetBitmap(tile());
        // Counting starts after the first bitmap is set. wpTile then causes no paint because it is
        // already the mode of a new wallpaper.
        PaintCounter paints(client());
        wallpaper.SetMode(wpTile);
        QCOMPARE(paints.count, 0);
        wallpaper.SetMode(wpCenter);
        // No events are processed between the call and the check, so the repaint must happen
        // inside SetMode().
        QCOMPARE(paints.count, 1);
        wallpaper.SetBitmap(wallpaper.Bitmap());
        QCOMPARE(paints.count, 2);
    }

    void aWallpaperNeedsOneMdiFrameAndFailingTouchesNothing()
    {
        platform::WindowProcChain *chain = platform::WindowProcChain::of(client());
        // Comparing the window procedure before and after shows whether a refused constructor
        // hooked itself into the viewport.
        const platform::WndProc before = chain->GetWindowLong();
        QWidget plain;
        QObject notAForm;
        auto *child = new QWidget(m_form.get());
        QCOMPARE(errorOf([] { TMDIWallpaper w(nullptr); }), QStringLiteral("not (TMDIWallpaper.Owner is TForm)!"));
        QCOMPARE(errorOf([&] { TMDIWallpaper w(&notAForm); }), QStringLiteral("not (TMDIWallpaper.Owner is TForm)!"));
        QCOMPARE(errorOf([&] { TMDIWallpaper w(child); }), QStringLiteral("not (TMDIWallpaper.Owner is TForm)!"));
        // A top-level widget passes the form check but has no MDI area, so the second message is
        // expected.
        QCOMPARE(errorOf([&] { TMDIWallpaper w(&plain); }), QStringLiteral("This is no MDI frame window!"));
        QMdiSubWindow *document = m_area->addSubWindow(new QWidget);
        QCOMPARE(errorOf([&] { TMDIWallpaper w(document); }), QStringLiteral("This is no MDI frame window!"));
        QCOMPARE(chain->GetWindowLong(), before);

        auto *first = new TMDIWallpaper(m_form.get());
        first->SetBitmap(tile());
        const platform::WndProc installed = chain->GetWindowLong();
        QCOMPARE(errorOf([&] { new TMDIWallpaper(m_form.get()); }),
                 QStringLiteral("Only one instance of TMDIWallpaper allowed"));
        // The refused second instance must leave the first one's procedure installed, and the
        // first must still draw.
        QCOMPARE(chain->GetWindowLong(), installed);
        QVERIFY(countOf(shot(), red) > 0);
        delete first;
    }

    void aWallpaperFreedWhileItsFormLivesBringsThePlainColourBack()
    {
        sizeClient(200, 100);
        auto *wallpaper = new TMDIWallpaper(m_form.get());
        wallpaper->SetBitmap(tile());
        // The tile contains no aqua, so a count of zero means the whole viewport is covered.
        QVERIFY(countOf(shot(), aqua) == 0);
        delete wallpaper;
        QCOMPARE(countOf(shot(), aqua), 200 * 100);
    }

    void anotherPartyInFrontIsAnInternalError()
    {
        TMDIWallpaper wallpaper(m_form.get());
        platform::WindowProcChain *chain = platform::WindowProcChain::of(client());
        const platform::WndProc ours = chain->GetWindowLong();
        // The new handler forwards to the wallpaper's procedure but stands before it, so Destroy()
        // no longer finds its own at the head. Captures are by value because the handler may
        // outlive this function's locals.
        chain->SetWindowLong(platform::MakeObjectInstance(
            [chain, ours](platform::TMessage &m) { return chain->CallWindowProc(ours, m); }));
        QCOMPARE(errorOf([&] { wallpaper.Destroy(); }), QStringLiteral("Internal Error in TMDIWallpaper.Destroy"));
        QVERIFY(chain->GetWindowLong() != ours);
    }

    void documentWindowsAreNeverDrawnOver()
    {
        sizeClient(400, 300);
        TMDIWallpaper wallpaper(m_form.get());
        wallpaper.SetBitmap(tile());
        auto *page = new QWidget;
        // A plain child widget does not paint its palette's background unless this is set.
        page->setAutoFillBackground(true);
        QPalette white = page->palette();
        white.setColor(QPalette::Window, Qt::white);
        page->setPalette(white);
        QMdiSubWindow *sub = m_area->addSubWindow(page);
        sub->setGeometry(0, 0, 200, 150);
        sub->show();
        QTest::qWait(1);
        const QImage image = m_area->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The page's geometry is relative to the sub-window, and the grab is of the whole area, so
        // both points are mapped to the area.
        const QPoint inside = sub->mapTo(m_area, page->geometry().center());
        QCOMPARE(image.pixel(inside), qRgb(255, 255, 255));
        // (256, 256) is the origin of the tile in column 2, row 4, outside the 200 by 150
        // document.
        QCOMPARE(image.pixel(m_area->viewport()->mapTo(m_area, QPoint(256, 256))), red);
    }

    void theMainFrameTilesItsWallpaper()
    {
        platform::initializeApplication();
        TMainForm frame;
        QVERIFY(frame.MDIWallpaper1);
        QCOMPARE(frame.MDIWallpaper1->Mode(), wpTile);
        QCOMPARE(frame.MDIWallpaper1->Bitmap().size(), QSize(128, 64));
        // A count of 16 shows that the frame's bitmap keeps its colour table; a 32-bit image such
        // as tile() reports 0.
        QCOMPARE(frame.MDIWallpaper1->Bitmap().colorCount(), 16);
    }
};

QTEST_MAIN(WallpaperTest)
#include "tst_wallpaper.moc"
