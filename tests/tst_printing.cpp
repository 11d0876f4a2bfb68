// Printing a document window to PDF through the print seam, and reading the pages back with
// pdftotext: the text's size on paper, its wrapping at the page's edge, and the page count.
#include "FrameFixture.h"
#include "platform/Printing.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>

namespace {

// A word's box in points, with y growing downwards from the top of the page.
struct Word
{
    double xMin, yMin, xMax, yMax;
    QString text;
};

struct Page
{
    double width = 0, height = 0;
    QList<Word> words;
};

// The pages of a PDF with every word's box, in points.
QList<Page> readPages(const QString &pdf)
{
    QByteArray html;
    // With -bbox pdftotext writes one tag per page and per word, and "-" sends them to standard
    // output. If it fails, the list is empty, which the tests' page and word checks catch.
    if (runCommand(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}, &html) != 0)
        return {};
    QList<Page> pages;
    // One pattern with two alternatives, so that pages and words are met in document order: groups
    // 1 and 2 belong to a page, 3 to 7 to a word.
    static const QRegularExpression tag(
        QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" )re"
                       R"re(xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (const QRegularExpressionMatch &m : tag.globalMatch(QString::fromUtf8(html))) {
        // Group 1 is filled only for a page tag. A word is added to the page opened last, and one
        // found before any page is dropped.
        if (!m.captured(1).isEmpty())
            pages.append({m.captured(1).toDouble(), m.captured(2).toDouble(), {}});
        else if (!pages.isEmpty())
            pages.last().words.append({m.captured(3).toDouble(), m.captured(4).toDouble(), m.captured(5).toDouble(),
                                       m.captured(6).toDouble(), m.captured(7)});
    }
    return pages;
}

// The distinct lines of a page, told apart by where their words start from the top.
int linesOn(const Page &page)
{
    // Rounding to whole points lets words of one line count as one, even when their boxes differ
    // by a fraction.
    QList<int> tops;
    for (const Word &w : page.words)
        tops.append(qRound(w.yMin));
    std::sort(tops.begin(), tops.end());
    // std::unique drops only neighbouring duplicates, hence the sort: tops of 84, 72, 72 become
    // 72, 72, 84 and count as two lines.
    return int(std::unique(tops.begin(), tops.end()) - tops.begin());
}

} // namespace

