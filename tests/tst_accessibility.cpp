// What a screen reader learns of the scan controls and the status line: their names, what
// they are for, the LED's state and the status line's text.
#include "FrameFixture.h"
#include "WindowInput.h"
#include "components/QoruAdvLed.h"
#include "components/TreeScan.h"
#include "components/longlist.h"
#include "platform/Drives.h"
#include "platform/SimpleStatusBar.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QPushButton>
#include <QtTest>

namespace {

QString textOf(QObject *object, QAccessible::Text which)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(which) : QStringLiteral("<no interface>");
}

QAccessible::Role roleOf(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->role() : QAccessible::NoRole;
}

} // namespace

class AccessibilityTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FrameFixture> m_f;
    TMainForm &frame() { return m_f->frame(); }

private Q_SLOTS:
    void init() { m_f = std::make_unique<FrameFixture>(); }
    void cleanup() { m_f.reset(); }

    void theScanControlsAndTheStatusLineAreNamedAndDescribed_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("role");
        QTest::newRow("drive box") << "DS1"
                                   << "Drive" << int(QAccessible::ComboBox);
        QTest::newRow("list") << "LLB1"
                              << "Found INI files" << int(QAccessible::List);
        QTest::newRow("LED") << "ScanLed"
                             << "Scan indicator" << int(QAccessible::Indicator);
        QTest::newRow("status line") << "SB1"
                                     << "Status line" << int(QAccessible::StatusBar);
    }

    void theScanControlsAndTheStatusLineAreNamedAndDescribed()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(int, role);
        QWidget *widget = frame().findChild<QWidget *>(control);
        QVERIFY(widget);
        QCOMPARE(textOf(widget, QAccessible::Name), name);
        QCOMPARE(int(roleOf(widget)), role);
        if (control != QLatin1String("SB1")) // the status line's description is its text
            QVERIFY(!textOf(widget, QAccessible::Description).isEmpty());
    }

    void theDriveBoxTellsTheChosenVolumeAndOpensItsList()
    {
        platform::TDriveComboBox *box = frame().DS1;
        box->setVolumes({{m_f->dir().path(), QString(), platform::VolumeKind::Fixed}});
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(box);
        QVERIFY(iface && iface->actionInterface());
        QCOMPARE(iface->text(QAccessible::Value), box->currentText());
        QVERIFY(box->currentText().contains(m_f->dir().path()));
        QCOMPARE(iface->childCount(), 1);
        QCOMPARE(iface->child(0)->object(), box->view());
        QVERIFY(!iface->state().expanded);
        iface->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        QTRY_VERIFY(box->view()->isVisible());
        QVERIFY(iface->state().expanded);
        iface->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        QTRY_VERIFY(!box->view()->isVisible());
    }

    void theLedTellsWhetherAScanRuns()
    {
        TQoruAdvLed *led = frame().ScanLed;
        QCOMPARE(textOf(led, QAccessible::Description), QStringLiteral("Idle"));
        m_f->file(QStringLiteral("found.ini"), "[a]\r\n");
        frame().DS1->setVolumes({{m_f->dir().path(), QString(), platform::VolumeKind::Fixed}});
        QString duringScan;
        const auto append = frame().TS1->OnFileFound;
        frame().TS1->OnFileFound = [&](QObject *sender) {
            append(sender);
            duringScan = textOf(led, QAccessible::Description);
        };
        input::click(frame().ScanButton);
        QCOMPARE(duringScan, QStringLiteral("Scanning"));
        QCOMPARE(textOf(led, QAccessible::Description), QStringLiteral("Idle"));
    }

    void theStatusLineReadsItsText()
    {
        frame().DS1->setVolumes({{m_f->dir().path(), QString(), platform::VolumeKind::Fixed}});
        QString duringScan;
        frame().TS1->OnDirectoryFound = [&](QObject *) { duringScan = textOf(frame().SB1, QAccessible::Description); };
        input::click(frame().ScanButton);
        QCOMPARE(duringScan, QStringLiteral("Scanning system for INI files.. Please Wait"));
        QCOMPARE(textOf(frame().SB1, QAccessible::Description), QStringLiteral("Scan Complete.."));
    }
};

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
