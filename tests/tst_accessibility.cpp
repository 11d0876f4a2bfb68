// What a screen reader learns of the scan controls, the status lines and the editor: their
// names, what they are for, the chosen volume, the LED's state, the status lines' texts, and
// the events that tell of each change.
#include "FrameFixture.h"
#include "WindowInput.h"
#include "components/QoruAdvLed.h"
#include "components/TreeScan.h"
#include "components/longlist.h"
#include "platform/Drives.h"
#include "platform/FileTextEdit.h"
#include "platform/SimpleStatusBar.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QPushButton>
#include <QtTest>

#include <optional>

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

QAccessible::State stateOf(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->state() : QAccessible::State();
}

#define REQUIRE_A_READERS_BRIDGE()                                                                                     \
    do {                                                                                                               \
        if (!bridgeIsActive())                                                                                         \
            QSKIP("No screen reader's bridge runs here to pass on events; tst_accessibility_atspi has one");           \
    } while (false)

// Whether a screen reader's bridge is there to pass on events, as on a desktop's session bus,
// where it comes up soon after the start; Qt's offscreen platform has none.
bool bridgeIsActive()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return false;
    return QTest::qWaitFor([] { return QAccessible::isActive(); }, 5000);
}

// An event as a screen reader's bridge gets it, with what the object says at that moment.
struct HeardEvent
{
    QObject *object;
    QAccessible::Event type;
    QString name;
    bool checkedChanged;
    bool checked;
};

// Records every accessibility event while it lives, in place of the platform's bridge (which
// Qt gives events only while it is active).
class EventRecorder final
{
public:
    EventRecorder()
    {
        s_events.clear();
        QAccessible::installUpdateHandler(&EventRecorder::record);
    }
    ~EventRecorder() { QAccessible::installUpdateHandler(nullptr); }
    Q_DISABLE_COPY_MOVE(EventRecorder)

    // The names the object had at each of its name changes, in order.
    static QStringList namesAnnounced(QObject *object)
    {
        QStringList names;
        for (const HeardEvent &e : std::as_const(s_events)) {
            if (e.object == object && e.type == QAccessible::NameChanged)
                names.append(e.name);
        }
        return names;
    }
    // The checked states the object told of, in order.
    static QList<bool> checkedStatesAnnounced(QObject *object)
    {
        QList<bool> states;
        for (const HeardEvent &e : std::as_const(s_events)) {
            if (e.object == object && e.type == QAccessible::StateChanged && e.checkedChanged)
                states.append(e.checked);
        }
        return states;
    }

private:
    static void record(QAccessibleEvent *event)
    {
        HeardEvent heard{event->object(), event->type(), QString(), false, false};
        if (QAccessibleInterface *iface = event->accessibleInterface()) {
            heard.name = iface->text(QAccessible::Name);
            heard.checked = iface->state().checked;
        }
        if (event->type() == QAccessible::StateChanged)
            heard.checkedChanged = static_cast<QAccessibleStateChangeEvent *>(event)->changedStates().checked;
        s_events.append(heard);
    }

    static inline QList<HeardEvent> s_events;
};

} // namespace

class AccessibilityTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FrameFixture> m_f;
    TMainForm &frame() { return m_f->frame(); }
    QString volume() const { return m_f->dir().path(); }
    void pointDriveBoxAtTheFolder() { frame().DS1->setVolumes({{volume(), QString(), platform::VolumeKind::Fixed}}); }
    // Lists two volumes, the first chosen; returns the name that the box has once the second
    // is chosen.
    QString listTwoVolumes()
    {
        const QString other = volume() + QStringLiteral("/other");
        frame().DS1->setVolumes({{volume(), QString(), platform::VolumeKind::Fixed},
                                 {other, QStringLiteral("Backup"), platform::VolumeKind::Removable}});
        frame().DS1->setFocus();
        return QStringLiteral("Drive: %1 [Backup]").arg(other);
    }
    // Scans the test's folder, holding one INI file, with the Scan button.
    void scan()
    {
        m_f->file(QStringLiteral("found.ini"), "[a]\r\n");
        pointDriveBoxAtTheFolder();
        input::click(frame().ScanButton);
    }
    static QString scanning() { return QStringLiteral("Status line: Scanning system for INI files.. Please Wait"); }
    static QString complete() { return QStringLiteral("Status line: Scan Complete.."); }