// Each test prints a made-up text through print() and judges the resulting PDF by counting and
// measuring its words.
class PrintingTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FrameFixture> m_f;

    // Opens the text in a document window and prints it through File > Print.
    QList<Page> print(const QByteArray &text)
    {
        TEditForm *doc = m_f->open(m_f->file(QStringLiteral("print.ini"), text));
        if (!doc)
            return {};
        const QString pdf = m_f->dir().filePath(QStringLiteral("out.pdf"));
        // A test can print twice to the same name; without this, a second printing that failed
        // would be judged by the first one's pages.
        QFile::remove(pdf);
        platform::setPrintToFile(pdf);
        doc->Print1->trigger();
        // The target is a setting of the platform layer, not of the document, so it is cleared
        // straight after use.
        platform::setPrintToFile(QString());
        if (!m_f->prompts().errors().isEmpty())
            qWarning("printing failed: %s", qPrintable(m_f->prompts().errors().join(QLatin1Char(' '))));
        return readPages(pdf);
    }

    static QByteArray numberedLines(int count)
    {
        QByteArray text;
        // No line has a space in it, so pdftotext finds exactly one word per line, as long as the
        // line is not wrapped.
        for (int i = 1; i <= count; ++i)
            text += "key" + QByteArray::number(i) + "=value" + QByteArray::number(i) + "\r\n";
        return text;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip here skips the whole class, since without the tool there is nothing to judge the
        // pages by.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
    }
    void init() { m_f = std::make_unique<FrameFixture>(); }
    void cleanup() { m_f.reset(); }

    void theTextIsPrintedAtTheEditorsSizeOverAsManyPagesAsItTakes()
    {
        const QList<Page> pages = print(numberedLines(402));
        QVERIFY(pages.size() > 1);
        // The editor's 12-pixel font is 9 points on paper; a word's box is a little taller.
        QList<double> heights;
        int words = 0;
        for (const Page &page : pages) {
            QVERIFY(!page.words.isEmpty());
            for (const Word &w : page.words) {
                heights.append(w.yMax - w.yMin);
                QVERIFY(w.xMax <= page.width && w.yMax <= page.height);
            }
            words += int(page.words.size());
        }
        // One word per line, so a line lost or printed twice at a page break would change the sum.
        QCOMPARE(words, 402);
        std::sort(heights.begin(), heights.end());
        // The median is not moved by a few boxes of unusual height.
        const double median = heights.at(heights.size() / 2);
        QVERIFY2(median > 8.0 && median < 12.5, qPrintable(QString::number(median)));
        // Pages follow one another: each full page holds the same number of lines.
        const int perPage = linesOn(pages.first());
        // Division rounded up: if a page held 70 lines, (402 + 69) / 70 gives 6 pages, five full
        // ones and one with the remaining 52.
        QCOMPARE(int(pages.size()), (402 + perPage - 1) / perPage);
    }

    void aLineWiderThanThePageIsWrappedWithinIt()
    {
        QByteArray text = "[wide]\r\nwords=";
        for (int i = 0; i < 200; ++i)
            text += "word" + QByteArray::number(i) + ' ';
        // 1500 letters without a space can't be wrapped between words and have to be broken
        // inside. No other word in the text contains an x.
        text += "\r\nunbroken=" + QByteArray(1500, 'x') + "\r\n";
        const QList<Page> pages = print(text);
        QVERIFY(!pages.isEmpty());
        int xs = 0;
        for (const Page &page : pages) {
            QVERIFY(linesOn(page) > 3);
            for (const Word &w : page.words) {
                QVERIFY2(w.xMin >= 0 && w.xMax <= page.width + 0.5, qPrintable(w.text));
                // The long run comes back as several words, one per printed line, so its letters
                // are added up instead of looking for it whole.
                xs += int(w.text.count(QLatin1Char('x')));
            }
        }
        QCOMPARE(xs, 1500);
    }

    void aWrappedLineAcrossTheEndOfAPageIsPrintedWhole_data()
    {
        QTest::addColumn<int>("linesBefore");
        // Different starting points move the place where the page ends within the wrapped line.
        for (int before : {70, 78, 79})
            QTest::addRow("%d lines before", before) << before;
    }
    void aWrappedLineAcrossTheEndOfAPageIsPrintedWhole()
    {
        QFETCH(int, linesBefore);
        // "words=" has no space after it and so forms one word with "word0"; the line still counts
        // as 300.
        QByteArray text = numberedLines(linesBefore) + "words=";
        for (int i = 0; i < 300; ++i)
            text += "word" + QByteArray::number(i) + ' ';
        text += "\r\n" + numberedLines(100);
        int words = 0;
        for (const Page &page : print(text))
            words += int(page.words.size());
        // With 70 lines before, that makes 470 words. A part of the wrapped line cut off at the
        // page's end, or repeated on the next, would change it.
        QCOMPARE(words, linesBefore + 300 + 100);
    }

    void aTextThatFillsItsLastPageExactlyPrintsNoBlankSheet()
    {
        // The page's capacity is measured, not assumed. If the printing failed, value(0) is an
        // empty page with 0 lines, which the next check catches.
        const int perPage = linesOn(print(numberedLines(200)).value(0));
        QVERIFY(perPage > 10);
        // The text ends in a line break, so the editor has an empty last line after two full
        // pages. That line must not start a third one.
        const QList<Page> pages = print(numberedLines(2 * perPage));
        QCOMPARE(int(pages.size()), 2);
        QCOMPARE(linesOn(pages.last()), perPage);
    }
};

QTEST_MAIN(PrintingTest)
#include "tst_printing.moc"
