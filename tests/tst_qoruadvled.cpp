// The LED: its setters, its switch counting, its drawing and its 64 pictures.
#include "TestSupport.h"
#include "components/QoruAdvLed.h"
#include "platform/FormLoading.h"
#include "platform/Resources.h"

#include <QFile>
#include <QtEndian>
#include <QtTest>

#include <optional>

namespace {

// The pictures use colours as roles: olive is the outside of the lamp, silver the part of its face
// that takes the LED's colour, and grey and white its shading.
const QRgb olive = qRgb(128, 128, 0), silver = qRgb(192, 192, 192), grey = qRgb(128, 128, 128),
           white = qRgb(255, 255, 255);

QImage picture(const QString &name)
{
    // In this format each pixel is opaque, so it can be compared directly with a qRgb value.
    return platform::loadBitmap(name).convertToFormat(QImage::Format_RGB32);
}

// One row per picture: its resource name and its look's suffix.
void addPictureRows()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("look");
    // 16 shapes in 4 looks make the 64 pictures; the empty suffix is the plain look.
    const char *bases[] = {"QORUDMDLED",      "QORULPSLEDHRZ",  "QORULPSLEDVRT",   "QORUMONLEDLEFT",
                           "QORUMONLEDRIGHT", "QORUPRLLEDBCK",  "QORUPRLLEDFWT",   "QORUPNTLED",
                           "QORURNDLED",      "QORURCTLEDHRZ",  "QORURCTLEDVRT",   "QORUSQRLED",
                           "QORUTRILEDDWN",   "QORUTRILEDLEFT", "QORUTRILEDRIGHT", "QORUTRILEDUP"};
    for (const char *base : bases) {
        for (const char *look : {"", "3DUP", "3DDWN", "FLAT"}) {
            const QString name = QString::fromLatin1(base) + QString::fromLatin1(look);
            QTest::newRow(qPrintable(name)) << name << QString::fromLatin1(look);
        }
    }
}

bool isOutside(const QImage &image, int x, int y)
{
    // Positions beyond the picture count as outside, so a shape that fills it to the edge still
    // has a rim. The bounds are tested first because pixel() must not be asked for a position
    // outside the image.
    return !image.rect().contains(x, y) || image.pixel(x, y) == olive;
}

// A pixel of the lamp's outline: one of the lamp's pixels with the outside beside, above or below it.
bool isRim(const QImage &image, int x, int y)
{
    return !isOutside(image, x, y) && (isOutside(image, x - 1, y) || isOutside(image, x + 1, y) ||
                                       isOutside(image, x, y - 1) || isOutside(image, x, y + 1));
}

// Both also covers the cases that can't be given to one side.
enum class Facing { UpperLeft, LowerRight, Both };

// The side of the lamp that a rim pixel faces, told by the outside pixels around it: up or to
// the left of it (dx + dy < 0), down or to the right (dx + dy > 0), or both (a corner).
Facing facing(const QImage &image, int x, int y)
{
    bool upperLeft = false, lowerRight = false, across = false;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            // The rim pixel itself, at dx = dy = 0, is not outside and is passed over here, so it
            // never sets across.
            if (!isOutside(image, x + dx, y + dy))
                continue;
            upperLeft |= dx + dy < 0;
            lowerRight |= dx + dy > 0;
            // The sum is 0 on the other diagonal, up right and down left. With the outside at
            // (-1,-1) and (-1,0) the sums are -2 and -1, which gives UpperLeft; with (-1,1) added,
            // a sum of 0 sets across and the result is Both.
            across |= dx + dy == 0;
        }
    }
    if (upperLeft && !lowerRight && !across)
        return Facing::UpperLeft;
    if (lowerRight && !upperLeft && !across)
        return Facing::LowerRight;
    return Facing::Both;
}

} // namespace

