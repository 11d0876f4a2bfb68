// The long lists on a real form: when the pop-up comes and goes, where it stands, how it
// looks, and how its clicks reach the list.
#include "TestSupport.h"
#include "WindowInput.h"
#include "components/longlist.h"
#include "platform/Exception.h"
#include "platform/FormLoading.h"
#include "platform/FormMouseMove.h"

#include <QClipboard>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>
#include <QtTest>

// Drives real list boxes and outlines on a form with synthetic mouse, wheel and key input, and
// checks the pop-up edit that covers an entry too wide to read. A typical test calls makeForm,
// which fills m_form and m_list and parks the mouse, moves the pointer over a row with moveTo and
// centreOf, then reads the outcome from LongEdit and LastIndex. cleanup destroys the form after
// each test, so m_list may be used only after makeForm has run in the same test. The outline tests
// build a form of their own on the stack and share none of this state.
class LongListTest : public QObject
{
    Q_OBJECT

private:
    // Owns the whole widget tree. The list and its pop-up are children of this form, so resetting
    // it destroys them too.
    std::unique_ptr<QWidget> m_form;
    // Borrowed from m_form; it dangles once cleanup has run, until the next makeForm.
    TLongListbox *m_list = nullptr;
    QString m_long;

    // Gives a point in viewport coordinates. Only y depends on the row; x stays at 20, near the
    // left edge. The row must already have been laid out, or ItemRect has no valid rectangle to
    // offer.
    QPoint centreOf(int row) const { return QPoint(20, m_list->ItemRect(row).center().y()); }
    void moveTo(QWidget *w, QPoint p) { input::move(w, p); }

    // With load set to false the form skips loadFormComponents, and moves over the bare form then
    // leave pop-ups standing; aListMadeInCodeInstallsNoFormHook relies on that. A failed check in
    // here returns from makeForm alone, though the test is still marked as failed.
    void makeForm(bool load = true)
    {
        m_form = std::make_unique<QWidget>();
        m_form->resize(500, 400);
        m_list = new TLongListbox(m_form.get());
        // The list covers x 0 to 163 and y 30 to 229 of a 500 by 400 form. That leaves room for a
        // pop-up to stick out on the right and bare form at the bottom for parkMouse. The offset
        // (0, 30) comes back in the expected pop-up position.
        m_list->setGeometry(0, 30, 164, 200);
        QFont font(QStringLiteral("Arial"));
        // A size in pixels keeps the text widths independent of the screen's resolution.
        font.setPixelSize(11);
        m_list->setFont(font);
        // Both colours are set explicitly because a later test expects the pop-up to take them
        // over from the list.
        m_list->BackColor = clActiveBorder;
        m_list->TextColor = clBlue;
        m_long = QStringLiteral("/home/user/.config/some/deeply/nested/application/settings.ini");
        m_list->Items().Add(QStringLiteral("/short.ini"));
        m_list->Items().Add(m_long);
        m_list->Items().Add(QStringLiteral("/a.ini"));
        // Row 2 is the last of the three, so once it has a rectangle centreOf can be used for each
        // of them.
        QTRY_VERIFY(m_list->ItemRect(2).isValid()); // entries show in batches
        if (load)
            platform::loadFormComponents(m_form.get());
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        parkMouse();
    }

    // Another control that can take the focus, on the active form.
    QLineEdit *addFocusableWidget()
    {
        // Stands clear of the list, which ends at x 163 and y 229. The form owns it.
        auto *other = new QLineEdit(m_form.get());
        other->setGeometry(300, 300, 100, 20);
        other->show();
        // A widget reports hasFocus only in the active window, so the tests on focus need this
        // step. The result is null when activation fails, which callers must check.
        m_form->activateWindow();
        return QTest::qWaitForWindowActive(m_form.get()) ? other : nullptr;
    }

    // Moves the mouse somewhere neutral, so that the next move anywhere is a real move.
    void parkMouse()
    {
        // Static, so the count runs on from test to test. Successive calls give x 479, 478 and so
        // on down to 474, then 480 again, so no two calls in a row name the same point.
        static int step = 0;
        input::move(m_form.get(), QPoint(480 - (++step % 7), 380));
    }

private Q_SLOTS:
    void cleanup()
    {
        m_form.reset();
        // Runs the event loop briefly so that deferred deletions and posted events of this form
        // are dealt with before the next test starts.
        QTest::qWait(1);
    }

