// The program's editor against Qt's plain editor holding a paragraph per line. The same input
// goes to both through their windows, and after every step everything a user can tell of
// them is compared: the text as lines, the caret and the anchor, the selected text, the
// clipboard and the X selection, the caret's rectangle, the first line in view, the scroll
// bar, undo and redo, and the pixels of the text area. The plain editor is the oracle.
//
// Random sequences run in CI with the seeds of randomInputActsAlike_data(). By hand:
//   QUENVAR_DIFF_SEEDS=first:count    runs the seeds first .. first+count-1 instead
//   QUENVAR_DIFF_STEPS=n              steps per seed (default 500)
//   QUENVAR_DIFF_WITHOUT=tclick,tdrag the random sequences leave out these kinds of mouse
//                                     step (a click instead), while a difference is known
//   QUENVAR_DIFF_SHRINK=1             a failing sequence is made shorter, steps dropped while
//                                     the same thing still differs, and printed as a script
//   QUENVAR_TEST_LINES_PER_PARAGRAPH  the paragraph size of our editor (default 32)
//   QUENVAR_DIFF_FONT=family:pixels  the font of both editors (default Arial at 12 pixels)
//   QUENVAR_DIFF_SCRIPT=steps         theReducedCasesActAlike runs these steps alone, on the
//   QUENVAR_DIFF_FIXTURE=n            fixture text n of fixtures() (default 0)
// e.g. QUENVAR_DIFF_SEEDS=100:20 QUENVAR_DIFF_SHRINK=1 ./tst_editordiff randomInputActsAlike
// A failure names the seed, the step, its action and both values, and prints the steps that
// led there in the script language of theReducedCasesActAlike_data(), ready to be a row; when
// the pixels differ, both images are saved in the temporary folder.
//
// Two things of the plain editor cannot be had on Qt's offscreen platform, and are met as
// closely as it allows:
// - A drag that the editor starts (QDrag::exec) ends at once there, as though let go outside
//   any window. The drop that a user's drag ends in is therefore delivered to the window as
//   the window system reports a drag of another program: it carries what the editor's own
//   drag carries (the editor's mime data for its selection) and puts it in where it lands;
//   nothing is taken away at the source, as a move within the editor would.
// - The offscreen clipboard has no X selection: where it has none, that comparison is left
//   out, and the test says so once.
//
// Where the program's editor differs on purpose (it keeps the stand-ins for a file's own
// separators when copying), the test says so by name.
#include "WindowInput.h"
#include "platform/FileTextEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QImage>
#include <QKeySequence>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextCursor>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Fixture texts

// An INI text of `count` lines: section headers, empty lines, `key=value`s, keys without a
// value, values with leading blanks and lines long enough to wrap; with a line break after
// the last line or without.
QString iniText(int count, bool finalBreak)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i) {
        if (i % 10 == 1)
            lines << QStringLiteral("[section%1]").arg(i / 10 + 1);
        else if (i % 7 == 3)
            lines << QString();
        else if (i % 13 == 5)
            lines << QStringLiteral("long%1=").arg(i) +
                         QStringLiteral("alpha beta gamma delta epsilon zeta eta theta ").repeated(4);
        else if (i % 11 == 4)
            lines << QStringLiteral("  indented%1 = yes").arg(i);
        else if (i % 9 == 8)
            lines << QStringLiteral("key%1=").arg(i);
        else
            lines << QStringLiteral("key%1=value%1").arg(i);
    }
    return lines.join(QLatin1Char('\n')) + (finalBreak ? QStringLiteral("\n") : QString());
}

// Thirty lines, every third of them wrapping.
QString wrappingText()
{
    QStringList lines;
    for (int i = 1; i <= 30; ++i)
        lines << (i % 3 == 0 ? QStringLiteral("wrap%1=").arg(i) + QStringLiteral("word ").repeated(40)
                             : QStringLiteral("line%1=value").arg(i));
    return lines.join(QLatin1Char('\n'));
}

struct Fixture
{
    const char *name;
    QString text;
};

const std::vector<Fixture> &fixtures()
{
    static const std::vector<Fixture> all = {
        {"5 lines", QStringLiteral("[general]\nname=Quenvar\n\nkey=\n  indented = yes")},
        {"40 lines", iniText(40, false)},
        {"100 lines", iniText(100, true)},
        {"2000 lines", iniText(2000, true)},
    };
    return all;
}

// ---------------------------------------------------------------------------------------------
// Steps, and the script they are written in
//
// A script is steps separated by ';'. Lines are counted from 1, columns from 0:
//   key Ctrl+Shift+End[*n]   a key with its modifiers, n times
//   type text                Latin-1 text typed, the rest of the step as it stands
//   jump L:C                 the caret put there and scrolled into view, as Find does
//   click P, shiftclick P, dclick P, tclick P        one, Shift+, double, triple click
//   drag P Q                 press at P, move to Q with the button held, release
//   tdrag P Q                a triple click at P whose last press is held and dragged to Q
//   dnd P Q                  the selection dragged from P and dropped at Q
//   wheel n [Ctrl|Shift]     n notches of the wheel, positive away from the user
// where a point P is L:C (on the character at L:C), L:end+x (x pixels right of the line's
// end), row:k (the k-th row in view, from 0; negative from the last whole row), sel (the
// middle of the selection) or @x,y (a pixel of the text area).

enum class Where { Pixel, Char, LineEnd, Row, Selection };

struct Spot
{
    Where where = Where::Pixel;
    int a = 0;
    int b = 0;
};

enum class Act { Key, Type, Jump, Click, ShiftClick, DoubleClick, TripleClick, Drag, TripleDrag, DragDrop, Wheel };

struct Step
{
    Act act = Act::Key;
    QKeyCombination key;
    int times = 1;
    QString text;
    Spot from;
    Spot to;
    int notches = 0;
    Qt::KeyboardModifiers modifiers;
};

QString spotText(const Spot &s)
{
    switch (s.where) {
    case Where::Pixel:
        return QStringLiteral("@%1,%2").arg(s.a).arg(s.b);
    case Where::Char:
        return QStringLiteral("%1:%2").arg(s.a).arg(s.b);
    case Where::LineEnd:
        return QStringLiteral("%1:end+%2").arg(s.a).arg(s.b);
    case Where::Row:
        return QStringLiteral("row:%1").arg(s.a);
    case Where::Selection:
        return QStringLiteral("sel");
    }
    return QString();
}

