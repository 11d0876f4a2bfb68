// TEditForm: loading, saving, the Modified flag, printing and the close question.
#include "forms/Unit1.h"

#include "platform/Application.h"
#include "platform/DesktopFont.h"
#include "platform/ErrorReport.h"
#include "platform/Exception.h"
#include "platform/FileTextEdit.h"
#include "platform/FindDialog.h"
#include "platform/Handlers.h"
#include "platform/MenuMerge.h"
#include "platform/Printing.h"
#include "platform/Prompts.h"
#include "platform/SimpleStatusBar.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

TEditForm::TEditForm(QMdiArea *clientWindow) : TMDIChild(nullptr)
{
    setObjectName(QStringLiteral("EditForm"));
    setCaption(tr("INI File"));

    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    RE1 = new platform::FileTextEdit(body);
    RE1->setObjectName(QStringLiteral("RE1"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(platform::desktopScaledPixelSize(12));
    RE1->setFont(font);
    // Navy text on the window colour it was chosen against, whatever the desktop's colours.
    QPalette palette = RE1->palette();
    palette.setColor(QPalette::Text, platform::toQColor(clNavy));
    palette.setColor(QPalette::Base, platform::toQColor(clWindow));
    RE1->setPalette(palette);
    RE1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    RE1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    RE1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(RE1);
    nameEditor();

    ESB1 = new platform::SimpleStatusBar(body);
    ESB1->setObjectName(QStringLiteral("ESB1"));
    ESB1->setSpokenName(tr("Document status: %1"));
    layout->addWidget(ESB1);
    setWidget(body);

    createMenus();
    platform::bind(RE1, &QPlainTextEdit::textChanged, this, [this] { RE1Change(RE1); });

    // A new window takes a good part of the client area, as the window system's default
    // placement would give it, and no less than its designed size unless the client area, or
    // the screen, is smaller than that.
    const QSize client = clientWindow->viewport()->size();
    QSize firstSize(qMax(429, client.width() * 2 / 3), qMax(215, client.height() * 2 / 3));
    if (clientWindow->isVisible())
        firstSize = firstSize.boundedTo(client);
    if (const QScreen *screen = clientWindow->screen())
        firstSize = firstSize.boundedTo(screen->availableGeometry().size());
    resize(firstSize);
    showIn(clientWindow);
    RE1->setFocus();
}

void TEditForm::createMenus()
{
    File1 = platform::newMenu(this, tr("&File"), tr("File commands"), 0);
    File1->setObjectName(QStringLiteral("File1"));
    Close1 = platform::addMenuItem(File1, tr("&Close"), tr("Close current file"));
    Save1 = platform::addMenuItem(File1, tr("&Save"), tr("Save current file"));
    SaveAs1 = platform::addMenuItem(File1, tr("Save &As"), tr("Save current file under new name"));
    N1 = File1->addSeparator();
    Print1 = platform::addMenuItem(File1, tr("Print"), tr("Print the current file"));

    Find = platform::newMenu(this, tr("F&ind"), tr("Text Find commands"), 3);
    Find->setObjectName(QStringLiteral("Find"));
    Text1 = platform::addMenuItem(Find, tr("&Text"), tr("Find specific text"));
    N2 = Find->addSeparator();
    platform::onTriggered(Text1, this, &TEditForm::Text1Click);
    // The desktop's Close key (Ctrl+W) closes the document as its File > Close does, asking
    // first; the MDI child's own close key stays the window's, closing it as its close box does.
    QList<QKeySequence> closeKeys = QKeySequence::keyBindings(QKeySequence::Close);
    closeKeys.removeAll(mdiCloseKey());
    Close1->setShortcuts(closeKeys.isEmpty() ? QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_W)} : closeKeys);
    Save1->setShortcut(QKeySequence::Save);
    SaveAs1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)); // as the frame's Save As
    Print1->setShortcut(QKeySequence::Print);
    Text1->setShortcut(QKeySequence::Find);
    // Find Next's key searches again for what the find dialog holds; it belongs to this window
    // alone, so that each document searches its own text.
    auto *findNext = new QAction(this);
    findNext->setShortcut(QKeySequence::FindNext);
    findNext->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(findNext);
    platform::bind(findNext, &QAction::triggered, this, [this] {
        if (FTD->FindText().isEmpty())
            Text1Click(Text1);
        else
            FTDFind(FTD);
    });

    FTD = new platform::TFindDialog(this);
    FTD->OnFind = [this](QObject *sender) { FTDFind(sender); };

    platform::onTriggered(Close1, this, &TEditForm::Close1Click);
    platform::onTriggered(Save1, this, &TEditForm::Save1Click);
    platform::onTriggered(Print1, this, &TEditForm::Print1Click);
    platform::bind(SaveAs1, &QAction::triggered, this, [this] { platform::raise(OnSaveAs, SaveAs1); });
}