    void onlyATextWiderThanTheWholeListGetsAPopup_data()
    {
        QTest::addColumn<int>("extra");
        QTest::addColumn<bool>("popup");
        QTest::newRow("exactly as wide") << 0 << false;
        // The extra is added to the list's width, not to the text's: -1 makes the list one pixel
        // narrower than the text, so the text is one pixel too wide.
        QTest::newRow("one pixel wider") << -1 << true;
    }

    void onlyATextWiderThanTheWholeListGetsAPopup()
    {
        QFETCH(int, extra);
        QFETCH(bool, popup);
        makeForm();
        // Measured with the list's own metrics, so the limit stays exact whichever font is used
        // for Arial. The width set is that of the whole widget, not of its viewport.
        m_list->setFixedWidth(m_list->fontMetrics().horizontalAdvance(m_long) + extra);
        moveTo(m_list->viewport(), centreOf(1));
        QCOMPARE(m_list->LongEdit() != nullptr, popup);
        // The row under the pointer is remembered whether or not it got a pop-up.
        QCOMPARE(m_list->LastIndex(), 1);
    }

    void thePopupStandsOverTheEntryInTheListsColours()
    {
        makeForm();
        moveTo(m_list->viewport(), centreOf(1));
        TLongEdit *edit = m_list->LongEdit();
        QVERIFY(edit);
        QCOMPARE(edit->parentWidget(), m_form.get());
        const QRect R = m_list->ItemRect(1);
        // The pop-up is a child of the form, so the row's rectangle is shifted by the list's place
        // in the form, (0, 30), and then one pixel to the right.
        QCOMPARE(edit->pos(), QPoint(0 + R.left() + 1, 30 + R.top()));
        const QFontMetrics metrics(m_list->font());
        QCOMPARE(edit->size(), QSize(metrics.horizontalAdvance(m_long) + 8, metrics.height() + 4));
        QCOMPARE(edit->text(), m_long);
        QVERIFY(edit->isReadOnly());
        QVERIFY(edit->isVisible());
        // Being the form's child is what lets it reach past the list's right edge; a child of the
        // list would be cut off there.
        QVERIFY(edit->geometry().right() > m_list->geometry().right());
        QCOMPARE(edit->focusPolicy(), Qt::NoFocus);
        const QImage shot = edit->grab().toImage();
        // Samples a point close to the right edge, where background is expected rather than a
        // letter.
        QCOMPARE(QColor(shot.pixel(shot.width() - 3, shot.height() / 2)), platform::toQColor(clActiveBorder));
        QCOMPARE(edit->palette().color(QPalette::Text), platform::toQColor(clBlue));
    }

    void thePopupGoesOnAShortEntryAndStaysBelowTheLastOne()
    {
        makeForm();
        moveTo(m_list->viewport(), centreOf(1));
        // A guarded pointer, because this pop-up is replaced further down and would otherwise be
        // left dangling.
        QPointer<TLongEdit> first = m_list->LongEdit();
        QVERIFY(first);
        moveTo(m_list->viewport(), QPoint(20, m_list->viewport()->height() - 5)); // below the entries
        QCOMPARE(m_list->LongEdit(), first.data());
        // The pop-up stays but the remembered row is dropped. Coming back to row 1 therefore
        // counts as a change and builds a new pop-up, which the next checks look for.
        QCOMPARE(m_list->LastIndex(), -1);
        // The pop-up covers its entry, so only a move the list itself receives can reach it.
        m_list->MouseMove(Qt::NoModifier, 0, centreOf(1).y());
        // Checked before the comparison: if the first pop-up is gone, first.data() is null, and a
        // missing pop-up must not be taken for a new one.
        QVERIFY(m_list->LongEdit());
        QVERIFY(m_list->LongEdit() != first.data());
        parkMouse();
        moveTo(m_list->viewport(), centreOf(0));
        QVERIFY(!m_list->LongEdit());
    }