QString stepText(const Step &s)
{
    switch (s.act) {
    case Act::Key:
        return QStringLiteral("key ") + QKeySequence(s.key).toString(QKeySequence::PortableText) +
               (s.times > 1 ? QStringLiteral("*%1").arg(s.times) : QString());
    case Act::Type:
        return QStringLiteral("type ") + s.text;
    case Act::Jump:
        return QStringLiteral("jump ") + spotText(s.from);
    case Act::Click:
        return QStringLiteral("click ") + spotText(s.from);
    case Act::ShiftClick:
        return QStringLiteral("shiftclick ") + spotText(s.from);
    case Act::DoubleClick:
        return QStringLiteral("dclick ") + spotText(s.from);
    case Act::TripleClick:
        return QStringLiteral("tclick ") + spotText(s.from);
    case Act::Drag:
        return QStringLiteral("drag %1 %2").arg(spotText(s.from), spotText(s.to));
    case Act::TripleDrag:
        return QStringLiteral("tdrag %1 %2").arg(spotText(s.from), spotText(s.to));
    case Act::DragDrop:
        return QStringLiteral("dnd %1 %2").arg(spotText(s.from), spotText(s.to));
    case Act::Wheel:
        return QStringLiteral("wheel %1").arg(s.notches) +
               (s.modifiers & Qt::ControlModifier ? QStringLiteral(" Ctrl") : QString()) +
               (s.modifiers & Qt::ShiftModifier ? QStringLiteral(" Shift") : QString());
    }
    return QString();
}

QString scriptText(const std::vector<Step> &steps)
{
    QStringList out;
    for (const Step &s : steps)
        out << stepText(s);
    return out.join(QStringLiteral("; "));
}

std::optional<Spot> parseSpot(const QString &word)
{
    Spot s;
    static const QRegularExpression pixel(QStringLiteral("^@(\\d+),(\\d+)$"));
    static const QRegularExpression at(QStringLiteral("^(\\d+):(\\d+)$"));
    static const QRegularExpression end(QStringLiteral("^(\\d+):end\\+(\\d+)$"));
    static const QRegularExpression row(QStringLiteral("^row:(-?\\d+)$"));
    QRegularExpressionMatch m;
    if ((m = pixel.match(word)).hasMatch())
        s = {Where::Pixel, m.captured(1).toInt(), m.captured(2).toInt()};
    else if ((m = at.match(word)).hasMatch())
        s = {Where::Char, m.captured(1).toInt(), m.captured(2).toInt()};
    else if ((m = end.match(word)).hasMatch())
        s = {Where::LineEnd, m.captured(1).toInt(), m.captured(2).toInt()};
    else if ((m = row.match(word)).hasMatch())
        s = {Where::Row, m.captured(1).toInt(), 0};
    else if (word == QLatin1String("sel"))
        s = {Where::Selection, 0, 0};
    else
        return std::nullopt;
    return s;
}

// The steps of a script, or nothing and the reason.
std::optional<std::vector<Step>> parseScript(const QString &script, QString *error)
{
    std::vector<Step> steps;
    for (const QString &part : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString item = part.trimmed();
        if (item.isEmpty())
            continue;
        const qsizetype space = item.indexOf(QLatin1Char(' '));
        const QString verb = item.left(space);
        const QString rest = space < 0 ? QString() : item.mid(space + 1);
        const QStringList words = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        Step s;
        bool ok = true;
        auto spot = [&](int i) {
            std::optional<Spot> p = i < words.size() ? parseSpot(words[i]) : std::nullopt;
            ok = ok && p.has_value();
            return p.value_or(Spot());
        };
        if (verb == QLatin1String("key")) {
            QString name = rest;
            if (const qsizetype star = name.indexOf(QLatin1Char('*')); star > 0) {
                s.times = name.mid(star + 1).toInt(&ok);
                name = name.left(star);
            }
            const QKeySequence seq = QKeySequence::fromString(name, QKeySequence::PortableText);
            ok = ok && seq.count() == 1;
            if (ok)
                s.key = seq[0];
        } else if (verb == QLatin1String("type")) {
            s.act = Act::Type;
            s.text = part.mid(part.indexOf(QLatin1String("type ")) + 5);
        } else if (verb == QLatin1String("wheel")) {
            s.act = Act::Wheel;
            s.notches = words.value(0).toInt(&ok);
            for (const QString &w : words.mid(1))
                s.modifiers |= w == QLatin1String("Ctrl") ? Qt::ControlModifier : Qt::ShiftModifier;
        } else {
            static const QHash<QString, Act> pointActs = {
                {QStringLiteral("jump"), Act::Jump},
                {QStringLiteral("click"), Act::Click},
                {QStringLiteral("shiftclick"), Act::ShiftClick},
                {QStringLiteral("dclick"), Act::DoubleClick},
                {QStringLiteral("tclick"), Act::TripleClick},
                {QStringLiteral("drag"), Act::Drag},
                {QStringLiteral("tdrag"), Act::TripleDrag},
                {QStringLiteral("dnd"), Act::DragDrop},
            };
            if (!pointActs.contains(verb)) {
                *error = QStringLiteral("unknown step: ") + item;
                return std::nullopt;
            }
            s.act = pointActs.value(verb);
            s.from = spot(0);
            if (s.act == Act::Drag || s.act == Act::TripleDrag || s.act == Act::DragDrop)
                s.to = spot(1);
        }
        if (!ok) {
            *error = QStringLiteral("malformed step: ") + item;
            return std::nullopt;
        }
        steps.push_back(s);
    }
    return steps;
}

// ---------------------------------------------------------------------------------------------
// The two editors

// The editor's mime data for its selection, what its copy and its drag carry.
struct MimeAccess : QPlainTextEdit
{
    using QPlainTextEdit::createMimeDataFromSelection;
};

QMimeData *mimeOfSelection(const QPlainTextEdit *editor)
{
    return (editor->*(&MimeAccess::createMimeDataFromSelection))();
}

std::unique_ptr<QMimeData> copyOf(const QMimeData *data)
{
    if (!data)
        return nullptr;
    auto copy = std::make_unique<QMimeData>();
    for (const QString &format : data->formats())
        copy->setData(format, data->data(format));
    return copy;
}

// What one editor has of the clipboard and the X selection: each editor has its own, as two
// programs on two desktops would, so that neither pastes what the other copied.
struct ClipboardWorld
{
    std::unique_ptr<QMimeData> clipboard;
    std::unique_ptr<QMimeData> selection;
};

bool hasXSelection()
{
    return QGuiApplication::clipboard()->supportsSelection();
}

// Where a text's lines start.
class Lines
{
public:
    explicit Lines(const QString &text)
    {
        m_starts.push_back(0);
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) == QLatin1Char('\n'))
                m_starts.push_back(int(i + 1));
        }
        m_size = int(text.size());
    }
    int count() const { return int(m_starts.size()); }
    // Line from 0 and column of a position.
    QPoint at(int position) const
    {
        const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), position);
        const int line = int(it - m_starts.begin()) - 1;
        return {position - m_starts[std::size_t(std::max(0, line))], line};
    }
    QString name(int position) const
    {
        const QPoint p = at(position);
        return QStringLiteral("L%1:%2").arg(p.y() + 1).arg(p.x());
    }
    // The position of a line (from 1) and column, both brought within the text.
    int position(int line, int column) const
    {
        const int index = std::clamp(line - 1, 0, count() - 1);
        const int end = index + 1 < count() ? m_starts[std::size_t(index) + 1] - 1 : m_size;
        return std::min(m_starts[std::size_t(index)] + std::max(0, column), end);
    }
    int lineEnd(int line) const { return position(line, m_size); }