// Some tests handle a live LED on a small shown parent and watch its properties, events and
// paints; others leave the LED aside and check the stored pictures pixel by pixel. The helpers
// above give both the same picture and colour roles.
class QoruAdvLedTest : public QObject
{
    Q_OBJECT

private:
    // The parent owns the LED, so m_led is valid only until cleanup() destroys the parent.
    std::unique_ptr<QWidget> m_parent;
    TQoruAdvLed *m_led = nullptr;

private Q_SLOTS:
    void init()
    {
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(60, 40);
        m_led = new TQoruAdvLed(m_parent.get());
        m_parent->show();
        // The tests that count paints need a window that is really on screen, since a hidden
        // widget is not painted.
        QVERIFY(QTest::qWaitForWindowExposed(m_parent.get()));
    }
    void cleanup() { m_parent.reset(); }

    void aNewLedIsAnUnlitGreenRaisedDisc()
    {
        QCOMPARE(m_led->size(), QSize(13, 13));
        QCOMPARE(m_led->BorderStyle(), brRaised);
        QVERIFY(m_led->Ctl3D());
        QCOMPARE(m_led->LedType(), ltRound);
        QVERIFY(!m_led->LedOn());
        QCOMPARE(m_led->ColorOff(), clGreen);
        QCOMPARE(m_led->ColorOn(), clLime);
        QCOMPARE(m_led->NumSwitch(), 0);
        // The picture's name is the shape's name plus the look's suffix, here the raised one.
        QCOMPARE(m_led->BitmapName(), QStringLiteral("QORURNDLED3DUP"));
        // With this attribute Qt doesn't fill in the background first, so the LED has to paint
        // each of its pixels itself, its surroundings included.
        QVERIFY(m_led->testAttribute(Qt::WA_OpaquePaintEvent));
    }