    void movesTurnedAwayByTheFocusTestChangeNothing()
    {
        makeForm();
        QLineEdit *other = addFocusableWidget();
        QVERIFY(other);
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        m_list->OnlyWhenFocused = true;
        moveTo(m_list->viewport(), centreOf(0));
        // A move that is turned away must not record its row. If it did, row 1 would already count
        // as visited when the focus arrives, and the last move would bring no pop-up.
        QCOMPARE(m_list->LastIndex(), -1);
        moveTo(m_list->viewport(), centreOf(1));
        QVERIFY(!m_list->LongEdit());
        QCOMPARE(m_list->LastIndex(), -1);

        m_list->setFocus();
        QTRY_VERIFY(m_list->hasFocus());
        // One pixel to the right makes this a real move while staying on the row that was refused
        // before.
        moveTo(m_list->viewport(), centreOf(1) + QPoint(1, 0));
        QVERIFY(m_list->LongEdit());
    }

    void aDoubleClickOnThePopupActsOnTheEntryBeneath()
    {
        makeForm();
        int doubleClicks = 0;
        m_list->OnDblClick = [&](QObject *sender) {
            // The click lands on the pop-up, yet the handler must see the list as the sender.
            QCOMPARE(sender, m_list);
            ++doubleClicks;
        };
        moveTo(m_list->viewport(), centreOf(1));
        TLongEdit *edit = m_list->LongEdit();
        QVERIFY(edit);
        // Pointing at a row does not select it, so the selection found after the double click
        // comes from the click.
        QCOMPARE(m_list->ItemIndex(), -1);
        input::doubleClick(edit, QPoint(10, edit->height() / 2));
        QCOMPARE(m_list->ItemIndex(), 1);
        QCOMPARE(doubleClicks, 1);
        // A line edit would normally select a word on a double click; here the click belongs to
        // the list, so the edit gets neither focus nor selection.
        QVERIFY(!edit->hasFocus());
        QCOMPARE(edit->selectedText(), QString());
    }

    void theWheelOverThePopupScrollsTheList()
    {
        makeForm();
        // Sixty more rows make 63, far more than 200 pixels can show, so the scroll bar has
        // somewhere to go.
        for (int i = 0; i < 60; ++i)
            m_list->Items().Add(m_long + QString::number(i));
        QTRY_COMPARE(m_list->model()->rowCount(), 63);
        moveTo(m_list->viewport(), centreOf(1));
        TLongEdit *edit = m_list->LongEdit();
        QVERIFY(edit);
        QCOMPARE(m_list->verticalScrollBar()->value(), 0);
        // A delta of -120 is one notch of an ordinary wheel, turned towards the user, and scrolls
        // down.
        input::wheel(edit, QPoint(10, edit->height() / 2), -120);
        QVERIFY(m_list->verticalScrollBar()->value() > 0);
    }