private:
    std::vector<int> m_starts;
    int m_size = 0;
};

// What a user can tell of an editor at one moment.
struct Seen
{
    QString text;
    int caret = 0;
    int anchor = 0;
    QString selected;
    QString clipboard;
    QString xSelection;
    QRect caretRect;
    int firstVisible = 0;
    int barValue = 0;
    int barMaximum = 0;
    int barPage = 0;
    bool barShown = false;
    bool undo = false;
    bool redo = false;
    bool modified = false;
    bool wraps = false; // some line is wider than the editor
    QImage pixels;
};

// Whether some line of the editor's text is wider than its width, and so wraps.
// The program's font, or QUENVAR_DIFF_FONT ("family:pixels"): a font whose rows are not a
// whole number of pixels high shows how rows are placed within a paragraph.
QFont editorFont()
{
    const QStringList given = qEnvironmentVariable("QUENVAR_DIFF_FONT").split(QLatin1Char(':'));
    QFont font(given.size() == 2 ? given[0] : QStringLiteral("Arial"));
    font.setPixelSize(given.size() == 2 ? given[1].toInt() : 12);
    return font;
}

bool holdsWrappingLine(const QPlainTextEdit *editor)
{
    const QFontMetricsF metrics(editor->document()->defaultFont());
    const qreal width = editor->viewport()->width() - 2 * editor->document()->documentMargin();
    for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next()) {
        if (metrics.horizontalAdvance(block.text()) > width - 1)
            return true;
    }
    return false;
}

QString textOf(const QPlainTextEdit *editor)
{
    if (const auto *ours = qobject_cast<const platform::FileTextEdit *>(editor))
        return ours->shownText();
    return editor->toPlainText();
}

// A top-level window holding one editor, set up as the document window sets up its own.
struct EditorWindow
{
    std::unique_ptr<QWidget> window;
    QPlainTextEdit *editor = nullptr;
    ClipboardWorld world;

    EditorWindow(QPlainTextEdit *made, QPoint at)
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QHBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        editor = made;
        layout->addWidget(editor);
        editor->setFont(editorFont());
        // One palette whether the window is active or not: only one of the two windows can
        // be, and their pixels are compared.
        QPalette palette = editor->palette();
        palette.setColor(QPalette::Text, QColor(0, 0, 128));
        palette.setColor(QPalette::Base, Qt::white);
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto r = QPalette::ColorRole(role);
            palette.setBrush(QPalette::Inactive, r, palette.brush(QPalette::Active, r));
        }
        editor->setPalette(palette);
        editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // No caret is drawn: whether it is shown depends on the focus and the blink, which
        // only one of the windows has at a time. Where the caret stands is compared apart.
        editor->setCursorWidth(0);
        window->setGeometry(QRect(at, QSize(360, 260)));
    }
};

struct Difference
{
    QString field;
    QString ours;
    QString plain;
};

QString quoted(const QString &s)
{
    QString shown = s.left(200);
    shown.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    shown.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    shown.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return QLatin1Char('"') + shown + (s.size() > 200 ? QStringLiteral("...\"") : QStringLiteral("\""));
}

QString rectText(const QRect &r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The first difference of two seen states, in the order a user notices them.
std::optional<Difference> compare(const Seen &ours, const Seen &plain, bool pixels)
{
    if (ours.text != plain.text) {
        const QStringList a = ours.text.split(QLatin1Char('\n'));
        const QStringList b = plain.text.split(QLatin1Char('\n'));
        qsizetype i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i])
            ++i;
        return Difference{QStringLiteral("text at line %1 (of %2 and %3 lines)").arg(i + 1).arg(a.size()).arg(b.size()),
                          quoted(a.value(i)), quoted(b.value(i))};
    }
    const Lines lines(plain.text);
    auto at = [&](int p) { return lines.name(p); };
    if (ours.caret != plain.caret)
        return Difference{QStringLiteral("caret"), at(ours.caret), at(plain.caret)};
    if (ours.anchor != plain.anchor)
        return Difference{QStringLiteral("anchor"), at(ours.anchor), at(plain.anchor)};
    if (ours.selected != plain.selected)
        return Difference{QStringLiteral("selected text"), quoted(ours.selected), quoted(plain.selected)};
    if (ours.clipboard != plain.clipboard)
        return Difference{QStringLiteral("clipboard"), quoted(ours.clipboard), quoted(plain.clipboard)};
    if (ours.xSelection != plain.xSelection)
        return Difference{QStringLiteral("X selection"), quoted(ours.xSelection), quoted(plain.xSelection)};
    if (ours.firstVisible != plain.firstVisible)
        return Difference{QStringLiteral("first position in view"), at(ours.firstVisible), at(plain.firstVisible)};
    // Deliberately different where lines wrap: the scroll bar counts a line by its rows once the
    // line is laid out, and by one row before; which lines an editor has laid out follows how
    // far its walks over paragraphs reached, and ours holds many lines in a paragraph, so its
    // walks reach further. Where lines wrap, what shows is compared (the first position in
    // view, the caret's rectangle, the pixels), not the bar's count of rows.
    const bool countsRows = !plain.wraps;
    if ((countsRows && (ours.barValue != plain.barValue || ours.barMaximum != plain.barMaximum)) ||
        ours.barPage != plain.barPage || ours.barShown != plain.barShown) {
        auto bar = [](const Seen &s) {
            return QStringLiteral("%1 of 0..%2, page %3%4")
                .arg(s.barValue)
                .arg(s.barMaximum)
                .arg(s.barPage)
                .arg(s.barShown ? QString() : QStringLiteral(", hidden"));
        };
        return Difference{QStringLiteral("scroll bar"), bar(ours), bar(plain)};
    }
    // A caret out of view has the rectangle Qt estimates from the paragraphs between, which
    // are not the same paragraphs: only one in view is compared.
    const auto inView = [](const Seen &seen) { return seen.pixels.rect().intersects(seen.caretRect); };
    if (ours.caretRect != plain.caretRect && (inView(ours) || inView(plain)))
        return Difference{QStringLiteral("caret rectangle"), rectText(ours.caretRect), rectText(plain.caretRect)};
    if (ours.undo != plain.undo || ours.redo != plain.redo) {
        auto ur = [](const Seen &s) {
            return QStringLiteral("undo %1, redo %2").arg(s.undo ? "yes" : "no", s.redo ? "yes" : "no");
        };
        return Difference{QStringLiteral("undo and redo"), ur(ours), ur(plain)};
    }
    if (ours.modified != plain.modified)
        return Difference{QStringLiteral("modified"), ours.modified ? "yes" : "no", plain.modified ? "yes" : "no"};
    if (pixels && ours.pixels != plain.pixels) {
        if (ours.pixels.size() != plain.pixels.size())
            return Difference{QStringLiteral("text area size"), rectText(ours.pixels.rect()),
                              rectText(plain.pixels.rect())};
        int rows = 0;
        int firstRow = -1;
        int firstColumn = -1;
        // The caret's own pixels are left out (where it stands is compared above): only the
        // window with the focus draws it, and its mark of direction beside right-to-left text
        // is drawn whatever its width.
        const QRect caret = plain.caretRect.adjusted(-5, -5, 5, 5);
        for (int y = 0; y < ours.pixels.height(); ++y) {
            const auto *a = reinterpret_cast<const QRgb *>(ours.pixels.constScanLine(y));
            const auto *b = reinterpret_cast<const QRgb *>(plain.pixels.constScanLine(y));
            for (int x = 0; x < ours.pixels.width(); ++x) {
                if (a[x] != b[x] && !caret.contains(x, y)) {
                    if (firstRow < 0) {
                        firstRow = y;
                        firstColumn = x;
                    }
                    ++rows;
                    break;
                }
            }
        }
        if (rows == 0)
            return std::nullopt;
        return Difference{
            QStringLiteral("pixels (%1 rows differ, the first at x=%2 y=%3)").arg(rows).arg(firstColumn).arg(firstRow),
            QStringLiteral("see the images"), QString()};
    }
    return std::nullopt;
}