QList<QMenu *> TEditForm::menus() const
{
    return {File1, Find};
}

void TEditForm::OpenFile(const QString &path)
{
    OpenFile(platform::FilePath::fromDisplay(path));
}

namespace {

// While it lives, the busy cursor shows. It is made before work that may take a while, and
// repaints the frame first, so that what the user just did (a dialog closed, a window came
// up) shows at once rather than after the wait.
class BusyCursor final
{
public:
    explicit BusyCursor(QWidget *form)
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        form->window()->repaint();
    }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    Q_DISABLE_COPY_MOVE(BusyCursor)
};

} // namespace

void TEditForm::OpenFile(const platform::FilePath &path)
{
    FFileName = path;
    m_stamp = {};
    const BusyCursor busy(this);
    m_pathHoldsUnreadFile = true; // until its text is in the editor
    platform::TextFileContents contents;
    try {
        contents = platform::loadTextFile(FFileName.native);
    } catch (const platform::FileLoadError &e) {
        m_pathHoldsUnreadFile = e.fileExists();
        throw;
    }
    m_format = std::move(contents.format);
    m_stamp = contents.stamp;
    // The editor's width is settled before a text comes in, so that no line is laid out
    // twice: the window's layout is done first (the scroll bar is the file text's part).
    widget()->layout()->activate();
    RE1->setFileText(std::move(contents.text));
    m_pathHoldsUnreadFile = false;
    setCaption(FFileName.display);
    SetModified(false);
    FindSectionsClick(this);
}

void TEditForm::SaveFile()
{
    if (m_pathHoldsUnreadFile)
        throw Exception(tr("Cannot create file %1: it could not be opened, so saving would write over "
                           "it. Use Save As to choose it again")
                            .arg(FFileName.display));
    if (changedByAnotherProgram()) {
        platform::Prompt prompt;
        prompt.caption = tr("Please Confirm");
        prompt.text = tr("%1 has been changed by another program. Save anyway?").arg(FFileName.display);
        prompt.buttons = platform::Buttons::YesNo;
        prompt.defaultAnswer = platform::Answer::No; // Enter keeps the other program's text
        prompt.icon = platform::Icon::Warning;
        if (platform::ask(this, prompt) != platform::Answer::Yes)
            throw EAbort();
    }
    std::optional<BusyCursor> busy(std::in_place, this);
    // The text goes to the file a piece at a time, encoded as it is written: a big document is
    // never copied whole. Whether every character has its place is found before anything is
    // written.
    const platform::TextPieces text = [this](const std::function<bool(QStringView)> &take) {
        RE1->fileTextInPieces(take);
    };
    constexpr auto helper = platform::EncodedText::EncodeOn::HelperThread;
    std::optional<platform::EncodedText> bytes(std::in_place, m_format, text, helper);
    if (!bytes->complete()) {
        busy.reset(); // a question is asked with the ordinary cursor
        // UTF-8 holds every character; only unpaired surrogates (pasted from a UTF-16 file)
        // need UTF-16. A file that began with a UTF-8 mark keeps it.
        bytes.emplace(platform::TextFormat{platform::TextEncoding::Utf8, m_format.byteOrderMark, {}}, text, helper);
        if (!bytes->complete())
            bytes.emplace(platform::TextFormat{platform::TextEncoding::Utf16LE, true, {}}, text, helper);
        platform::Prompt prompt;
        prompt.caption = tr("Please Confirm");
        prompt.text = tr("%1 holds characters that %2 cannot store.\n"
                         "Save it as %3 instead?")
                          .arg(FFileName.display, m_format.name(),
                               bytes->format().encoding == platform::TextEncoding::Utf8 ? QStringLiteral("UTF-8")
                                                                                        : QStringLiteral("UTF-16"));
        prompt.buttons = platform::Buttons::YesNo;
        prompt.defaultAnswer = platform::Answer::Yes;
        prompt.icon = platform::Icon::Warning;
        if (platform::ask(this, prompt) != platform::Answer::Yes)
            throw EAbort();
        busy.emplace(this);
        bytes.emplace(platform::TextFormat(bytes->format()), text, helper); // the text as it is now
    }
    m_stamp = platform::saveFileBytes(FFileName.native, *bytes);
    m_format = bytes->format();
    SetModified(false);
}