    // Right-clicks the widget and chooses the item of its context menu whose text starts with
    // the caption, from inside the menu's own loop as a user would; returns the enabled items.
    QStringList chooseFromContextMenu(QWidget *widget, QPoint at, const QString &caption)
    {
        QStringList enabled;
        // Queued before the click because the menu may run its own event loop inside the click,
        // and code placed after it would wait until the menu had closed.
        QTimer::singleShot(0, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *a : menu->actions()) {
                // Strips the mnemonic and the shortcut, so that "Select &All", a tab and "Ctrl+A"
                // become "Select All". The caption must equal this stripped text.
                const QString text = a->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
                if (a->isSeparator() || !a->isEnabled())
                    continue;
                enabled.append(text);
                if (text == caption)
                    menu->setActiveAction(a);
            }
            // Return triggers the active item and closes the menu, which ends its loop and lets
            // the click below return.
            input::key(menu, Qt::Key_Return);
        });
        input::click(widget, at, Qt::RightButton);
        if (!QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }))
            qWarning("the context menu stayed open");
        return enabled;
    }

    void aRightClickOnThePopupGivesTheEditsMenu()
    {
        makeForm();
        // With this set the list needs the focus to show a pop-up, so the test also covers what
        // the menu's taking of the focus does to a pop-up already shown.
        m_list->OnlyWhenFocused = true;
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        m_list->setFocus();
        moveTo(m_list->viewport(), centreOf(1));
        QPointer<TLongEdit> edit = m_list->LongEdit();
        QVERIFY(edit);
        const QPoint at(10, edit->height() / 2);
        QVERIFY(chooseFromContextMenu(edit, at, QStringLiteral("Select All")).contains(QStringLiteral("Select All")));
        QVERIFY(edit);
        QCOMPARE(edit->selectedText(), m_long);
        // Emptied first, so that the long text can only have come from the Copy chosen next. Copy
        // is enabled only while something is selected, so the selection must also survive the
        // first menu.
        QGuiApplication::clipboard()->clear();
        QVERIFY(chooseFromContextMenu(edit, at, QStringLiteral("Copy")).contains(QStringLiteral("Copy")));
        QCOMPARE(QGuiApplication::clipboard()->text(), m_long);
        QCOMPARE(m_list->LongEdit(), edit.data()); // the menu's focus change left it standing
    }

    void enterOnASelectedEntryActsAsADoubleClick()
    {
        makeForm();
        int doubleClicks = 0;
        m_list->OnDblClick = [&](QObject *) { ++doubleClicks; };
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        m_list->setFocus();
        QTRY_VERIFY(m_list->hasFocus());
        input::key(m_list, Qt::Key_Return);
        QCOMPARE(doubleClicks, 0); // nothing selected yet
        input::key(m_list, Qt::Key_End);
        QCOMPARE(m_list->ItemIndex(), 2);
        input::key(m_list, Qt::Key_Return);
        // Return and the keypad's Enter are different keys to Qt, and each must count once, which
        // makes two.
        input::key(m_list, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(doubleClicks, 2);
    }

    void aClickBeyondTheListIsForwardedUnclamped()
    {
        makeForm();
        QPoint received(-1, -1);
        // Records where a press arrives at the viewport. Returning false lets the event go on to
        // the list. The filter dies at the end of the test, before cleanup destroys the viewport,
        // and Qt drops a destroyed filter by itself.
        struct Spy : QObject
        {
            QPoint *p;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::MouseButtonPress)
                    *p = static_cast<QMouseEvent *>(e)->position().toPoint();
                return false;
            }
        } spy;
        spy.p = &received;
        m_list->viewport()->installEventFilter(&spy);
        moveTo(m_list->viewport(), centreOf(1));
        TLongEdit *edit = m_list->LongEdit();
        QVERIFY(edit);
        // Four pixels inside the pop-up's right edge, which lies well beyond the list.
        const QPoint click(edit->width() - 4, edit->height() / 2);
        input::click(edit, click);
        // The same screen point expressed in viewport coordinates; its x exceeds the viewport's
        // width and must arrive that way.
        QCOMPARE(received, m_list->viewport()->mapFromGlobal(edit->mapToGlobal(click)));
        QVERIFY(received.x() > m_list->viewport()->width());
    }

    void aMoveOverTheBareFormRemovesEveryPopupAndReachesTheFormsHandler()
    {
        m_form = std::make_unique<QWidget>();
        m_form->resize(500, 400);
        int formMoves = 0;
        // Set before the form is loaded, so whatever the lists hook in must pass the moves on to
        // this handler instead of replacing it.
        platform::FormMouseMove::of(m_form.get())->OnMouseMove = [&](QObject *, Qt::KeyboardModifiers, int, int) {
            ++formMoves;
        };
        QList<TLongListbox *> lists;
        for (int i = 0; i < 2; ++i) {
            auto *list = new TLongListbox(m_form.get());
            list->setGeometry(10, 10 + 150 * i, 100, 100);
            list->Items().Add(QStringLiteral("a text far too long to fit into this narrow list"));
            lists.append(list);
        }
        platform::loadFormComponents(m_form.get());
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        parkMouse();
        for (TLongListbox *list : lists) {
            moveTo(list->viewport(), QPoint(10, list->ItemRect(0).center().y()));
            QVERIFY(list->LongEdit());
        }
        // One move over the bare form has to clear the state of both lists.
        moveTo(m_form.get(), QPoint(450, 300));
        for (TLongListbox *list : lists) {
            QVERIFY(!list->LongEdit());
            QCOMPARE(list->LastIndex(), -1);
        }
        QVERIFY(formMoves >= 1);

        // A list destroyed before its form leaves the chain whole.
        delete lists.takeLast();
        // Only the count from here on matters: each later move goes to a new point and must raise
        // it, first with one list left, then with none.
        const int before = formMoves;
        moveTo(m_form.get(), QPoint(160, 310));
        QVERIFY(formMoves > before);
        delete lists.takeLast();
        QVERIFY(platform::FormMouseMove::of(m_form.get())->OnMouseMove);
        moveTo(m_form.get(), QPoint(170, 320));
        QVERIFY(formMoves > before + 1);
    }

    void aListMadeInCodeInstallsNoFormHook()
    {
        makeForm(false);
        moveTo(m_list->viewport(), centreOf(1));
        QVERIFY(m_list->LongEdit());
        moveTo(m_form.get(), QPoint(400, 350));
        // The form was not loaded, so nothing tells the list that the pointer has left for the
        // bare form.
        QVERIFY(m_list->LongEdit());
    }

    void thePopupGoesWhenTheListLosesTheFocus()
    {
        makeForm();
        QLineEdit *other = addFocusableWidget();
        QVERIFY(other);
        m_list->setFocus();
        moveTo(m_list->viewport(), centreOf(1));
        QVERIFY(m_list->LongEdit());
        other->setFocus();
        // The focus leaves while the pointer is still over the entry, so no mouse move is involved
        // in the removal.
        QTRY_VERIFY(!m_list->LongEdit());
    }

    void theListBoxOperationsFailAsTheListBoxDoes()
    {
        makeForm();
        QCOMPARE(m_list->Items().Count(), 3);
        QCOMPARE(m_list->Items()[2], QStringLiteral("/a.ini"));
        // Nothing is selected, so ItemIndex is -1; the next check uses 3, one past the last entry.
        // Both ends of the range must throw.
        QVERIFY_THROWS_EXCEPTION(Exception, m_list->Items()[m_list->ItemIndex()]);
        QVERIFY_THROWS_EXCEPTION(Exception, m_list->Items()[3]);
        // The limit equals the present count, so the very next Add has no room.
        m_list->setMaxEntries(3);
        try {
            m_list->Items().Add(QStringLiteral("/b.ini"));
            QFAIL("no error");
        } catch (const Exception &e) {
            QCOMPARE(e.message(), QStringLiteral("Unable to insert a line"));
        }
        m_list->setMaxEntries(10);
        // The shown text and the file name's bytes are given separately, since the byte FF cannot
        // occur in UTF-8. The text carries an escape, while path returns the raw bytes.
        m_list->Items().Add(QStringLiteral("/c\\xff.ini"), QByteArray("/c\xFF.ini"));
        QCOMPARE(m_list->Items().path(3).native, QByteArray("/c\xFF.ini"));
        // An entry added by its text alone gives the bytes of that text.
        QCOMPARE(m_list->Items().path(2).native, QByteArray("/a.ini"));
    }

    // What the window holds for the list, from its backing store, beside a fresh rendering.
    QImage shownList() const
    {
        return m_form->windowHandle()
            ->screen()
            ->grabWindow(m_form->winId(), m_list->x(), m_list->y(), m_list->width(), m_list->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // Both renderings are converted to the same format, because images in different formats do not
    // compare as equal.
    QImage freshList() const { return m_list->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    void entriesStreamingInShowWhatAFullRepaintShows_data()
    {
        QTest::addColumn<int>("batches");
        QTest::addColumn<bool>("scrolledToTheEnd");
        QTest::newRow("a list that is not yet full") << 1 << false;
        // Eight batches of four on top of the three first entries make 35 rows, more than the list
        // can show; the single batch above stops at 7.
        QTest::newRow("rows past the last one in sight") << 8 << false;
        QTest::newRow("rows coming in while the end is in sight") << 8 << true;
    }
    void entriesStreamingInShowWhatAFullRepaintShows()
    {
        QFETCH(int, batches);
        QFETCH(bool, scrolledToTheEnd);
        makeForm();
        for (int batch = 0; batch < batches; ++batch) {
            // A batch of a few rows at a time, as a scan finds them, shown and painted.
            for (int i = 0; i < 4; ++i)
                m_list->Items().Add(QStringLiteral("/batch%1/entry%2.ini").arg(batch).arg(i));
            // Items holds new entries at once while the model follows in batches, so the picture
            // means something only when the two counts agree.
            QTRY_COMPARE(m_list->model()->rowCount(), m_list->Items().Count());
            if (scrolledToTheEnd)
                m_list->verticalScrollBar()->setValue(m_list->verticalScrollBar()->maximum());
            // Compared after each batch, since a later repaint could cover up a stale strip.
            // Painting follows the model with a delay, hence the retry.
            QTRY_COMPARE(shownList(), freshList());
        }
    }

    void entriesAddedFastAreHeldAtOnceAndShownSoonAfter()
    {
        makeForm();
        for (int i = 0; i < 500; ++i)
            m_list->Items().Add(QStringLiteral("/entry%1.ini").arg(i));
        // No event loop has run since the first Add, so these entries must be readable before a
        // single one of them is shown.
        QCOMPARE(m_list->Items().Count(), 503);
        QCOMPARE(m_list->Items()[502], QStringLiteral("/entry499.ini"));
        QTRY_COMPARE(m_list->model()->rowCount(), 503);
        m_list->Items().Clear();
        // Clearing reaches the model immediately, without waiting for a batch.
        QCOMPARE(m_list->model()->rowCount(), 0);
        // No batch is left over from before the clear: an entry added after it is shown alone.
        m_list->Items().Add(QStringLiteral("/after.ini"));
        QTRY_VERIFY(m_list->model()->rowCount() > 0);
        QCOMPARE(m_list->model()->rowCount(), 1);
        QCOMPARE(m_list->model()->index(0, 0).data().toString(), QStringLiteral("/after.ini"));
    }

    void theOutlineTextStartsWhereItsStyleSays_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("treeRoot");
        QTest::addColumn<int>("steps"); // for an item of level 2
        // A level 2 item starts one step in. Plus and minus signs, a picture and a drawn tree root
        // each add one more, so osPlusMinusPictureText gives 1 + 1 + 1 = 3.
        QTest::newRow("osText") << int(platform::osText) << false << 1;
        QTest::newRow("osText, tree root") << int(platform::osText) << true << 2;
        QTest::newRow("osPlusMinusText") << int(platform::osPlusMinusText) << false << 2;
        QTest::newRow("osPictureText") << int(platform::osPictureText) << false << 2;
        QTest::newRow("osPlusMinusPictureText") << int(platform::osPlusMinusPictureText) << false << 3;
        QTest::newRow("osTreeText") << int(platform::osTreeText) << false << 1;
        QTest::newRow("osTreePictureText") << int(platform::osTreePictureText) << false << 2;
        QTest::newRow("osTreePictureText, tree root") << int(platform::osTreePictureText) << true << 3;
    }

    void theOutlineTextStartsWhereItsStyleSays()
    {
        QFETCH(int, style);
        QFETCH(bool, treeRoot);
        QFETCH(int, steps);
        QWidget form;
        auto *outline = new TLongOutline(&form);
        outline->Add(1, QStringLiteral("top"));
        outline->Add(2, QStringLiteral("child"));
        outline->Add(1, QStringLiteral("next"));
        outline->setOutlineStyle(platform::TOutlineStyle(style));
        outline->setOptions(treeRoot ? platform::ooDrawTreeRoot : 0);
        const int U = outline->RowHeight();
        // One step of indentation is as wide as a row is high. Items are numbered from 1 while
        // rows count from 0, so item 2 stands in row 1.
        QCOMPARE(outline->NodeTextRect(2).left(), steps * U);
        QCOMPARE(outline->NodeTextRect(2).top(), outline->CellRect(0, 1).top());
        // Items under a collapsed parent are not shown rows.
        outline->setExpanded(1, false);
        // With "child" hidden, item 3 moves up from row 2 to row 1.
        QCOMPARE(outline->NodeTextRect(3).top(), outline->CellRect(0, 1).top());
    }

    void theOutlinesPopupGoesOnFocusLoss()
    {
        QWidget form;
        form.resize(400, 300);
        auto *outline = new TLongOutline(&form);
        outline->setGeometry(0, 0, 120, 200);
        outline->Add(1, QStringLiteral("an outline item whose text is much too long"));
        auto *other = new QLineEdit(&form);
        other->setGeometry(200, 200, 100, 20);
        platform::loadFormComponents(&form);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        outline->setFocus();
        input::move(outline->viewport(), outline->CellRect(0, 0).center());
        QVERIFY(outline->LongEdit());
        // The outline remembers item numbers, which start at 1, so the first row gives 1 and not
        // 0.
        QCOMPARE(outline->LastIndex(), 1);
        other->setFocus();
        QTRY_VERIFY(!outline->LongEdit());
        QCOMPARE(outline->LastIndex(), -1);
    }
};

QTEST_MAIN(LongListTest)
#include "tst_longlist.moc"