// Ours and the plain editor, side by side in two windows, fed the same steps.
class Pair
{
public:
    // Loaded as the document window loads a file, which then marks it unmodified, or as the
    // editors load a text themselves.
    enum class Loading { AsTheDocumentWindow, AsTheEditor };

    explicit Pair(const QString &text, Loading loading = Loading::AsTheDocumentWindow)
        : m_ours(new platform::FileTextEdit, QPoint(0, 0)), m_plain(new QPlainTextEdit, QPoint(400, 0))
    {
        // A selection of the user's own stands in the X selection before anything is done,
        // so that wiping it shows.
        for (EditorWindow *w : {&m_ours, &m_plain}) {
            w->world.selection = std::make_unique<QMimeData>();
            w->world.selection->setText(QStringLiteral("the user's selection"));
        }
        // The editors are shown before they take the text, as the document window is before it
        // reads its file: the width the lines are laid out in is known then.
        for (EditorWindow *w : {&m_ours, &m_plain}) {
            w->window->show();
            if (!QTest::qWaitForWindowExposed(w->window.get()))
                qWarning("the editor's window was not shown");
        }
        static_cast<platform::FileTextEdit *>(m_ours.editor)->setFileText(text);
        if (loading == Loading::AsTheDocumentWindow) {
            m_ours.editor->document()->setModified(false);
        }
        // Our editor has its scroll bar shown while it takes the text, whatever the policy;
        // which paragraphs are laid out by the time it is shown, and so how the scroll bar
        // counts the lines not yet laid out, follows from that. The plain editor takes its
        // text so too.
        m_plain.editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_plain.editor->setPlainText(text);
        m_plain.editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        if (loading == Loading::AsTheDocumentWindow) {
            // Loading leaves our caret at the end of the text, the plain editor's at its
            // start, and what is laid out, and so how the scroll bar counts lines, follows
            // where the caret has been; loadingLeavesEverythingAsThePlainEditorDoes() tells
            // that. The sequences start with both carets taken from where ours stands to the
            // start, before the windows show, so that they tell the differences after it.
            for (QPlainTextEdit *e : {m_ours.editor, m_plain.editor}) {
                QTextCursor c(e->document());
                c.setPosition(m_ours.editor->textCursor().position());
                e->setTextCursor(c);
            }
            for (QPlainTextEdit *e : {m_ours.editor, m_plain.editor})
                e->setTextCursor(QTextCursor(e->document()));
        }
        for (EditorWindow *w : {&m_ours, &m_plain}) {
            w->window->show();
            w->editor->setFocus();
        }
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, &m_counter,
                         [this](QClipboard::Mode mode) { ++m_changes[mode == QClipboard::Selection ? 1 : 0]; });
    }

    bool shown()
    {
        for (EditorWindow *w : {&m_ours, &m_plain}) {
            if (!QTest::qWaitForWindowExposed(w->window.get()))
                return false;
        }
        QCoreApplication::processEvents();
        return true;
    }

    QPlainTextEdit *ours() const { return m_ours.editor; }
    QPlainTextEdit *plain() const { return m_plain.editor; }

    // Runs a step in both editors, the plain one first: where a step depends on what an
    // editor shows (a point on a line, the selection), the plain editor's answer is taken
    // for both.
    void run(const Step &step)
    {
        const std::optional<QPoint> from = resolve(step.from, step);
        settleTripleClick(step, from.value_or(QPoint()));
        const std::optional<QPoint> to = resolve(step.to, step);
        const QTextCursor before = m_plain.editor->textCursor();
        const bool dragFromSelection = before.hasSelection();
        for (EditorWindow *w : {&m_plain, &m_ours})
            runIn(*w, step, from.value_or(QPoint()), to.value_or(QPoint()), dragFromSelection);
        if (step.act == Act::DoubleClick || step.act == Act::TripleClick || step.act == Act::TripleDrag) {
            m_lastMultiClick.start();
            m_lastMultiClickAt = from.value_or(QPoint());
        }
    }

    Seen seen(EditorWindow &w) const
    {
        QPlainTextEdit *e = w.editor;
        Seen s;
        s.text = textOf(e);
        const QTextCursor c = e->textCursor();
        s.caret = c.position();
        s.anchor = c.anchor();
        s.selected = c.selectedText();
        s.selected.replace(QChar(0x2029), QLatin1Char('\n')).replace(QChar(0x2028), QLatin1Char('\n'));
        s.clipboard = w.world.clipboard ? w.world.clipboard->text() : QString();
        s.xSelection = w.world.selection ? w.world.selection->text() : QString();
        s.caretRect = e->cursorRect();
        s.firstVisible = e->cursorForPosition(QPoint(1, 1)).position();
        const QScrollBar *bar = e->verticalScrollBar();
        s.barValue = bar->value();
        s.barMaximum = bar->maximum();
        s.barPage = bar->pageStep();
        s.barShown = bar->isVisible();
        s.undo = e->document()->isUndoAvailable();
        s.redo = e->document()->isRedoAvailable();
        s.modified = e->document()->isModified();
        s.wraps = holdsWrappingLine(e);
        s.pixels = e->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return s;
    }

    std::optional<Difference> difference()
    {
        const Seen a = seen(m_ours);
        Seen b = seen(m_plain);
        std::optional<Difference> d = compare(a, b, true);
        // Deliberately different where lines wrap (see compare()): a scroll by the wheel or
        // the bar moves by the bar's count of rows, which differs there, and the editors may
        // then show other lines. The plain editor is brought to the line ours shows, and the
        // rest is compared from there.
        if (d && b.wraps && d->field == QLatin1String("first position in view") && showSameLine(a.firstVisible)) {
            b = seen(m_plain);
            d = compare(a, b, true);
        }
        if (d && d->field.startsWith(QLatin1String("pixels"))) {
            static int saved = 0;
            const QString stem = QDir::temp().filePath(QStringLiteral("editordiff-%1-").arg(++saved));
            a.pixels.save(stem + QStringLiteral("ours.png"));
            b.pixels.save(stem + QStringLiteral("plain.png"));
            d->ours = stem + QStringLiteral("ours.png");
            d->plain = stem + QStringLiteral("plain.png");
        }
        return d;
    }