bool TEditForm::changedByAnotherProgram() const
{
    // Another window of this program may have saved the file meanwhile: only a version that
    // this program did not write counts. A file gone since is simply written anew.
    if (!m_stamp.valid())
        return false;
    const platform::FileStamp now = platform::currentStamp(FFileName.native);
    return now.valid() && now != m_stamp && !platform::writtenByThisProcess(now);
}

void TEditForm::SetModified(bool value)
{
    FModified = value;
    ESB1->setSimpleText(value ? tr("Modified") : QStringLiteral(" "));
}

void TEditForm::SetFileName(const QString &path)
{
    SetFileName(platform::FilePath::fromDisplay(path));
}

void TEditForm::SetFileName(const platform::FilePath &path)
{
    FFileName = path;
    m_pathHoldsUnreadFile = false;
    m_stamp = {};
    setCaption(FFileName.display);
}

void TEditForm::setCaption(const QString &caption)
{
    m_caption = caption;
    const QString name = caption.mid(caption.lastIndexOf(QLatin1Char('/')) + 1);
    setWindowIconText(name.isEmpty() ? caption : name);
    showCaption();
    nameEditor();
}

void TEditForm::nameEditor()
{
    // A screen reader names the editor by the document's file name, as the minimised title
    // does, so that each document's text is told apart from the others'.
    if (RE1)
        RE1->setAccessibleName(tr("Text of %1").arg(windowIconText()));
}

void TEditForm::showCaption()
{
    setWindowTitle(isMinimized() ? windowIconText() : m_caption);
    setToolTip(isMinimized() ? m_caption : QString());
}

void TEditForm::changeEvent(QEvent *event)
{
    TMDIChild::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        showCaption();
}

QString TEditForm::EditorText() const
{
    return RE1->shownText();
}

void TEditForm::RE1Change(QObject *)
{
    SetModified(true);
}

void TEditForm::Close1Click(QObject *)
{
    const platform::Answer answer = askSaveChanges(this, DocumentName());
    if (answer == platform::Answer::Cancel)
        return;
    if (answer == platform::Answer::Yes)
        Save1Click(this);
    close();
}

void TEditForm::Save1Click(QObject *)
{
    SaveFile();
}

void TEditForm::Print1Click(QObject *)
{
    platform::printPlainText(RE1, FFileName.display);
}

int TEditForm::FindText(const QString &s, int start, int length) const
{
    return RE1->find(s, start, length);
}

int TEditForm::textLength() const
{
    return RE1->textLength();
}