    void the3DLookAndTheBorderStyleKeepEachOtherConsistent()
    {
        // Turning the 3D look off also resets the raised border; otherwise the two properties
        // would contradict each other.
        m_led->setCtl3D(false);
        QCOMPARE(m_led->BorderStyle(), brDefault);
        QCOMPARE(m_led->BitmapName(), QStringLiteral("QORURNDLEDFLAT"));
        // The other direction: asking for a lowered border turns the 3D look back on.
        m_led->setBorderStyle(brLowered);
        QVERIFY(m_led->Ctl3D());
        QCOMPARE(m_led->BitmapName(), QStringLiteral("QORURNDLED3DDWN"));
        m_led->setCtl3D(false);
        // Going off and on again doesn't bring the lowered border back. The result is the plain
        // picture, neither raised nor flat.
        m_led->setCtl3D(true);
        QCOMPARE(m_led->BorderStyle(), brDefault);
        QCOMPARE(m_led->BitmapName(), QStringLiteral("QORURNDLED"));

        m_led->setBorderStyle(brRaised);
        // The default border by itself leaves the 3D look on; only setCtl3D(false) leads to the
        // flat picture.
        m_led->setBorderStyle(brDefault);
        QVERIFY(m_led->Ctl3D());
        QCOMPARE(m_led->BitmapName(), QStringLiteral("QORURNDLED"));
        // The loaded picture is the one drawn: the plain disc's glint is white.
        const QImage drawn = m_led->renderImage();
        const QImage source = picture(QStringLiteral("QORURNDLED"));
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 13; ++x)
                QCOMPARE(drawn.pixel(x, y) == white, source.pixel(x, y) == white);
    }

    void everyChangeOfStateIsCountedAndReported()
    {
        QList<QPair<bool, int>> events;
        // The handler is given the new state and the running count, so both can be checked against
        // the order of calls.
        m_led->OnLedStateChanged = [&](QObject *sender, bool on, std::int32_t n) {
            QCOMPARE(sender, m_led);
            events.append({on, int(n)});
        };
        // The LED is already off, so nothing is counted or reported.
        m_led->setLedOn(false);
        QVERIFY(events.isEmpty());
        m_led->setLedOn(true);
        m_led->setLedOn(true);
        m_led->setLedOn(false);
        m_led->setLedOn(true);
        // Four more calls, three changes: the second setLedOn(true) repeats the state and is left
        // out of the count.
        QCOMPARE(events, (QList<QPair<bool, int>>{{true, 1}, {false, 2}, {true, 3}}));
        QCOMPARE(m_led->NumSwitch(), 3);
    }

    void changesAreDrawnAtOnce()
    {
        // The event loop never runs between the calls below, so a paint that was merely scheduled
        // would not be counted yet; the setters have to repaint before they return.
        PaintCounter paints(m_led);
        // A colour repaints even when it is the same one, whereas the state and the shape repaint
        // only when they change.
        m_led->setColorOn(m_led->ColorOn());
        QCOMPARE(paints.count, 1);
        m_led->setLedOn(true);
        QCOMPARE(paints.count, 2);
        m_led->setLedOn(true);
        QCOMPARE(paints.count, 2);
        m_led->setLedType(ltSquare);
        QCOMPARE(paints.count, 3);
        m_led->setLedType(ltSquare);
        QCOMPARE(paints.count, 3);
    }

    void theFormsStoredSizeBecomes13By13OnceLoaded()
    {
        // Gives the LED a height other than its own, as a stored form may, and checks that it is
        // kept until loading is finished.
        m_led->setGeometry(438, 5, 13, 20);
        QCOMPARE(m_led->height(), 20);
        platform::loadFormComponents(m_parent.get());
        QCOMPARE(m_led->size(), QSize(13, 13));
    }

    void theFaceTakesTheStatesColourAndTheSurroundingsTheParents()
    {
        QPalette aqua = m_parent->palette();
        aqua.setColor(QPalette::Window, platform::toQColor(clAqua));
        // Counts from before the palette changes: the parent's new colour must make the LED
        // repaint by itself. How many paints that takes is left open.
        PaintCounter paints(m_led);
        m_parent->setPalette(aqua);
        QVERIFY(paints.count >= 1);

        m_led->setColorOn(clRed);
        m_led->setLedOn(true);
        const QImage source = picture(m_led->BitmapName());
        const QImage lit = m_led->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(lit.size(), QSize(13, 13));
        int faces = 0;
        for (int y = 0; y < 13; ++y) {
            for (int x = 0; x < 13; ++x) {
                const QRgb s = source.pixel(x, y);
                // The expected mapping: silver becomes the lit colour, olive the parent's
                // background, and the shading stays as stored.
                const QRgb expected = s == silver ? qRgb(255, 0, 0) : s == olive ? qRgb(0, 255, 255) : s;
                QCOMPARE(lit.pixel(x, y), expected);
                faces += s == silver;
            }
        }
        // Makes sure the comparison above had enough of the face to work on.
        QVERIFY(faces > 20);
        m_led->setLedOn(false);
        // The middle pixel may be either square of the face's checkerboard, so what is expected
        // depends on the picture: the unlit green on silver, or else the stored colour.
        QCOMPARE(m_led->grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(6, 6),
                 source.pixel(6, 6) == silver ? qRgb(0, 128, 0) : source.pixel(6, 6));
    }

    void theSquareLooksTheSameOnAnyBackground()
    {
        m_led->setLedType(ltSquare);
        const QImage before = m_led->renderImage();
        QPalette red = m_parent->palette();
        red.setColor(QPalette::Window, Qt::red);
        m_parent->setPalette(red);
        // The square's picture has no outside pixel, so nothing in it takes the parent's colour.
        QCOMPARE(m_led->renderImage(), before);
    }

    void everyPictureKeepsTheFormatAndTheColourRoles_data() { addPictureRows(); }

    void everyPictureKeepsTheFormatAndTheColourRoles()
    {
        QFETCH(QString, name);
        QFETCH(QString, look);
        QFile file(QStringLiteral(":/bitmaps/%1.bmp").arg(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray dib = file.readAll();
        // A 40-byte header, 16 palette entries of 4 bytes and the pixels: 40 + 64 + 104 = 208. The
        // data starts at the bitmap header, without the 14-byte header of a BMP file.
        QCOMPARE(dib.size(), 208);
        const char *d = dib.constData();
        QCOMPARE(qFromLittleEndian<quint32>(d), 40u);
        QCOMPARE(qFromLittleEndian<qint32>(d + 4), 13);
        QCOMPARE(qFromLittleEndian<qint32>(d + 8), 13); // positive: bottom row first
        QCOMPARE(qFromLittleEndian<quint16>(d + 12), quint16(1));
        QCOMPARE(qFromLittleEndian<quint16>(d + 14), quint16(4));
        QCOMPARE(qFromLittleEndian<quint32>(d + 16), 0u);
        // A row of 13 pixels at 4 bits is 52 bits, padded to a multiple of 4 bytes, which makes 8;
        // 13 rows take 104.
        QCOMPARE(qFromLittleEndian<quint32>(d + 20), 104u);
        const QByteArray palette =
            QByteArray::fromHex("00000000000080000080000000808000800000008000800080800000c0c0c000"
                                "808080000000ff0000ff000000ffff00ff000000ff00ff00ffff0000ffffff00");
        QCOMPARE(dib.mid(40, 64), palette);

        const QImage image = picture(name);
        QSet<QRgb> used;
        int whites = 0;
        for (int y = 0; y < 13; ++y) {
            for (int x = 0; x < 13; ++x) {
                const QRgb p = image.pixel(x, y);
                used.insert(p);
                whites += p == white;
                if (p == silver) {
                    // The face is a checkerboard: no two silver pixels side by side.
                    QVERIFY(x == 12 || image.pixel(x + 1, y) != silver);
                    // Looking only right and down is enough, since each neighbouring pair is met
                    // from its left or upper pixel. In the last column and row there is no
                    // neighbour to ask.
                    QVERIFY(y == 12 || image.pixel(x, y + 1) != silver);
                }
            }
        }
        // Both colours have to occur, so a blank picture doesn't pass the checks that only forbid
        // things.
        QVERIFY(used.contains(silver) && used.contains(grey));
        // What remains after the four roles are taken away must be nothing; any other colour would
        // be drawn unchanged.
        QVERIFY((used - QSet<QRgb>{olive, silver, grey, white}).isEmpty());
        // The square, in all its looks, fills the picture and has no outside; the other shapes
        // must have one.
        QCOMPARE(used.contains(olive), !name.startsWith(QLatin1String("QORUSQRLED")));
        // Flat is the look without any white; the other three have some.
        QCOMPARE(whites == 0, look == QLatin1String("FLAT"));
        if (name == QLatin1String("QORUSQRLED3DUP")) {
            // Two opposite corners tell raised from sunken: the white and the grey swap places.
            QCOMPARE(image.pixel(0, 0), white);  // upper left rim
            QCOMPARE(image.pixel(12, 12), grey); // lower right rim
        }
        if (name == QLatin1String("QORUSQRLED3DDWN")) {
            QCOMPARE(image.pixel(12, 12), white);
            QCOMPARE(image.pixel(0, 0), grey);
        }
    }

    void everyRimPixelIsLitOnlyOnItsLooksSide_data() { addPictureRows(); }

    // Raised lights the rim that faces up and left, sunken the rim that faces down and right,
    // plain and flat light none; inner edges (a moon's bite) count by the way they face.
    void everyRimPixelIsLitOnlyOnItsLooksSide()
    {
        QFETCH(QString, name);
        QFETCH(QString, look);
        // Stays empty for the plain and the flat look, which light no rim pixel at all.
        std::optional<Facing> litSide;
        if (look == QLatin1String("3DUP"))
            litSide = Facing::UpperLeft;
        else if (look == QLatin1String("3DDWN"))
            litSide = Facing::LowerRight;

        const QImage image = picture(name);
        // Collects the positions instead of stopping at the first, so that one run shows the whole
        // fault in a picture.
        QStringList wrong;
        for (int y = 0; y < 13; ++y) {
            for (int x = 0; x < 13; ++x) {
                // White inside the lamp, such as the plain disc's glint, is not on the rim and is
                // not judged here.
                if (!isRim(image, x, y))
                    continue;
                const bool lit = image.pixel(x, y) == white;
                const Facing side = facing(image, x, y);
                // Without a lit side the pixel must not be white. With one, a pixel facing Both
                // may be either, and the rest must be white exactly when they face that side: in a
                // raised picture a LowerRight pixel that is white is wrong, and so is an UpperLeft
                // one that isn't.
                const bool right = !litSide ? !lit : side == Facing::Both || lit == (side == *litSide);
                if (!right)
                    wrong.append(QStringLiteral("(%1,%2)").arg(x).arg(y));
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("wrongly lit rim pixels: ") + wrong.join(u' ')));
    }
};

QTEST_MAIN(QoruAdvLedTest)
#include "tst_qoruadvled.moc"
