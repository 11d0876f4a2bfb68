// The scan command and the found-file list, driven through the real frame.
#include "FrameFixture.h"
#include "WindowInput.h"
#include "components/QoruAdvLed.h"
#include "components/TreeScan.h"
#include "components/longlist.h"
#include "platform/Drives.h"
#include "platform/SimpleStatusBar.h"
#include "platform/SpeedButton.h"

#include <QDir>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStorageInfo>
#include <QStyleHints>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

namespace {

// Copies the list in display order, so that one comparison checks count, order and text together.
QStringList entries(TLongListbox *list)
{
    QStringList out;
    for (int i = 0; i < list->Items().Count(); ++i)
        out.append(list->Items()[i]);
    return out;
}

} // namespace

// Tests build a small tree under root(), make it a volume of the drive box and start a scan by
// mouse or in code. A click on the Scan button returns after the scan has ended, so results can be
// checked at once.
class ScanTest : public QObject
{
    Q_OBJECT

private:
    // Made anew by init and destroyed by cleanup, so handlers and list entries set by one test
    // don't reach the next.
    std::unique_ptr<FrameFixture> m_f;
    TMainForm &frame() { return m_f->frame(); }
    QString root() { return m_f->dir().path(); }

    // Creates missing parents as well. A failing QVERIFY here returns only from this helper: the
    // failure is recorded, but the calling test goes on.
    void mkdir(const QString &relative) { QVERIFY(QDir(root()).mkpath(relative)); }
    void pointDriveBoxAt(const QStringList &roots, int selected = 0) { m_f->pointDriveBoxAt(roots, selected); }

private Q_SLOTS:
    void init() { m_f = std::make_unique<FrameFixture>(); }
    void cleanup() { m_f.reset(); }

    void theFrameCarriesTheScanControls()
    {
        QCOMPARE(frame().ScanButton->text(), QStringLiteral("Scan"));
        // The scan test samples pixel (6, 6), which is the centre only at this size.
        QCOMPARE(frame().ScanLed->size(), QSize(13, 13));
        QCOMPARE(frame().ScanLed->LedType(), ltSquare);
        QCOMPARE(frame().ScanLed->ColorOff(), clLime);
        QCOMPARE(frame().ScanLed->ColorOn(), clFuchsia);
        QVERIFY(!frame().ScanLed->LedOn());
        // The widening test starts from this width and expects 100 more after its drag.
        QCOMPARE(frame().LLB1->width(), 164);
        QVERIFY(frame().LLB1->OnlyWhenFocused);
        QCOMPARE(frame().TS1->FileMask(), QStringLiteral("*.ini"));
        QVERIFY(frame().LLB1->x() < frame().ClientWindow()->x());
        // The next check looks up the current volume by index, so the box must not be empty.
        QVERIFY(frame().DS1->count() >= 1);
        // It starts on the volume that holds the current directory, as the system reports it.
        QCOMPARE(frame().DS1->volumes().at(frame().DS1->currentIndex()).root,
                 QStorageInfo(QDir::currentPath()).rootPath());
    }

    void theDriveBoxStartsOnTheInnermostVolumeOfTheCurrentDirectory()
    {
        // "ab" begins with the same letters as "a" but does not lie inside it.
        for (const char *folder : {"a/b/deep", "ab", "c"})
            mkdir(QString::fromLatin1(folder));
        // The current directory belongs to the whole process. Both results are therefore stored
        // and compared only after it has been restored, as a failing QCOMPARE would return early.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(root() + "/a/b/deep"));
        QList<platform::Volume> volumes;
        for (const char *mount : {"/a", "/a/b", "/ab", "/c"})
            volumes.append({root() + mount, QString(), platform::VolumeKind::Fixed});
        // Setting the volumes makes the box choose its entry again from the current directory, so
        // the same list is set a second time after the directory changes.
        frame().DS1->setVolumes(volumes);
        const int innermost = frame().DS1->currentIndex();
        QVERIFY(QDir::setCurrent(root() + "/ab"));
        frame().DS1->setVolumes(volumes);
        const int besideAPrefix = frame().DS1->currentIndex();
        QVERIFY(QDir::setCurrent(before));
        // /a/b/deep lies in both /a (index 0) and /a/b (index 1); the deeper mount wins.
        QCOMPARE(innermost, 1);
        // A plain text prefix would also match /a here. Only whole path components count, so the
        // answer is /ab at index 2.
        QCOMPARE(besideAPrefix, 2);
    }