private:
    // Scrolls the plain editor so that its first position in view is the given one, if any
    // value of its scroll bar does that.
    bool showSameLine(int firstVisible)
    {
        QPlainTextEdit *e = m_plain.editor;
        QScrollBar *bar = e->verticalScrollBar();
        const auto shownFrom = [&](int value) {
            bar->setValue(value);
            return e->cursorForPosition(QPoint(1, 1)).position();
        };
        int low = 0;
        int high = bar->maximum();
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (shownFrom(middle) < firstVisible)
                low = middle + 1;
            else
                high = middle;
        }
        return shownFrom(low) == firstVisible;
    }

    // The plain editor's own triple click runs on a real timer started by a double click,
    // and ours on a real clock: a press near a double click's point soon after it waits
    // until both are past, as the input's own clock already is.
    void settleTripleClick(const Step &step, QPoint at)
    {
        if (!m_lastMultiClick.isValid() || step.act == Act::Key || step.act == Act::Type || step.act == Act::Jump ||
            step.act == Act::Wheel)
            return;
        if ((at - m_lastMultiClickAt).manhattanLength() > 3 * QGuiApplication::styleHints()->startDragDistance())
            return;
        const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50;
        const qint64 left = interval - m_lastMultiClick.elapsed();
        if (left > 0)
            QTest::qWait(int(left));
        m_lastMultiClick.invalidate();
    }

    // A spot as a point of the plain editor's text area.
    std::optional<QPoint> resolve(const Spot &spot, const Step &step) const
    {
        if (step.act == Act::Key || step.act == Act::Type || step.act == Act::Wheel)
            return std::nullopt;
        const QPlainTextEdit *e = m_plain.editor;
        const Lines lines(e->toPlainText());
        auto rectAt = [&](int position) {
            QTextCursor c(e->document());
            c.setPosition(position);
            return e->cursorRect(c);
        };
        switch (spot.where) {
        case Where::Pixel:
            return QPoint(spot.a, spot.b);
        case Where::Char: {
            const QRect r = rectAt(lines.position(spot.a, spot.b));
            return QPoint(r.left() + 1, r.center().y());
        }
        case Where::LineEnd: {
            const QRect r = rectAt(lines.lineEnd(spot.a));
            return QPoint(r.left() + spot.b, r.center().y());
        }
        case Where::Row: {
            const QRect top = e->cursorRect(e->cursorForPosition(QPoint(1, 1)));
            const int height = std::max(1, top.height());
            int row = spot.a;
            if (row < 0)
                row += (e->viewport()->height() - top.top()) / height;
            return QPoint(10, top.top() + row * height + height / 2);
        }
        case Where::Selection: {
            const QTextCursor c = e->textCursor();
            const QRect r = rectAt((c.selectionStart() + c.selectionEnd()) / 2);
            return QPoint(r.left() + 1, r.center().y());
        }
        }
        return std::nullopt;
    }

    void activate(QWidget *window)
    {
        if (QApplication::activeWindow() == window)
            return;
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            qWarning("a window could not be made active");
    }

    void runIn(EditorWindow &w, const Step &step, QPoint from, QPoint to, bool dragFromSelection)
    {
        activate(w.window.get());
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->setMimeData(copyOf(w.world.clipboard.get()).release(), QClipboard::Clipboard);
        if (hasXSelection())
            clipboard->setMimeData(copyOf(w.world.selection.get()).release(), QClipboard::Selection);
        m_changes[0] = m_changes[1] = 0;

        QPlainTextEdit *e = w.editor;
        QWidget *area = e->viewport();
        auto moves = [&](QPoint a, QPoint b) {
            for (int i = 1; i <= 4; ++i)
                input::move(area, a + (b - a) * i / 4);
        };
        switch (step.act) {
        case Act::Key:
            for (int i = 0; i < step.times; ++i)
                input::key(e, step.key.key(), step.key.keyboardModifiers());
            break;
        case Act::Type:
            input::type(e, step.text);
            break;
        case Act::Jump: {
            const Lines lines(m_plain.editor->toPlainText());
            QTextCursor c(e->document());
            c.setPosition(std::min(lines.position(step.from.a, step.from.b), e->document()->characterCount() - 1));
            e->setTextCursor(c);
            e->ensureCursorVisible();
            QCoreApplication::processEvents();
            break;
        }
        case Act::Click:
            input::pause();
            input::click(area, from);
            break;
        case Act::ShiftClick:
            input::pause();
            input::click(area, from, Qt::LeftButton, Qt::ShiftModifier);
            break;
        case Act::DoubleClick:
            input::doubleClick(area, from);
            break;
        case Act::TripleClick:
            input::tripleClick(area, from);
            break;
        case Act::Drag:
            input::pause();
            input::press(area, from);
            moves(from, to);
            input::release(area, to);
            break;
        case Act::TripleDrag:
            input::pause();
            for (int i = 0; i < 2; ++i) {
                input::press(area, from);
                input::release(area, from);
            }
            input::press(area, from);
            moves(from, to);
            input::release(area, to);
            break;
        case Act::DragDrop: {
            // What the editor's drag would carry, taken before the press, while the
            // selection is as the drag finds it.
            const std::unique_ptr<QMimeData> carried(dragFromSelection ? mimeOfSelection(e) : nullptr);
            input::pause();
            input::press(area, from);
            moves(from, to); // the drag starts, and on this platform ends at once
            if (carried)
                input::drop(area, to, carried.get(), Qt::CopyAction | Qt::MoveAction);
            input::release(area, to);
            break;
        }
        case Act::Wheel:
            input::wheel(area, input::centre(area), step.notches * 120, step.modifiers);
            break;
        }
        QCoreApplication::processEvents();
        if (m_changes[0])
            w.world.clipboard = copyOf(clipboard->mimeData(QClipboard::Clipboard));
        if (m_changes[1] && hasXSelection())
            w.world.selection = copyOf(clipboard->mimeData(QClipboard::Selection));
    }

    EditorWindow m_ours;
    EditorWindow m_plain;
    QObject m_counter;
    int m_changes[2] = {0, 0};
    QElapsedTimer m_lastMultiClick;
    QPoint m_lastMultiClickAt;
};

