// How the program makes itself known to the desktop: the desktop entry it names, its icon at
// every size the desktop theme has, and the keys that its manual page lists.
#include "FrameFixture.h"
#include "platform/Application.h"
#include "platform/Resources.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QWindow>
#include <QtTest>

#include <algorithm>

namespace {

const QString sourceDir = QStringLiteral(QUENVAR_SOURCE_DIR);

// The sizes of the hicolor theme that the program installs, from its folders' names.
QList<QSize> themeSizes()
{
    QList<QSize> sizes;
    const QRegularExpression sizeFolder(QStringLiteral("^(\\d+)x\\1$"));
    for (const QString &folder : QDir(sourceDir + QStringLiteral("/resources/icons/hicolor")).entryList(QDir::Dirs)) {
        const QRegularExpressionMatch size = sizeFolder.match(folder);
        if (size.hasMatch())
            sizes.append(QSize(size.captured(1).toInt(), size.captured(1).toInt()));
    }
    return sizes;
}

QList<QSize> sorted(QList<QSize> sizes)
{
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    return sizes;
}

// The manual page's KEYS section as the reader sees its words: without requests and escapes.
QString manualKeys()
{
    QFile page(sourceDir + QStringLiteral("/packaging/quenvar.1.in"));
    if (!page.open(QIODevice::ReadOnly))
        return QString();
    const QString source = QString::fromUtf8(page.readAll());
    const qsizetype start = source.indexOf(QStringLiteral("\n.SH KEYS\n"));
    if (start < 0)
        return QString();
    const qsizetype end = source.indexOf(QStringLiteral("\n.SH "), start + 1);
    QString keys = source.mid(start, end < 0 ? -1 : end - start);
    keys.replace(QRegularExpression(QStringLiteral("\\\\f[BIRP]")), QString());
    keys.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    keys.replace(QRegularExpression(QStringLiteral("(^|\\n)\\.[A-Z]+ ?")), QStringLiteral("\n"));
    return keys.remove(QLatin1Char('"'));
}

} // namespace

class IdentityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { platform::initializeApplication(); }

    void theWindowsNameTheDesktopEntryOfTheProgram()
    {
        // On Wayland this is the application id by which a dock finds the program's launcher.
        const QString name = QGuiApplication::desktopFileName();
        QVERIFY(!name.isEmpty());
        QVERIFY2(QFile::exists(sourceDir + QStringLiteral("/packaging/") + name + QStringLiteral(".desktop")),
                 qPrintable(name));
    }

    void theWindowIconHasEverySizeOfTheDesktopTheme()
    {
        const QList<QSize> theme = sorted(themeSizes());
        QVERIFY(theme.size() > 1);
        FrameFixture fixture;
        const QIcon icon = fixture.frame().windowHandle()->icon();
        QCOMPARE(sorted(icon.availableSizes()), theme);
        for (const QSize &size : theme) {
            const QImage picture = icon.pixmap(size).toImage();
            QCOMPARE(picture.size(), size);
            // The theme's own picture at that size, not the 32 by 32 one scaled; at 32 by 32
            // the program's own bitmap.
            const QString file = QStringLiteral(":/icons/hicolor/%1x%1/apps/%2.png")
                                     .arg(size.width())
                                     .arg(QGuiApplication::desktopFileName());
            const QImage expected =
                size == QSize(32, 32) ? platform::loadBitmap(QStringLiteral("QUENVAR")) : QImage(file);
            // (A pixmap holds premultiplied pixels: the pictures are compared as such.)
            QCOMPARE(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                     expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
    }

    void theManualPageListsEveryKeyOfTheMenusAndCommands()
    {
        const QString listed = manualKeys();
        QVERIFY2(!listed.isEmpty(), "the manual page has no KEYS section");
        FrameFixture fixture;
        fixture.open(fixture.file(QStringLiteral("a.ini"), "[a]\r\n"));
        QVERIFY(fixture.frame().ActiveMDIChild());
        QStringList missing;
        for (const QAction *action : fixture.frame().findChildren<QAction *>()) {
            for (const QKeySequence &key : action->shortcuts()) {
                const QString text = key.toString(QKeySequence::NativeText);
                if (!listed.contains(QRegularExpression(
                        QStringLiteral("(^|[\\s,])%1($|[\\s,])").arg(QRegularExpression::escape(text)))))
                    missing.append(text + QStringLiteral(" (") + action->text() + QLatin1Char(')'));
            }
        }
        missing.removeDuplicates();
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(IdentityTest)
#include "tst_identity.moc"