    void aScanListsEveryIniFileInTheScannersOrder()
    {
        // The files are created out of order, so the expected list can't come from creation order.
        // The mask also has to match "A.INI", while the text file and the hidden folder's file
        // must be left out.
        m_f->file(QStringLiteral("b.ini"), "b");
        m_f->file(QStringLiteral("A.INI"), "a");
        m_f->file(QStringLiteral("readme.txt"), "r");
        mkdir(QStringLiteral("sub/.hidden"));
        m_f->file(QStringLiteral("sub/c.ini"), "c");
        m_f->file(QStringLiteral("sub/.hidden/x.ini"), "x");
        pointDriveBoxAt({root()});

        QStringList seenDuringScan;
        // The frame's own handler is kept and called from the wrapper, since it is what fills the
        // list. The wrapper captures locals by reference, so no scan may run after this test
        // function has returned.
        const auto append = frame().TS1->OnFileFound;
        frame().TS1->OnFileFound = [&](QObject *sender) {
            const int before = frame().LLB1->Items().Count();
            append(sender);
            // Inside the lambda a failed check leaves only the lambda. The text is then not
            // recorded, so the count of three below fails as well.
            QCOMPARE(frame().LLB1->Items().Count(), before + 1); // appended at once
            QVERIFY(frame().ScanLed->LedOn());
            QCOMPARE(QColor(frame().ScanLed->renderImage().pixel(6, 6)), platform::toQColor(clFuchsia));
            QCOMPARE(frame().SB1->fontColor(), clRed);
            seenDuringScan.append(frame().SB1->SimpleText());
        };
        input::click(frame().ScanButton);

        const QString r = root() + QLatin1Char('/');
        // Files of a folder come before its subfolders, and A.INI sorts before b.ini.
        QCOMPARE(entries(frame().LLB1), QStringList({r + "A.INI", r + "b.ini", r + "sub/c.ini"}));
        // The volume was given without a slash at its end; the scanner gets it with one.
        QCOMPARE(frame().TS1->InitialDirectory(), r);
        // One text for each of the three files found.
        QCOMPARE(seenDuringScan, QStringList(3, QStringLiteral("Scanning system for INI files.. Please Wait")));
        QVERIFY(!frame().ScanLed->LedOn());
        QCOMPARE(QColor(frame().ScanLed->renderImage().pixel(6, 6)), platform::toQColor(clLime));
        QCOMPARE(frame().SB1->fontColor(), clNavy);
        QCOMPARE(frame().SB1->SimpleText(), QStringLiteral("Scan Complete.."));
        QVERIFY(m_f->prompts().errors().isEmpty());
    }

    void aSecondScanEmptiesTheListFirst()
    {
        mkdir(QStringLiteral("one"));
        mkdir(QStringLiteral("two"));
        m_f->file(QStringLiteral("one/first.ini"), "1");
        // The second folder is empty, so anything listed after the second scan would be left over
        // from the first.
        pointDriveBoxAt({root() + "/one", root() + "/two"});
        input::click(frame().ScanButton);
        QCOMPARE(frame().LLB1->Items().Count(), 1);
        // An entry is selected so that the -1 below shows the selection going away with the list.
        frame().LLB1->setItemIndex(0);
        frame().DS1->setCurrentIndex(1);
        input::click(frame().ScanButton);
        QCOMPARE(frame().LLB1->Items().Count(), 0);
        QCOMPARE(frame().LLB1->ItemIndex(), -1);
        QCOMPARE(frame().SB1->SimpleText(), QStringLiteral("Scan Complete.."));
        QVERIFY(!frame().ScanLed->LedOn());
    }