namespace {

// Every "[" with a "]" after it opens a header; the caption runs to the first "]" after it.
QStringList captionsOfSections(const QString &text)
{
    QStringList captions;
    qsizetype p = 0;
    for (;;) {
        const qsizetype open = text.indexOf(QLatin1Char('['), p);
        if (open < 0)
            break;
        p = open + 1;
        const qsizetype close = text.indexOf(QLatin1Char(']'), p);
        if (close < 0)
            break;
        captions.append(text.mid(p, close - p));
        p = close + 1;
    }
    return captions;
}

// A menu of many thousand items takes seconds to build, because each addAction searches the
// menu's actions, and pops up filling the screen in columns, over the status line that shows
// the items' hints, or, at a larger scale, reaching off the screen. So a menu holds no more
// section items (or submenus) than fit the screen's free height in one column, at the scale
// the screen has now; beyond that the items go into submenus of that many each (and those
// into submenus of submenus, as many levels as it takes): building stays linear and any menu
// pops up at once, within the screen.
qsizetype sectionsPerMenu(const QMenu *menu, const QScreen *screen)
{
    QMenu probe;
    probe.setFont(menu->font());
    probe.addAction(QStringLiteral("[Section]"));
    const int one = probe.sizeHint().height();
    probe.addAction(QStringLiteral("[Section]"));
    const int item = std::max(1, probe.sizeHint().height() - one);
    const int frame = std::max(0, one - item);
    const int height = screen ? screen->availableGeometry().height() : 480;
    // The Find menu's own Text item and separator stand above its sections.
    constexpr int findMenuRows = 2;
    return std::max<qsizetype>(2, (height - frame) / item - findMenuRows);
}

// One end of a submenu's title: the section's caption in its brackets, on one line, cut
// short when long, and with "&" shown as itself.
QString titleEnd(const QString &caption)
{
    constexpr qsizetype longest = 40;
    QString shown = caption;
    shown.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
    if (shown.size() > longest) {
        const qsizetype cut = shown.at(longest - 2).isHighSurrogate() ? longest - 2 : longest - 1;
        shown = shown.left(cut) + QChar(0x2026);
    }
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    return QLatin1Char('[') + shown + QLatin1Char(']');
}

QString groupTitle(const QString &first, const QString &last, bool single)
{
    return single ? titleEnd(first) : titleEnd(first) + QStringLiteral(" \u2013 ") + titleEnd(last);
}

} // namespace

void TEditForm::FindSectionsClick(QObject *)
{
    // The text is read once, so that a file with very many headers still opens at once.
    m_sectionCaptions = captionsOfSections(EditorText());
    m_sectionsPerMenu = sectionsPerMenu(Find, screen());
    addSectionEntries(Find, 0, m_sectionCaptions.size());
    QTextCursor start = RE1->textCursor();
    start.setPosition(0);
    RE1->setTextCursor(start);
}

qsizetype TEditForm::sectionSpan(qsizetype count) const
{
    if (count <= m_sectionsPerMenu)
        return 1;
    qsizetype span = m_sectionsPerMenu;
    while ((count + span - 1) / span > m_sectionsPerMenu)
        span *= m_sectionsPerMenu;
    return span;
}

void TEditForm::addSectionEntries(QMenu *menu, qsizetype begin, qsizetype end)
{
    const qsizetype span = sectionSpan(end - begin);
    if (span == 1) {
        QList<QAction *> items;
        items.reserve(end - begin);
        for (qsizetype i = begin; i < end; ++i)
            items.append(newSectionItem(menu, m_sectionCaptions.at(i)));
        menu->addActions(items);
        // One connection for the menu rather than one per item: a menu tells of every item
        // chosen in it, its submenus' too, so only the items it holds itself are taken.
        platform::bind(menu, &QMenu::triggered, this, [this, menu](QAction *item) {
            if (item->parent() == menu && item->data().isValid())
                SectionItemClick(item);
        });
        return;
    }
    // Each item costs a few microseconds (an object, its texts, the menu's bookkeeping), and
    // most submenus of a big file are never opened: a submenu makes its entries when it is
    // first about to show, from the captions found when the file was opened.
    for (qsizetype first = begin; first < end; first += span) {
        const qsizetype last = std::min(first + span, end) - 1;
        auto *group =
            new QMenu(groupTitle(m_sectionCaptions.at(first), m_sectionCaptions.at(last), first == last), menu);
        menu->addMenu(group);
        m_unfilledSectionMenus.insert(group, {first, last + 1});
        platform::bind(group, &QMenu::aboutToShow, this, [this, group] { fillSectionMenu(group); });
    }
}

