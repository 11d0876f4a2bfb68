// TEditForm: loading, saving, the Modified flag, printing and the close question.
#include "forms/Unit1.h"

#include "platform/Application.h"
#include "platform/EditorFileText.h"
#include "platform/ErrorReport.h"
#include "platform/Exception.h"
#include "platform/FindDialog.h"
#include "platform/Handlers.h"
#include "platform/MenuMerge.h"
#include "platform/Printing.h"
#include "platform/Prompts.h"
#include "platform/SimpleStatusBar.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

TEditForm::TEditForm(QMdiArea *clientWindow) : TMDIChild(nullptr)
{
    setObjectName(QStringLiteral("EditForm"));
    setCaption(QStringLiteral("INI File"));

    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    RE1 = new QPlainTextEdit(body);
    RE1->setObjectName(QStringLiteral("RE1"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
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
    m_fileText = new platform::EditorFileText(RE1);

    ESB1 = new platform::SimpleStatusBar(body);
    ESB1->setObjectName(QStringLiteral("ESB1"));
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
    File1 = platform::newMenu(this, QStringLiteral("&File"), QStringLiteral("File commands"), 0);
    File1->setObjectName(QStringLiteral("File1"));
    Close1 = platform::addMenuItem(File1, QStringLiteral("&Close"), QStringLiteral("Close current file"));
    Save1 = platform::addMenuItem(File1, QStringLiteral("&Save"), QStringLiteral("Save current file"));
    SaveAs1 =
        platform::addMenuItem(File1, QStringLiteral("Save &As"), QStringLiteral("Save current file under new name"));
    N1 = File1->addSeparator();
    Print1 = platform::addMenuItem(File1, QStringLiteral("Print"), QStringLiteral("Print the current file"));

    Find = platform::newMenu(this, QStringLiteral("F&ind"), QStringLiteral("Text Find commands"), 3);
    Find->setObjectName(QStringLiteral("Find"));
    Text1 = platform::addMenuItem(Find, QStringLiteral("&Text"), QStringLiteral("Find specific text"));
    N2 = Find->addSeparator();
    platform::onTriggered(Text1, this, &TEditForm::Text1Click);
    Save1->setShortcut(QKeySequence::Save);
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

void TEditForm::OpenFile(const platform::FilePath &path)
{
    FFileName = path;
    m_pathHoldsUnreadFile = true; // until its text is in the editor
    platform::TextFileContents contents;
    try {
        contents = platform::loadTextFile(FFileName.native);
    } catch (const platform::FileLoadError &e) {
        m_pathHoldsUnreadFile = e.fileExists();
        throw;
    }
    m_format = std::move(contents.format);
    m_fileText->setText(std::move(contents.text));
    m_pathHoldsUnreadFile = false;
    setCaption(FFileName.display);
    SetModified(false);
    FindSectionsClick(this);
}

void TEditForm::SaveFile()
{
    if (m_pathHoldsUnreadFile)
        throw Exception(QStringLiteral("Cannot create file %1: it could not be opened, so saving would write over "
                                       "it. Use Save As to choose it again")
                            .arg(FFileName.display));
    const QString text = m_fileText->text();
    platform::TextFormat format = m_format;
    if (!format.canEncode(text)) {
        // UTF-8 holds every character; only unpaired surrogates (pasted from a UTF-16 file)
        // need UTF-16. A file that began with a UTF-8 mark keeps it.
        platform::TextFormat wider{platform::TextEncoding::Utf8, format.byteOrderMark, {}};
        if (!wider.canEncode(text))
            wider = {platform::TextEncoding::Utf16LE, true, {}};
        platform::Prompt prompt;
        prompt.caption = QStringLiteral("Please Confirm");
        prompt.text = QStringLiteral("%1 holds characters that %2 cannot store.\n"
                                     "Save it as %3 instead?")
                          .arg(FFileName.display, format.name(),
                               wider.encoding == platform::TextEncoding::Utf8 ? QStringLiteral("UTF-8")
                                                                              : QStringLiteral("UTF-16"));
        prompt.buttons = platform::Buttons::YesNo;
        prompt.defaultAnswer = platform::Answer::Yes;
        prompt.icon = platform::Icon::Warning;
        if (platform::ask(this, prompt) != platform::Answer::Yes)
            throw EAbort();
        format = wider;
    }
    platform::saveFileBytes(FFileName.native, format.encode(text));
    m_format = format;
    SetModified(false);
}

void TEditForm::SetModified(bool value)
{
    FModified = value;
    ESB1->setSimpleText(value ? QStringLiteral("Modified") : QStringLiteral(" "));
}

void TEditForm::SetFileName(const QString &path)
{
    SetFileName(platform::FilePath::fromDisplay(path));
}

void TEditForm::SetFileName(const platform::FilePath &path)
{
    FFileName = path;
    m_pathHoldsUnreadFile = false;
    setCaption(FFileName.display);
}

void TEditForm::setCaption(const QString &caption)
{
    m_caption = caption;
    const QString name = caption.mid(caption.lastIndexOf(QLatin1Char('/')) + 1);
    setWindowIconText(name.isEmpty() ? caption : name);
    showCaption();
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
    // The raw text keeps characters such as no-break spaces that toPlainText() would change.
    QString text = RE1->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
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

namespace {

// The first match of s in text, case ignored, lying wholly within [start, start + length).
int findIn(const QString &text, const QString &s, int start, int length)
{
    const int pos = int(text.indexOf(s, start, Qt::CaseInsensitive));
    return pos >= 0 && pos + s.size() <= qsizetype(start) + length ? pos : -1;
}

} // namespace

int TEditForm::FindText(const QString &s, int start, int length) const
{
    return findIn(EditorText(), s, start, length);
}

void TEditForm::FindSectionsClick(QObject *)
{
    // Every "[" with a "]" after it opens a header; the caption runs to the first "]".
    // The text is read once, so that a file with very many headers still opens at once.
    const QString text = EditorText();
    qsizetype p = 0;
    for (;;) {
        const qsizetype open = text.indexOf(QLatin1Char('['), p);
        if (open < 0)
            break;
        p = open + 1;
        const qsizetype close = text.indexOf(QLatin1Char(']'), p);
        if (close < 0)
            break;
        addSectionItem(text.mid(p, close - p));
        p = close + 1;
    }
    QTextCursor start = RE1->textCursor();
    start.setPosition(0);
    RE1->setTextCursor(start);
}

void TEditForm::addSectionItem(const QString &caption)
{
    // Shown as a menu text: "-" is a separator and "&" marks the access key. What the item
    // searches for is the caption as it stands in the file.
    auto *item = new QAction(Find);
    if (caption == QLatin1String("-")) {
        item->setSeparator(true);
    } else {
        QString shown = caption;
        shown.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
        item->setText(shown);
    }
    item->setData(caption);
    platform::setHint(item, QStringLiteral("Move cursor to this section header"));
    platform::onTriggered(item, this, &TEditForm::SectionItemClick);
    Find->addAction(item);
}

QList<QAction *> TEditForm::sectionItems() const
{
    QList<QAction *> items = Find->actions();
    items.erase(items.begin(), items.begin() + std::min<qsizetype>(items.size(), 2)); // Text and its separator
    return items;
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
    const QString text = EditorText();
    const int pos = findIn(text, needle, start, int(text.size()) - start);
    if (pos < 0) {
        platform::beep();
        return;
    }
    QTextCursor match(RE1->document());
    match.setPosition(pos);
    match.setPosition(pos + int(needle.size()), QTextCursor::KeepAnchor);
    RE1->setTextCursor(match);
    RE1->ensureCursorVisible();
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
    const QString text = EditorText();
    const int pos = findIn(text, name, 0, int(text.size()));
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
    prompt.text = QStringLiteral("Save changes to %1?").arg(documentName);
    prompt.caption = QStringLiteral("Please Confirm");
    prompt.buttons = platform::Buttons::YesNoCancel;
    prompt.defaultAnswer = platform::Answer::Yes;
    prompt.icon = platform::Icon::None;
    return platform::ask(owner, prompt);
}
