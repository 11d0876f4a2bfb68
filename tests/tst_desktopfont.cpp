// The frame's and the editor's fonts keep their pixel sizes at the desktop's default text size
// and grow and shrink with the size the user chose for the desktop's text.
#include "FrameFixture.h"
#include "components/longlist.h"
#include "platform/DesktopFont.h"
#include "platform/SimpleStatusBar.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

// Checks which text size platform::DesktopFont takes as a desktop's default, and that fonts scale
// by the chosen size over that default. One data-driven test feeds platform names, themes and
// desktop lists to the two lookup functions. The other sets the application font, builds a frame
// through FrameFixture and reads pixel sizes off its widgets. Both lean on the font recorded at
// the start, which is put back after each row.
class DesktopFontTest : public QObject
{
    Q_OBJECT

private:
    QFont m_desktopFont;

private Q_SLOTS:
    // Runs once before the tests. The expected pixel sizes further down are worked out from a 9 pt
    // default, so another default stops the run here instead of failing row by row.
    void initTestCase()
    {
        // The offscreen platform reads no desktop's settings: its text is Qt's default size.
        m_desktopFont = QApplication::font();
        QCOMPARE(m_desktopFont.pointSizeF(), 9.0);
        QCOMPARE(platform::defaultDesktopPointSize(), 9.0);
    }
    // Runs after each data row too. The row with 0 points sets no font itself and relies on this
    // restore.
    void cleanup() { QApplication::setFont(m_desktopFont); }

    void theDesktopsDefaultSizeIsItsThemesAsShipped_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("chosenTheme");
        QTest::addColumn<QString>("desktops");
        QTest::addColumn<bool>("gtkInstalled");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<qreal>("points");
        QTest::newRow("no desktop") << "xcb" << QString() << QString() << true << QString() << 9.0;
        QTest::newRow("Plasma") << "xcb" << QString() << "kde" << true << "kde" << 10.0;
        QTest::newRow("Plasma on Wayland") << "wayland" << QString() << "kde" << false << "kde" << 10.0;
        // With GTK installed GNOME resolves to gtk3 and 11 pt; the "gnome" row without it resolves
        // to Qt's own theme and 10 pt.
        QTest::newRow("GNOME through GTK's theme") << "xcb" << QString() << "ubuntu:gnome" << true << "gtk3" << 11.0;
        QTest::newRow("GNOME through Qt's own theme") << "xcb" << QString() << "gnome" << false << "gnome" << 10.0;
        QTest::newRow("Xfce through GTK's theme") << "xcb" << QString() << "xfce" << true << "gtk3" << 10.0;
        QTest::newRow("a theme chosen") << "xcb"
                                        << "qt6ct"
                                        << "kde" << true << "qt6ct" << 9.0;
        // The theme still resolves to kde here, but the offscreen platform gives 9 pt where xcb
        // gives 10.
        QTest::newRow("offscreen") << "offscreen" << QString() << "kde" << true << "kde" << 9.0;
    }

    void theDesktopsDefaultSizeIsItsThemesAsShipped()
    {
        QFETCH(QString, platform);
        QFETCH(QString, chosenTheme);
        QFETCH(QString, desktops);
        QFETCH(bool, gtkInstalled);
        QFETCH(QString, theme);
        QFETCH(qreal, points);
        // Skipping empty parts turns an empty string into an empty list, not a list of one empty
        // name; "ubuntu:gnome" gives two entries.
        const QStringList desktopList = desktops.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        QCOMPARE(platform::platformThemeName(chosenTheme, desktopList, gtkInstalled), theme);
        QCOMPARE(platform::defaultPointSizeFor(platform, theme, desktopList), points);
    }

    void theFontsFollowTheDesktopsTextSize_data()
    {
        QTest::addColumn<qreal>("points"); // the desktop's text; 0: as it is by default
        QTest::addColumn<int>("small");    // the frame's 11 px
        QTest::addColumn<int>("large");    // the editor's and the Scan button's 12 px
        QTest::addColumn<int>("row");      // the found list's 14 px entries
        QTest::newRow("the default") << 0.0 << 11 << 12 << 14;
        // Each size is the pixel size times points / 9, rounded: 11 * 14 / 9 = 17.1 gives 17, 12
        // gives 18.7 and so 19, 14 gives 21.8 and so 22.
        QTest::newRow("14 pt") << 14.0 << 17 << 19 << 22;
        QTest::newRow("18 pt") << 18.0 << 22 << 24 << 28;
        QTest::newRow("7 pt") << 7.0 << 9 << 9 << 11;
    }

    void theFontsFollowTheDesktopsTextSize()
    {
        QFETCH(qreal, points);
        QFETCH(int, small);
        QFETCH(int, large);
        QFETCH(int, row);
        // The font is set before the fixture exists, so the frame is built under the chosen size.
        if (points > 0) {
            QFont chosen = m_desktopFont;
            chosen.setPointSizeF(points);
            QApplication::setFont(chosen);
        }
        FrameFixture f;
        TMainForm &frame = f.frame();
        QCOMPARE(frame.font().pixelSize(), small);
        QCOMPARE(frame.SB1->label()->font().pixelSize(), small);
        QCOMPARE(frame.LLB1->font().pixelSize(), small);
        QCOMPARE(frame.ScanButton->font().pixelSize(), large);
        frame.LLB1->Items().Add(QStringLiteral("/a.ini"));
        QCoreApplication::processEvents();
        QCOMPARE(frame.LLB1->ItemRect(0).height(), row);
        TEditForm *doc = f.open(f.file(QStringLiteral("a.ini"), "[a]\r\n"));
        QVERIFY(doc);
        QCOMPARE(doc->RE1->font().pixelSize(), large);
    }
};

QTEST_MAIN(DesktopFontTest)
#include "tst_desktopfont.moc"
