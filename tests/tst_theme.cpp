// Readable in any theme: every text that the program draws in a colour of its own stands on
// the background that colour was chosen against, under a light and a dark desktop palette
// alike, and a text without a colour of its own takes the desktop's text colour. The
// contrast ratios are measured from the rendered pixels.
#include "FrameFixture.h"
#include "WindowInput.h"
#include "components/TreeScan.h"
#include "components/longlist.h"
#include "platform/Drives.h"
#include "platform/SimpleStatusBar.h"

#include <QApplication>
#include <QHash>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <cmath>

namespace {

// Relative luminance and contrast ratio as the accessibility guidelines (WCAG 2) define them.
double linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb c)
{
    return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Reading
{
    QRgb back = 0;
    QRgb text = 0;
    double ratio = 1;
};

// The background is the most frequent colour of the picture; the text is the pixel that stands
// out from it most (the inside of a stroke, where antialiasing has not blended the colours).
Reading read(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    }
    Reading r;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            r.back = it.key();
        }
    }
    r.text = r.back;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (contrast(it.key(), r.back) > r.ratio) {
            r.ratio = contrast(it.key(), r.back);
            r.text = it.key();
        }
    }
    return r;
}

// What the widget shows on the screen: its part of its window's picture.
QImage onScreen(QWidget *widget, QRect area = QRect())
{
    if (area.isNull())
        area = widget->rect();
    QWidget *window = widget->window();
    return window->grab(QRect(widget->mapTo(window, area.topLeft()), area.size())).toImage();
}

QString describe(const Reading &r)
{
    return QStringLiteral("text %1 on %2: %3:1")
        .arg(QColor(r.text).name(), QColor(r.back).name())
        .arg(r.ratio, 0, 'f', 2);
}

// A dark desktop as dark themes paint it: light text on dark grey.
QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x35, 0x35, 0x35), base(0x2a, 0x2a, 0x2a), text(0xf0, 0xf0, 0xf0);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Light, window.lighter(150));
    p.setColor(QPalette::Midlight, window.lighter(125));
    p.setColor(QPalette::Mid, window.darker(120));
    p.setColor(QPalette::Dark, window.darker(150));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::PlaceholderText, text.darker(150));
    return p;
}

// The colour is the one the program fixes (antialiasing may leave the strokes a shade off).
bool near(QRgb measured, TColor expected)
{
    const QColor e = platform::toQColor(expected);
    return std::abs(qRed(measured) - e.red()) + std::abs(qGreen(measured) - e.green()) +
               std::abs(qBlue(measured) - e.blue()) <=
           24;
}

} // namespace

class ThemeTest : public QObject
{
    Q_OBJECT

private:
    QPalette m_light;
    std::unique_ptr<FrameFixture> m_f;
    TMainForm &frame() { return m_f->frame(); }