void TEditForm::fillSectionMenu(QMenu *menu)
{
    const auto unfilled = m_unfilledSectionMenus.constFind(menu);
    if (unfilled == m_unfilledSectionMenus.cend())
        return;
    const SectionRange range = *unfilled;
    m_unfilledSectionMenus.erase(unfilled);
    addSectionEntries(menu, range.begin, range.end);
}

QAction *TEditForm::newSectionItem(QMenu *menu, const QString &caption)
{
    // Shown as a menu text: "-" is a separator and "&" marks the access key. What the item
    // searches for is the caption as it stands in the file.
    // Made with its text: every change to an item afterwards is an event through the whole
    // application, which a file of many sections pays for many times over.
    QAction *item;
    if (caption == QLatin1String("-")) {
        item = new QAction(menu);
        item->setSeparator(true);
    } else {
        QString shown = caption;
        shown.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
        item = new QAction(shown, menu);
    }
    item->setData(caption);
    platform::setMenuItemHint(item, tr("Move cursor to this section header"));
    return item;
}

QAction *TEditForm::sectionItem(qsizetype index)
{
    if (index < 0 || index >= m_sectionCaptions.size())
        return nullptr;
    QMenu *menu = Find;
    qsizetype skip = Find->actions().indexOf(N2) + 1; // the Find menu's own entries come first
    qsizetype begin = 0;
    qsizetype end = m_sectionCaptions.size();
    for (;;) {
        fillSectionMenu(menu);
        const qsizetype span = sectionSpan(end - begin);
        const qsizetype entry = (index - begin) / span;
        QAction *action = menu->actions().value(skip + entry);
        if (span == 1 || !action || !action->menu())
            return action;
        menu = action->menu();
        skip = 0;
        begin += entry * span;
        end = std::min(begin + span, end);
    }
}

void TEditForm::Text1Click(QObject *Sender)
{
    ShowFindDialog(Sender, QString());
}

void TEditForm::ShowFindDialog(QObject *, const QString &text)
{
    FTD->setFindText(text);
    FTD->Execute();
}

void TEditForm::FTDFind(QObject *)
{
    const QTextCursor selection = RE1->textCursor();
    const int start = selection.selectionEnd();
    const QString needle = FTD->FindText();
    const int pos = FindText(needle, start, textLength() - start);
    if (pos < 0) {
        platform::beep();
        return;
    }
    QTextCursor match(RE1->document());
    match.setPosition(pos);
    match.setPosition(RE1->advanced(pos, int(needle.size())), QTextCursor::KeepAnchor);
    RE1->setTextCursor(match);
    RE1->ensureCursorVisible();
    // The keyboard goes back to the document: the frame becomes the active window again, over
    // the dialog, which stays open behind it.
    if (QWidget *frame = window(); frame != QApplication::activeWindow()) {
        frame->raise();
        frame->activateWindow();
    }
    if (QMdiArea *area = mdiArea())
        area->setActiveSubWindow(this);
    RE1->setFocus();
}

void TEditForm::SectionItemClick(QObject *Sender)
{
    auto *item = qobject_cast<QAction *>(Sender);
    if (!item)
        return;
    const QString name = item->data().toString();
    const int pos = FindText(name, 0, textLength());
    if (pos < 0) {
        platform::beep();
        return;
    }
    QTextCursor caret(RE1->document());
    caret.setPosition(pos);
    RE1->setTextCursor(caret);
    RE1->ensureCursorVisible();
    if (QMdiArea *area = mdiArea(); area && area->activeSubWindow() != this)
        area->setActiveSubWindow(this);
}

platform::Answer askSaveChanges(QWidget *owner, const QString &documentName)
{
    platform::Prompt prompt;
    prompt.text = TEditForm::tr("Save changes to %1?").arg(documentName);
    prompt.caption = TEditForm::tr("Please Confirm");
    prompt.buttons = platform::Buttons::YesNoCancel;
    prompt.defaultAnswer = platform::Answer::Yes;
    prompt.icon = platform::Icon::None;
    return platform::ask(owner, prompt);
}