    void aDoubleClickOnTheDriveBoxStartsAScanAndChoosingOneDoesNot()
    {
        m_f->file(QStringLiteral("d.ini"), "d");
        // The box starts on a path that doesn't exist, so moving to index 1 is a real change of
        // choice, and the empty list after it shows that choosing alone does not scan.
        pointDriveBoxAt({QStringLiteral("/nonexistent"), root()});
        frame().DS1->setCurrentIndex(1);
        QCOMPARE(frame().LLB1->Items().Count(), 0);
        input::doubleClick(frame().DS1);
        // The scan need not have run when the double click returns, so the result is waited for.
        QTRY_COMPARE(frame().LLB1->Items().Count(), 1);
        // A single click opens the drop-down list, so a double click must not leave it open.
        QTRY_VERIFY(!frame().DS1->view()->isVisible());
        QCOMPARE(frame().DS1->currentIndex(), 1);
        QCOMPARE(frame().SB1->SimpleText(), QStringLiteral("Scan Complete.."));
    }

    void aSingleClickOnTheDriveBoxOpensItsListAndScansNothing()
    {
        m_f->file(QStringLiteral("d.ini"), "d");
        pointDriveBoxAt({root(), QStringLiteral("/nonexistent")});
        input::click(frame().DS1);
        QTRY_VERIFY(frame().DS1->view()->isVisible());
        // Waits until a second click could no longer make this a double click. The list must still
        // be open then and not just flash up.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        QVERIFY(frame().DS1->view()->isVisible());
        // Choosing the other volume in the open list starts no scan either.
        QAbstractItemView *list = frame().DS1->view();
        // Row 1 is clicked in the open list itself, the way a user chooses, rather than set in
        // code.
        input::click(list->viewport(), list->visualRect(list->model()->index(1, 0)).center());
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(frame().DS1->currentIndex(), 1);
        QCOMPARE(frame().LLB1->Items().Count(), 0);
        QVERIFY(!frame().ScanLed->LedOn());
    }