struct Outcome
{
    int failedStep = -1; // -1: none; 0: right after loading
    Difference difference;
};

// Runs the steps over a text, comparing after loading and after every step, up to the first
// difference.
Outcome replay(const QString &text, const std::vector<Step> &steps)
{
    Outcome out;
    Pair pair(text);
    if (!pair.shown()) {
        out.failedStep = 0;
        out.difference = {QStringLiteral("the windows were never shown"), QString(), QString()};
        return out;
    }
    if (std::optional<Difference> d = pair.difference()) {
        out.failedStep = 0;
        out.difference = *d;
        return out;
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
        pair.run(steps[i]);
        if (std::optional<Difference> d = pair.difference()) {
            out.failedStep = int(i + 1);
            out.difference = *d;
            return out;
        }
    }
    return out;
}

QString fieldKind(const QString &field)
{
    return field.section(QLatin1Char(' '), 0, 0);
}

// Drops steps, in halves and then singly, while the same kind of difference still shows.
std::vector<Step> shrink(const QString &text, std::vector<Step> steps, const QString &field)
{
    auto stillFails = [&](const std::vector<Step> &tried) {
        const Outcome o = replay(text, tried);
        return o.failedStep >= 0 && fieldKind(o.difference.field) == fieldKind(field);
    };
    for (std::size_t chunk = std::max<std::size_t>(1, steps.size() / 2); chunk >= 1; chunk /= 2) {
        for (std::size_t start = 0; start < steps.size();) {
            std::vector<Step> tried(steps.begin(), steps.begin() + std::ptrdiff_t(start));
            tried.insert(tried.end(), steps.begin() + std::ptrdiff_t(std::min(steps.size(), start + chunk)),
                         steps.end());
            if (!tried.empty() && stillFails(tried))
                steps = tried;
            else
                start += chunk;
        }
        if (chunk == 1)
            break;
    }
    return steps;
}

// The text area the steps aim at; both windows are this size.
constexpr int areaWidth = 340;
constexpr int areaHeight = 250;

QKeyCombination randomKey(QRandomGenerator &rng)
{
    static const Qt::Key moves[] = {Qt::Key_Left,      Qt::Key_Right,  Qt::Key_Up,     Qt::Key_Down,
                                    Qt::Key_Home,      Qt::Key_End,    Qt::Key_PageUp, Qt::Key_PageDown,
                                    Qt::Key_Left,      Qt::Key_Right,  Qt::Key_Up,     Qt::Key_Down,
                                    Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return, Qt::Key_Backspace};
    static const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::NoModifier, Qt::ShiftModifier,
                                                      Qt::ControlModifier, Qt::ControlModifier | Qt::ShiftModifier};
    static const QKeyCombination commands[] = {
        Qt::ControlModifier | Qt::Key_A,  Qt::ControlModifier | Qt::Key_C,
        Qt::ControlModifier | Qt::Key_X,  Qt::ControlModifier | Qt::Key_V,
        Qt::ControlModifier | Qt::Key_Z,  Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Z,
        Qt::ControlModifier | Qt::Key_Y,  Qt::ControlModifier | Qt::Key_Home,
        Qt::ControlModifier | Qt::Key_End};
    if (rng.bounded(5) == 0)
        return commands[rng.bounded(int(std::size(commands)))];
    const Qt::Key k = moves[rng.bounded(int(std::size(moves)))];
    Qt::KeyboardModifiers m = modifiers[rng.bounded(int(std::size(modifiers)))];
    if (k == Qt::Key_Return || ((k == Qt::Key_Backspace || k == Qt::Key_Delete) && (m & Qt::ShiftModifier)))
        m = Qt::NoModifier;
    return QKeyCombination(m, k);
}

Spot randomPixel(QRandomGenerator &rng)
{
    return {Where::Pixel, rng.bounded(areaWidth), rng.bounded(areaHeight)};
}

// A line near where one paragraph of 32 lines meets the next, or any line.
int randomLine(QRandomGenerator &rng, int lineCount)
{
    static const int borders[] = {31, 32, 33, 63, 64, 65, 95, 96, 97};
    if (rng.bounded(3) > 0) {
        const int line = borders[rng.bounded(int(std::size(borders)))];
        if (line <= lineCount)
            return line;
    }
    return 1 + rng.bounded(lineCount);
}

std::vector<Step> randomSteps(quint32 seed, int count, int lineCount)
{
    QRandomGenerator rng(seed);
    std::vector<Step> steps;
    static const QString typed[] = {QStringLiteral("a"), QStringLiteral(" "),     QStringLiteral("="),
                                    QStringLiteral("["), QStringLiteral("k v=x"), QStringLiteral("word")};
    for (int i = 0; i < count; ++i) {
        Step s;
        const int roll = rng.bounded(100);
        if (roll < 45) {
            s.key = randomKey(rng);
        } else if (roll < 53) {
            s.act = Act::Type;
            s.text = typed[rng.bounded(int(std::size(typed)))];
        } else if (roll < 59) {
            s.act = Act::Jump;
            s.from = {Where::Char, randomLine(rng, lineCount), rng.bounded(3) == 0 ? 0 : rng.bounded(40)};
        } else if (roll < 66) {
            s.act = Act::Click;
            s.from = randomPixel(rng);
        } else if (roll < 69) {
            s.act = Act::ShiftClick;
            s.from = randomPixel(rng);
        } else if (roll < 74) {
            s.act = Act::DoubleClick;
            s.from = randomPixel(rng);
        } else if (roll < 78) {
            s.act = Act::TripleClick;
            s.from = randomPixel(rng);
        } else if (roll < 84) {
            s.act = rng.bounded(4) == 0 ? Act::TripleDrag : Act::Drag;
            s.from = randomPixel(rng);
            s.to = randomPixel(rng);
        } else if (roll < 88) {
            s.act = Act::DragDrop;
            s.from = {Where::Selection, 0, 0};
            s.to = randomPixel(rng);
        } else if (roll < 94) {
            s.act = Act::Wheel;
            s.notches = (1 + rng.bounded(3)) * (rng.bounded(2) ? 1 : -1);
            const int m = rng.bounded(6);
            s.modifiers = m == 0 ? Qt::ControlModifier : m == 1 ? Qt::ShiftModifier : Qt::NoModifier;
        } else {
            s.key = rng.bounded(2) ? QKeyCombination(Qt::ControlModifier, Qt::Key_Backspace)
                                   : QKeyCombination(Qt::ControlModifier, Qt::Key_Delete);
        }
        // Kinds of step left out by hand, while a difference they meet is known.
        static const QStringList without =
            qEnvironmentVariable("QUENVAR_DIFF_WITHOUT").split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (s.act != Act::Key && s.act != Act::Type && without.contains(stepText(s).section(QLatin1Char(' '), 0, 0))) {
            s.act = Act::Click;
            s.from = randomPixel(rng);
        }
        steps.push_back(s);
    }
    return steps;
}