private Q_SLOTS:
    void init() { m_f = std::make_unique<FrameFixture>(); }
    void cleanup() { m_f.reset(); }

    void theScanControlsAndTheStatusLineAreNamedAndDescribed_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("role");
        QTest::newRow("drive box") << "DS1"
                                   << "Drive: %1" << int(QAccessible::ComboBox);
        QTest::newRow("list") << "LLB1"
                              << "Found INI files" << int(QAccessible::List);
        QTest::newRow("LED") << "ScanLed"
                             << "Scan indicator" << int(QAccessible::CheckBox);
        QTest::newRow("status line") << "SB1"
                                     << "Status line: Ready" << int(QAccessible::StatusBar);
    }

    void theScanControlsAndTheStatusLineAreNamedAndDescribed()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(int, role);
        pointDriveBoxAtTheFolder();
        frame().SB1->setSimpleText(QStringLiteral("Ready"));
        QWidget *widget = frame().findChild<QWidget *>(control);
        QVERIFY(widget);
        QCOMPARE(textOf(widget, QAccessible::Name), name.arg(volume()));
        QCOMPARE(int(roleOf(widget)), role);
        QVERIFY(!textOf(widget, QAccessible::Description).isEmpty());
    }

    void theDriveBoxTellsTheChosenVolumeAndOpensItsList()
    {
        platform::TDriveComboBox *box = frame().DS1;
        pointDriveBoxAtTheFolder();
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(box);
        QVERIFY(iface && iface->actionInterface());
        QCOMPARE(iface->text(QAccessible::Value), box->currentText());
        QVERIFY(box->currentText().contains(volume()));
        QCOMPARE(iface->childCount(), 1);
        QCOMPARE(iface->child(0)->object(), box->view());
        QVERIFY(!iface->state().expanded);
        iface->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        QTRY_VERIFY(box->view()->isVisible());
        QVERIFY(iface->state().expanded);
        iface->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        QTRY_VERIFY(!box->view()->isVisible());
    }

    // On Linux a reader hears the box's name, not its value: the name holds the volume.
    void theDriveBoxIsNamedForEachVolumeChosen()
    {
        const QString second = listTwoVolumes();
        input::key(frame().DS1, Qt::Key_Down);
        QCOMPARE(textOf(frame().DS1, QAccessible::Name), second);
    }

    void theLedIsCheckedWhileAScanRuns()
    {
        TQoruAdvLed *led = frame().ScanLed;
        QVERIFY(stateOf(led).checkable);
        QVERIFY(stateOf(led).readOnly);
        QVERIFY(!stateOf(led).checked);
        std::optional<bool> checkedDuringScan;
        frame().TS1->OnDirectoryFound = [&](QObject *) { checkedDuringScan = stateOf(led).checked; };
        scan();
        QCOMPARE(checkedDuringScan, std::optional<bool>(true));
        QVERIFY(!stateOf(led).checked);
    }

    void theStatusLineIsNamedForEachTextOfAScan()
    {
        QString duringScan;
        frame().TS1->OnDirectoryFound = [&](QObject *) { duringScan = textOf(frame().SB1, QAccessible::Name); };
        scan();
        QCOMPARE(duringScan, scanning());
        QCOMPARE(textOf(frame().SB1, QAccessible::Name), complete());
        QCOMPARE(textOf(frame().SB1, QAccessible::Value), QStringLiteral("Scan Complete.."));
    }

    void aDocumentsEditorAndStatusLineAreNamed()
    {
        TEditForm *doc = m_f->open(m_f->file(QStringLiteral("setup.ini"), "[a]\r\nkey=value\r\n"));
        QVERIFY(doc);
        QCOMPARE(textOf(doc->RE1, QAccessible::Name), QStringLiteral("Text of setup.ini"));
        QCOMPARE(int(roleOf(doc->ESB1)), int(QAccessible::StatusBar));
        QCOMPARE(textOf(doc->ESB1, QAccessible::Name), QStringLiteral("Document status:"));
        doc->SetModified(true);
        QCOMPARE(textOf(doc->ESB1, QAccessible::Name), QStringLiteral("Document status: Modified"));
        doc->SetFileName(m_f->dir().filePath(QStringLiteral("other.ini")));
        QCOMPARE(textOf(doc->RE1, QAccessible::Name), QStringLiteral("Text of other.ini"));
    }

    // What a reader hears of each change, where a reader's bridge runs.
    void aReaderHearsEachVolumeChosen()
    {
        REQUIRE_A_READERS_BRIDGE();
        const QString second = listTwoVolumes();
        const EventRecorder events;
        input::key(frame().DS1, Qt::Key_Down);
        QCOMPARE(EventRecorder::namesAnnounced(frame().DS1), QStringList{second});
    }

    void aReaderHearsTheLedGoOnAndOffAndEachTextOfTheStatusLine()
    {
        REQUIRE_A_READERS_BRIDGE();
        const EventRecorder events;
        scan();
        QCOMPARE(EventRecorder::checkedStatesAnnounced(frame().ScanLed), (QList<bool>{true, false}));
        QCOMPARE(EventRecorder::namesAnnounced(frame().SB1), (QStringList{scanning(), complete()}));
    }

    void aReaderHearsTheDocumentStatusAndTheEditorsNewName()
    {
        REQUIRE_A_READERS_BRIDGE();
        TEditForm *doc = m_f->open(m_f->file(QStringLiteral("setup.ini"), "[a]\r\n"));
        const EventRecorder events;
        doc->SetModified(true);
        doc->SetFileName(m_f->dir().filePath(QStringLiteral("other.ini")));
        QCOMPARE(EventRecorder::namesAnnounced(doc->ESB1), QStringList{QStringLiteral("Document status: Modified")});
        QCOMPARE(EventRecorder::namesAnnounced(doc->RE1), QStringList{QStringLiteral("Text of other.ini")});
    }

    void aNewDocumentsEditorIsNamedForTheWindow()
    {
        auto *doc = new TEditForm(frame().ClientWindow());
        QCOMPARE(textOf(doc->RE1, QAccessible::Name), QStringLiteral("Text of INI File"));
    }

    // Each line of the editor's text reaches the reader ended by "\n", however the editor
    // groups its lines into paragraphs.
    void theEditorsTextEndsEachLineWithALineFeed()
    {
        TEditForm *doc = m_f->open(m_f->file(QStringLiteral("lines.ini"), "[a]\r\nkey=value\r\nlast"));
        QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(doc->RE1)->textInterface();
        QVERIFY(text);
        QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("[a]\nkey=value\nlast"));
        QCOMPARE(text->text(4, 14), QStringLiteral("key=value\n"));
    }
};

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