    void pointDriveBoxAtTheFolder()
    {
        frame().DS1->setVolumes({{m_f->dir().path(), QString(), platform::VolumeKind::Fixed}});
        frame().DS1->setCurrentIndex(0);
    }

private Q_SLOTS:
    void initTestCase_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light desktop") << false;
        QTest::newRow("dark desktop") << true;
    }

    void initTestCase()
    {
        platform::initializeApplication();
        m_light = QApplication::style()->standardPalette();
    }

    void init()
    {
        QFETCH_GLOBAL(bool, dark);
        QApplication::setPalette(dark ? darkPalette() : m_light);
        m_f = std::make_unique<FrameFixture>();
    }

    void cleanup()
    {
        m_f.reset();
        QApplication::setPalette(m_light);
    }

    void theEditorsNavyTextStandsOnWhite()
    {
        TEditForm *doc = m_f->open(m_f->file(QStringLiteral("a.ini"), "[Settings]\r\nName=Quenvar\r\nMode=WWWWWW\r\n"));
        QVERIFY(doc);
        doc->RE1->clearFocus(); // no caret
        const Reading r = read(onScreen(doc->RE1->viewport()));
        QVERIFY2(near(r.text, clNavy), qPrintable(describe(r)));
        QCOMPARE(QColor(r.back), QColor(Qt::white));
        QVERIFY2(r.ratio >= 4.5, qPrintable(describe(r)));
    }

    void theFoundFilesStandInBlackOnWhite()
    {
        frame().LLB1->Items().Add(QStringLiteral("/etc/WWW.ini"));
        frame().LLB1->Items().Add(QStringLiteral("/home/user/settings.ini"));
        QTRY_VERIFY(frame().LLB1->ItemRect(1).isValid());
        const QRect rows = frame().LLB1->ItemRect(0).united(frame().LLB1->ItemRect(1));
        const Reading r = read(onScreen(frame().LLB1->viewport(), rows));
        QVERIFY2(near(r.text, clBlack), qPrintable(describe(r)));
        QCOMPARE(QColor(r.back), QColor(Qt::white));
        QVERIFY2(r.ratio >= 4.5, qPrintable(describe(r)));
    }

    void theLongEntrysPopupIsReadable()
    {
        TLongListbox *list = frame().LLB1;
        list->Items().Add(QStringLiteral("/a.ini"));
        list->Items().Add(QStringLiteral("/home/user/.config/some/deeply/nested/application/settings.ini"));
        QTRY_VERIFY(list->ItemRect(1).isValid());
        // The pop-up shows while the list has the focus.
        input::click(list->viewport(), QPoint(20, list->ItemRect(0).center().y()));
        QVERIFY(list->hasFocus());
        input::move(list->viewport(), QPoint(20, list->ItemRect(1).center().y()));
        TLongEdit *popup = list->LongEdit();
        QVERIFY(popup);
        const Reading r = read(onScreen(popup, popup->rect().adjusted(2, 2, -2, -2)));
        QVERIFY2(near(r.text, clBlue), qPrintable(describe(r)));
        QVERIFY2(r.ratio >= 4.5, qPrintable(describe(r)));
    }

    void theStatusLineReadsInRedDuringAScanAndInNavyAfterIt()
    {
        m_f->file(QStringLiteral("found.ini"), "[a]\r\n");
        pointDriveBoxAtTheFolder();
        Reading scanning;
        const auto append = frame().TS1->OnFileFound;
        frame().TS1->OnFileFound = [&](QObject *sender) {
            append(sender);
            scanning = read(onScreen(frame().SB1));
        };
        input::click(frame().ScanButton);
        QVERIFY2(near(scanning.text, clRed), qPrintable(describe(scanning)));
        QVERIFY2(scanning.ratio >= 3.0, qPrintable(describe(scanning)));

        QCOMPARE(frame().SB1->SimpleText(), QStringLiteral("Scan Complete.."));
        const Reading done = read(onScreen(frame().SB1));
        QVERIFY2(near(done.text, clNavy), qPrintable(describe(done)));
        QVERIFY2(done.ratio >= 4.5, qPrintable(describe(done)));
        QCOMPARE(done.back, scanning.back);
    }

    void theDocumentsStatusLineFollowsTheDesktopsText()
    {
        TEditForm *doc = m_f->open(m_f->file(QStringLiteral("b.ini"), "[b]\r\n"));
        QVERIFY(doc);
        input::type(doc->RE1, QStringLiteral("x"));
        QCOMPARE(doc->ESB1->SimpleText(), QStringLiteral("Modified"));
        const Reading r = read(onScreen(doc->ESB1));
        const QColor desktopText = QApplication::palette().color(QPalette::WindowText);
        QVERIFY2(contrast(r.text, desktopText.rgb()) < 1.2, qPrintable(describe(r)));
        QVERIFY2(r.ratio >= 4.5, qPrintable(describe(r)));
    }
};

QTEST_MAIN(ThemeTest)
#include "tst_theme.moc"