QString failureText(const QString &what, const std::vector<Step> &steps, const Outcome &o)
{
    const QString action =
        o.failedStep == 0 ? QStringLiteral("loading the text") : stepText(steps[std::size_t(o.failedStep - 1)]);
    const std::vector<Step> led(steps.begin(), steps.begin() + o.failedStep);
    return QStringLiteral("%1, step %2 (%3): %4 differs\n  ours:  %5\n  plain: %6\n  steps: %7")
        .arg(what)
        .arg(o.failedStep)
        .arg(action, o.difference.field, o.difference.ours, o.difference.plain, scriptText(led));
}

int linesOf(const QString &text)
{
    return int(text.count(QLatin1Char('\n'))) + 1;
}

// A text holding a file's own separators, which the document keeps as stand-ins.
QString separatorsText()
{
    return QStringLiteral("a=1") + QChar(0x2028) + QStringLiteral("b=2") + QChar(0x2029) + QStringLiteral("c=3") +
           QChar(0xFDD0) + QStringLiteral("d=4") + QChar(0xFDD1) + QStringLiteral("e=5\nlast");
}

} // namespace

class EditorDiffTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        bool ok = false;
        const int lines = qEnvironmentVariableIntValue("QUENVAR_TEST_LINES_PER_PARAGRAPH", &ok);
        if (ok)
            platform::FileTextEdit::setDefaultLinesPerParagraph(lines);
        qInfo("our editor holds up to %d lines per paragraph", platform::FileTextEdit::defaultLinesPerParagraph());
        if (!hasXSelection())
            qInfo("this platform's clipboard has no X selection: the X selection is not compared");
    }

    void theScriptLanguageReadsBackWhatItWrites()
    {
        const QString script = QStringLiteral("key Ctrl+Shift+End*3; type k v=x; jump 33:4; click @5,7; "
                                              "shiftclick 2:end+30; dclick row:-1; tclick sel; drag 1:0 4:2; "
                                              "tdrag 3:1 5:0; dnd sel 32:0; wheel -3 Ctrl");
        QString error;
        const std::optional<std::vector<Step>> steps = parseScript(script, &error);
        QVERIFY2(steps, qPrintable(error));
        QCOMPARE(scriptText(*steps), script);
    }

    void loadingLeavesEverythingAsThePlainEditorDoes_data()
    {
        QTest::addColumn<QString>("text");
        for (const Fixture &f : fixtures())
            QTest::newRow(f.name) << f.text;
        QTest::newRow("30 wrapping lines") << wrappingText();
        QTest::newRow("empty") << QString();
    }
    void loadingLeavesEverythingAsThePlainEditorDoes()
    {
        QFETCH(QString, text);
        Pair pair(text, Pair::Loading::AsTheEditor);
        QVERIFY(pair.shown());
        if (const std::optional<Difference> d = pair.difference())
            QFAIL(qPrintable(QStringLiteral("after loading, %1 differs\n  ours:  %2\n  plain: %3")
                                 .arg(d->field, d->ours, d->plain)));
    }

    void randomInputActsAlike_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("fixture");
        QTest::addColumn<int>("steps");
        int steps = qEnvironmentVariableIntValue("QUENVAR_DIFF_STEPS");
        const QStringList range = qEnvironmentVariable("QUENVAR_DIFF_SEEDS").split(QLatin1Char(':'));
        std::vector<quint32> seeds;
        if (range.size() == 2) {
            for (quint32 i = 0, n = range[1].toUInt(); i < n; ++i)
                seeds.push_back(range[0].toUInt() + i);
        } else {
            seeds = {1, 2, 3, 4, 5, 6, 7, 8};
            steps = steps > 0 ? steps : 400;
        }
        if (steps <= 0)
            steps = 500;
        const int texts = int(fixtures().size());
        for (const quint32 seed : seeds) {
            const int fixture = int(seed % quint32(texts));
            QTest::addRow("seed %u, %s", seed, fixtures()[std::size_t(fixture)].name) << seed << fixture << steps;
        }
    }
    void randomInputActsAlike()
    {
        QFETCH(quint32, seed);
        QFETCH(int, fixture);
        QFETCH(int, steps);
        const QString text = fixtures()[std::size_t(fixture)].text;
        std::vector<Step> script = randomSteps(seed, steps, linesOf(text));
        const Outcome o = replay(text, script);
        if (o.failedStep < 0)
            return;
        QString message = failureText(QStringLiteral("seed %1").arg(seed), script, o);
        if (qEnvironmentVariableIntValue("QUENVAR_DIFF_SHRINK")) {
            const std::vector<Step> led(script.begin(), script.begin() + o.failedStep);
            const std::vector<Step> shortest = shrink(text, led, o.difference.field);
            const Outcome again = replay(text, shortest);
            if (again.failedStep >= 0)
                message += QStringLiteral("\n  shortened: ") +
                           failureText(QStringLiteral("seed %1").arg(seed), shortest, again);
        }
        QFAIL(qPrintable(message));
    }

    // The smallest cases found of differences the random sequences met, each a row.
    void theReducedCasesActAlike_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("script");
        if (qEnvironmentVariableIsSet("QUENVAR_DIFF_SCRIPT")) {
            const std::size_t fixture = std::size_t(qEnvironmentVariableIntValue("QUENVAR_DIFF_FIXTURE"));
            QTest::newRow("by hand") << fixtures().at(std::min(fixture, fixtures().size() - 1)).text
                                     << qEnvironmentVariable("QUENVAR_DIFF_SCRIPT");
            return;
        }
        const QString forty = iniText(40, false);
        const QString hundred = iniText(100, false);
        const QString hundredWithBreak = iniText(100, true);
        const QString words = QStringLiteral("one two\nthree four");
        const QString blanks = QStringLiteral("[s]\nkey=\n\n  x = 1\nname=value");

        const QString five = fixtures().front().text;
        QTest::newRow("a Shift+click after a click on a triple click's lines")
            << five << QStringLiteral("tdrag @111,244 @308,10; click @77,88; shiftclick @58,107");
        QTest::newRow("a Shift+click after a double click at the end")
            << hundred << QStringLiteral("key Ctrl+End; dclick @227,53; shiftclick @333,168");
        QTest::newRow("a key after two drops")
            << forty << QStringLiteral("dnd sel @157,180; dnd sel @71,146; key Down");
        QTest::newRow("a double click past a line's end over a selection")
            << QStringLiteral("k v=x") << QStringLiteral("key Ctrl+A; dclick 1:end+40");
        QTest::newRow("a dragged last line dropped onto the last line of a paragraph")
            << forty << QStringLiteral("key Ctrl+End; key Shift+Home; dnd sel 32:0");
        QTest::newRow("a dragged last line dropped onto the last line of the second paragraph")
            << hundred << QStringLiteral("key Ctrl+End; key Shift+Home; dnd sel 64:0");
        QTest::newRow("a cut last line pasted onto the last line of a paragraph")
            << forty << QStringLiteral("key Ctrl+End; key Shift+Home; key Ctrl+X; jump 32:0; key Ctrl+V");

        QTest::newRow("Ctrl+Backspace at the start of a line joins it to the line before")
            << words << QStringLiteral("key Ctrl+Home; key Down; key Ctrl+Backspace");
        QTest::newRow("Ctrl+Delete in the last word of a line") << words << QStringLiteral("key Right*5; key Ctrl+Del");
        QTest::newRow("Ctrl+Left at the start of a line") << words << QStringLiteral("key Down; key Ctrl+Left");
        QTest::newRow("Ctrl+Right in the last word of a line")
            << words << QStringLiteral("key Right*5; key Ctrl+Right");
        QTest::newRow("Ctrl+Backspace after an empty line")
            << QStringLiteral("one two\n\nthree four") << QStringLiteral("key Down*2; key Ctrl+Backspace");

        QTest::newRow("a double click right of a line's end") << blanks << QStringLiteral("dclick 2:end+40");
        QTest::newRow("a double click on an empty line") << blanks << QStringLiteral("dclick 3:0");
        QTest::newRow("a double click on a leading blank") << blanks << QStringLiteral("dclick 4:0");

        QTest::newRow("a triple click and a drag go by lines") << forty << QStringLiteral("tdrag 5:2 8:3");
        QTest::newRow("a triple click and a Shift+click go by lines")
            << forty << QStringLiteral("tclick 5:2; shiftclick 8:3");
        QTest::newRow("a triple click on an empty last line")
            << QStringLiteral("a=1\nb=2\n") << QStringLiteral("tclick 3:0");
        QTest::newRow("a triple click on an empty document") << QString() << QStringLiteral("tclick @20,10");
        QTest::newRow("a triple click on the bottom row") << hundred << QStringLiteral("tclick row:-1");

        QTest::newRow("a far line put into view below wrapped lines") << hundred << QStringLiteral("jump 90:0");
        QTest::newRow("PageDown below wrapped lines") << hundred << QStringLiteral("key PgDown*3");
        QTest::newRow("Shift+PageDown below wrapped lines") << hundred << QStringLiteral("key Shift+PgDown*3");
        QTest::newRow("three notches of the wheel") << hundred << QStringLiteral("wheel -3");
        QTest::newRow("Return on the bottom row") << hundred << QStringLiteral("click row:-1; key End; key Return*3");
        QTest::newRow("the scroll range of thirty wrapping lines") << wrappingText() << QString();
        QTest::newRow("a key that scrolls the rows of the first paragraph")
            << fixtures()[3].text
            << QStringLiteral("jump 63:5; key Ctrl+Shift+End; type [; key Ctrl+Shift+Home; click @130,24; "
                              "key Ctrl+Del; drag @195,103 @268,240; key Backspace; key Ctrl+End; tclick @62,99; "
                              "type =; key Ctrl+Home; drag @116,8 @88,181; key Ctrl+Backspace; tdrag @39,1 @143,135; "
                              "key Ctrl+Del; key PgDown; click @295,65; wheel -3; drag @314,249 @135,69; wheel 3; "
                              "dnd sel @299,241; wheel 3; key Shift+Up; key Shift+PgUp; key Ctrl+Del; "
                              "drag @90,10 @270,239; key Down");
        QTest::newRow("PageUp from a row within a paragraph")
            << hundredWithBreak
            << QStringLiteral("tclick @294,101; type word; key Shift+PgDown; dclick @93,119; drag @201,37 @320,175; "
                              "dnd sel @218,236; key Ctrl+Del; jump 95:26; drag @247,26 @263,150; key Backspace; "
                              "wheel -3; click @167,220; key PgUp");
        QTest::newRow("a page of the wheel after an undo puts lines back")
            << fixtures()[3].text
            << QStringLiteral("key PgDown; key Ctrl+Shift+End; key Backspace; key Ctrl+Z; wheel 3 Shift");

        QTest::newRow("everything selected paints empty lines and line ends")
            << QStringLiteral("[a]\n\nkey=value\n\n\nlast=1\n") << QStringLiteral("key Ctrl+A");

        const QString hebrew = QStringLiteral("\u05e9\u05dc\u05d5\u05dd=\u05e2\u05d5\u05dc\u05dd\nkey=value\nnext=1");
        QTest::newRow("a line after a right-to-left line is drawn left to right") << hebrew << QString();
        QTest::newRow("the caret on a line after a right-to-left line")
            << hebrew << QStringLiteral("key Down; key End; key Down");
        QTest::newRow("a click on a line after a right-to-left line") << hebrew << QStringLiteral("click 2:3");
    }
    void theReducedCasesActAlike()
    {
        QFETCH(QString, text);
        QFETCH(QString, script);
        QString error;
        const std::optional<std::vector<Step>> steps = parseScript(script, &error);
        QVERIFY2(steps, qPrintable(error));
        const Outcome o = replay(text, *steps);
        if (o.failedStep >= 0)
            QFAIL(qPrintable(failureText(QString::fromLatin1(QTest::currentDataTag()), *steps, o)));
    }

    // A deliberate difference: a file's own U+2028, U+2029, U+FDD0 and U+FDD1 stand in the
    // document as stand-ins, and what is copied and pasted within our editor brings back the
    // originals; the plain editor has no stand-ins and makes line breaks of them.
    void copyingKeepsAFilesOwnSeparatorsWhichThePlainEditorTurnsIntoLineBreaks()
    {
        const QString text = separatorsText();
        Pair pair(text);
        QVERIFY(pair.shown());
        for (const char *script : {"key Ctrl+A; key Ctrl+C; key Ctrl+End; key Return; key Ctrl+V"}) {
            QString error;
            const std::optional<std::vector<Step>> steps = parseScript(QString::fromLatin1(script), &error);
            QVERIFY2(steps, qPrintable(error));
            for (const Step &s : *steps)
                pair.run(s);
        }
        const auto *ours = static_cast<platform::FileTextEdit *>(pair.ours());
        QCOMPARE(ours->fileText(), text + QLatin1Char('\n') + text);
        QVERIFY(!pair.plain()->toPlainText().contains(QChar(0x2029)));
    }
};

QTEST_MAIN(EditorDiffTest)
#include "tst_editordiff.moc"