    void openWithNothingSelectedLeavesAnEmptyWindowBehindTheError()
    {
        // Nothing was scanned or selected. The window is created before the failed lookup of the
        // entry and stays open, untitled and empty.
        input::click(frame().OpenBtn);
        QCOMPARE(m_f->prompts().errors(), QStringList(QStringLiteral("List index out of bounds.")));
        TEditForm *window = frame().ActiveMDIChild();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("INI File"));
        QCOMPARE(window->DocumentName(), QString());
        QVERIFY(!window->IsModified());
        QCOMPARE(window->EditorText(), QString());
    }

    void doubleClickingAnEntryTwiceOpensTwoWindowsOnTheFile()
    {
        const QString path = m_f->file(QStringLiteral("twice.ini"), "[twice]\r\n");
        pointDriveBoxAt({root()});
        input::click(frame().ScanButton);
        QCOMPARE(frame().LLB1->Items().Count(), 1);
        // Taken once for both double clicks, as opening a document doesn't move the entry.
        const QPoint entry = frame().LLB1->ItemRect(0).center();
        for (int i = 0; i < 2; ++i)
            input::doubleClick(frame().LLB1->viewport(), entry);
        // A file that is already open is not looked up again: each double click makes a window of
        // its own.
        QCOMPARE(frame().MDIChildCount(), 2);
        QCOMPARE(frame().MDIChildren(0)->DocumentName(), path);
        QCOMPARE(frame().MDIChildren(1)->DocumentName(), path);
        // The editor's text has LF where the file has CR LF.
        QCOMPARE(frame().MDIChildren(0)->EditorText(), QStringLiteral("[twice]\n"));
        QCOMPARE(frame().LLB1->ItemIndex(), 0);
        QVERIFY(m_f->prompts().errors().isEmpty());
    }

    // The pop-up of a long entry lies mostly over the document area, where users click it.
    void clicksOnThePopupBeyondTheListActOnTheEntryBeneath_data()
    {
        QTest::addColumn<bool>("twice");
        QTest::newRow("a click selects the entry") << false;
        QTest::newRow("a double click opens it") << true;
    }
    void clicksOnThePopupBeyondTheListActOnTheEntryBeneath()
    {
        // Both rows share the set-up and differ only in the click: one click selects, two also
        // open a window.
        QFETCH(bool, twice);
        // A long entry with a short one after it, as a scan lists them.
        mkdir(QStringLiteral("a/deeply/nested/folder/with/a/rather/long/name"));
        mkdir(QStringLiteral("b"));
        const QString path =
            m_f->file(QStringLiteral("a/deeply/nested/folder/with/a/rather/long/name/settings.ini"), "[settings]\r\n");
        m_f->file(QStringLiteral("b/x.ini"), "[x]\r\n");
        pointDriveBoxAt({root()});
        input::click(frame().ScanButton);
        TLongListbox *list = frame().LLB1;
        QCOMPARE(entries(list), QStringList({path, root() + "/b/x.ini"}));
        QTRY_VERIFY(list->ItemRect(1).isValid()); // entries show in batches
        // The x of 20 stays inside the narrow list, and the y is the middle of the row.
        const auto rowAt = [list](int i) { return QPoint(20, list->ItemRect(i).center().y()); };
        // This also selects row 1, so the index 0 expected at the end can only come from the click
        // on the pop-up.
        input::click(list->viewport(), rowAt(1)); // the pop-up shows while the list has the focus
        input::move(list->viewport(), rowAt(0));
        // Null while no pop-up is shown.
        TLongEdit *edit = list->LongEdit();
        QVERIFY(edit);
        // A point level with row 0 but 40 pixels to the right of the list, taken through screen
        // coordinates into those of the pop-up.
        const QPoint beyond =
            edit->mapFromGlobal(list->viewport()->mapToGlobal(QPoint(list->viewport()->width() + 40, rowAt(0).y())));
        // Makes sure the pop-up reaches that far; otherwise the click would not test what lies
        // beyond the list.
        QVERIFY(edit->rect().contains(beyond));
        if (twice)
            input::doubleClick(edit, beyond);
        else
            input::click(edit, beyond);
        QCOMPARE(list->ItemIndex(), 0);
        QVERIFY(m_f->prompts().errors().isEmpty());
        QCOMPARE(frame().MDIChildCount(), twice ? 1 : 0);
        if (twice)
            QCOMPARE(frame().ActiveMDIChild()->DocumentName(), path);
    }

    void aClickOnThePopupBelowTheLastEntrySelectsNothing()
    {
        m_f->file(QStringLiteral("a.ini"), "[a]\r\n");
        mkdir(QStringLiteral("deeply/nested/folder/with/a/rather/long/name"));
        m_f->file(QStringLiteral("deeply/nested/folder/with/a/rather/long/name/settings.ini"), "[settings]\r\n");
        pointDriveBoxAt({root()});
        input::click(frame().ScanButton);
        TLongListbox *list = frame().LLB1;
        QCOMPARE(list->Items().Count(), 2);
        QTRY_VERIFY(list->ItemRect(1).isValid()); // entries show in batches
        // Row 0 is selected first, so the -1 at the end shows that the click cleared a selection.
        input::click(list->viewport(), QPoint(20, list->ItemRect(0).center().y()));
        QCOMPARE(list->ItemIndex(), 0);
        input::move(list->viewport(), QPoint(20, list->ItemRect(1).center().y()));
        TLongEdit *edit = list->LongEdit();
        QVERIFY(edit);
        // The pop-up is a little taller than its entry: its lowest line lies below the last one.
        const QPoint below = edit->mapFromGlobal(
            list->viewport()->mapToGlobal(QPoint(list->viewport()->width() + 40, list->ItemRect(1).bottom() + 2)));
        QVERIFY(edit->rect().contains(below));
        input::click(edit, below);
        QCOMPARE(list->ItemIndex(), -1);
        QVERIFY(m_f->prompts().errors().isEmpty());
    }

    void aListedNameThatIsNotUtf8OpensThatFile()
    {
        // E9 alone is not valid UTF-8, so the name is put together from bytes, and the file is
        // written and removed by that native name.
        const QByteArray native = QFile::encodeName(root()) + "/caf\xE9.ini";
        writeBytes(native, "[caf\xE9]\r\n");
        pointDriveBoxAt({root()});
        input::click(frame().ScanButton);
        // The list shows the byte as the four characters \xe9. Opening the entry must still lead
        // back to the file with the raw byte in its name.
        QCOMPARE(entries(frame().LLB1), QStringList(root() + QStringLiteral("/caf\\xe9.ini")));
        frame().LLB1->setItemIndex(0);
        input::click(frame().OpenBtn);
        QVERIFY(m_f->prompts().errors().isEmpty());
        QCOMPARE(frame().ActiveMDIChild()->EditorText(), QStringLiteral("[caf\u00E9]\n"));
        ::unlink(native.constData());
    }

    void aScannerErrorLeavesTheLedLitAndTheScanningText()
    {
        m_f->file(QStringLiteral("a.ini"), "a");
        m_f->file(QStringLiteral("b.ini"), "b");
        pointDriveBoxAt({root()});
        // Room for one entry only, so adding the second file fails in the middle of the scan.
        frame().LLB1->setMaxEntries(1);
        input::click(frame().ScanButton);
        QCOMPARE(m_f->prompts().errors(), QStringList(QStringLiteral("Unable to insert a line.")));
        // The steps that end a scan are not reached after the error: lamp, colour and text stay as
        // they were during it, and the first entry remains. Only scanning() is false again.
        QVERIFY(frame().ScanLed->LedOn());
        QCOMPARE(frame().SB1->fontColor(), clRed);
        QCOMPARE(frame().SB1->SimpleText(), QStringLiteral("Scanning system for INI files.. Please Wait"));
        QCOMPARE(frame().LLB1->Items().Count(), 1);
        QVERIFY(!frame().scanning());
    }

    void aHighlightedMenuItemReplacesTheScanText()
    {
        pointDriveBoxAt({root()});
        input::click(frame().ScanButton);
        QCOMPARE(frame().SB1->SimpleText(), QStringLiteral("Scan Complete.."));
        QMenu *menu = frame().File1;
        // popup() returns at once, unlike exec(), so the test can go on and set the active item
        // while the menu is open.
        menu->popup(frame().mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        menu->setActiveAction(frame().FileOpenItem);
        QTRY_COMPARE(frame().SB1->SimpleText(), QStringLiteral("Open an existing file"));
        menu->hide();
    }

    // The outer scan lists outer/a.ini, then the inner one starts and empties the list. It adds
    // inner/x.ini, and the outer walk goes on with outer/sub/b.ini. That leaves the last two, in
    // that order.
    void aScanStartedDuringAScanRunsFirstThenTheOuterOneGoesOn()
    {
        mkdir(QStringLiteral("outer/sub"));
        mkdir(QStringLiteral("inner"));
        m_f->file(QStringLiteral("outer/a.ini"), "a");
        m_f->file(QStringLiteral("outer/sub/b.ini"), "b");
        m_f->file(QStringLiteral("inner/x.ini"), "x");
        pointDriveBoxAt({root() + "/outer", root() + "/inner"});

        // The handler also runs for files of the inner scan; without this flag each of them would
        // start another one.
        bool posted = false;
        const auto append = frame().TS1->OnFileFound;
        frame().TS1->OnFileFound = [&](QObject *sender) {
            append(sender);
            if (!posted) {
                posted = true;
                // The user picks the other drive and presses Scan while the walk pumps.
                QTimer::singleShot(0, &frame(), [this] {
                    frame().DS1->setCurrentIndex(1);
                    input::click(frame().ScanButton);
                });
            }
        };
        frame().DS1->setCurrentIndex(0);
        input::click(frame().ScanButton);
        QCOMPARE(entries(frame().LLB1), QStringList({root() + "/inner/x.ini", root() + "/outer/sub/b.ini"}));
        QCOMPARE(frame().SB1->SimpleText(), QStringLiteral("Scan Complete.."));
        QVERIFY(!frame().ScanLed->LedOn());
        QCOMPARE(frame().ScanLed->NumSwitch(), 2); // the inner scan found it lit and left it dark
    }

    void theListWidensByDraggingItsEdgeAndStillPopsUpWhatIsTooLong()
    {
        TLongListbox *list = frame().LLB1;
        QCOMPARE(list->width(), 164);
        // One entry too long for the designed width but not for the widened one, one too long for both.
        const QFontMetrics metrics(list->font());
        QString fitsWhenWide = QStringLiteral("/home/user/");
        // Stops just past 200 pixels, too wide for a list of 164 but narrow enough for 264, with
        // the ending added.
        while (metrics.horizontalAdvance(fitsWhenWide) <= 200)
            fitsWhenWide += QLatin1Char('x');
        fitsWhenWide += QStringLiteral(".ini");
        QString tooLong = fitsWhenWide;
        // Goes on from the first name to just past 300 pixels, which is too wide at both widths.
        while (metrics.horizontalAdvance(tooLong) <= 300)
            tooLong += QLatin1Char('y');
        // A short entry is needed to give the list the focus and to move the pointer off the long
        // ones.
        list->Items().Add(QStringLiteral("/a.ini"));
        list->Items().Add(fitsWhenWide);
        list->Items().Add(tooLong);
        QTRY_VERIFY(list->ItemRect(2).isValid());
        const auto rowAt = [list](int i) { return QPoint(20, list->ItemRect(i).center().y()); };
        input::click(list->viewport(), rowAt(0)); // the pop-up shows while the list has the focus
        QVERIFY(list->hasFocus());
        input::move(list->viewport(), rowAt(1));
        QVERIFY(list->LongEdit());

        // The edge between the list and the client area, dragged 100 pixels to the right.
        QWidget *dock = list->parentWidget();
        const QRect client = frame().centralWidget()->geometry();
        QVERIFY(dock->geometry().right() < client.left());
        // The middle of the gap between the two areas, where the main window takes hold of its
        // separator.
        const QPoint edge((dock->geometry().right() + client.left() + 1) / 2, client.center().y());
        input::move(&frame(), edge);
        input::press(&frame(), edge);
        // The pointer moves in steps of 10 with the button down, as in a real drag, before it is
        // released.
        for (int dx = 10; dx <= 100; dx += 10)
            input::move(&frame(), edge + QPoint(dx, 0));
        input::release(&frame(), edge + QPoint(100, 0));
        QCOMPARE(list->width(), 264);
        // The client window must start at or after the first pixel column past the list, so the
        // two don't overlap.
        QVERIFY(frame().ClientWindow()->x() > list->mapTo(&frame(), QPoint(list->width(), 0)).x() - 1);

        // The pointer leaves row 1 and enters it again, so the need for a pop-up is judged at the
        // new width.
        input::move(list->viewport(), rowAt(0));
        input::move(list->viewport(), rowAt(1));
        QVERIFY(!list->LongEdit());
        input::move(list->viewport(), rowAt(2));
        QVERIFY(list->LongEdit());
        QCOMPARE(list->LongEdit()->text(), tooLong);
    }

    void endingTheProgramDuringAScanWaitsForTheScan()
    {
        mkdir(QStringLiteral("a/b/c"));
        pointDriveBoxAt({root()});
        bool visibleAfterClose = false;
        int directories = 0;
        frame().TS1->OnDirectoryFound = [&](QObject *) {
            // Closes the frame at the second directory, in the middle of the walk, and notes
            // whether it is still visible right after.
            if (++directories == 2) {
                frame().close();
                visibleAfterClose = frame().isVisible();
            }
        };
        // Pressed in code, so that the frame can be seen before control is back in the loop.
        frame().ScanButton->click();
        QVERIFY(visibleAfterClose);
        // The root, a, a/b and a/b/c: the walk goes on to its end although the close came at the
        // second one.
        QCOMPARE(directories, 4);
        QCOMPARE(frame().SB1->SimpleText(), QStringLiteral("Scan Complete.."));
        // The frame is still there when the scan returns and goes away only once the event loop
        // runs again.
        QVERIFY(frame().isVisible());
        QTRY_VERIFY(!frame().isVisible());
    }
};

// Slots run in the order they are declared, but each gets a new frame, so none relies on an
// earlier one.
QTEST_MAIN(ScanTest)
#include "tst_scan.moc"
