// Part of an editor's document as it stood, kept small until asked for.
#include "platform/TextSnapshot.h"

#include "platform/LineGrouping.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <utility>

namespace platform {
namespace {

const QString &plainText()
{
    static const QString format = QStringLiteral("text/plain");
    return format;
}

// The loops below go over runs of this many characters, so that the compiler makes each run
// a few vector instructions (a loop of a fixed count, with nothing left over, is one it
// vectorizes at every optimisation level), and the rest one by one.
constexpr qsizetype run = 64;

// The two separators differ in the lowest bit only.
static_assert((paragraphSeparator & ~1) == lineSeparator);
inline char16_t brokenLine(char16_t c)
{
    return (c & 0xFFFE) == lineSeparator ? char16_t(u'\n') : c;
}

// Copies units with their line breaks as '\n' and gives every bit any of them has: more
// than Latin-1's when one is beyond it. Into one byte a character (char) only where every one
// is Latin-1.
template <typename Unit>
char16_t copyBroken(const char16_t *__restrict from, Unit *__restrict to, qsizetype length)
{
    char16_t bits = 0;
    qsizetype i = 0;
    for (; i + run <= length; i += run) {
        for (qsizetype k = 0; k < run; ++k) {
            const char16_t c = brokenLine(from[i + k]);
            bits |= c;
            to[i + k] = Unit(c);
        }
    }
    for (; i < length; ++i) {
        const char16_t c = brokenLine(from[i]);
        bits |= c;
        to[i] = Unit(c);
    }
    return bits;
}

// The document's text of [from, to) paragraph by paragraph, each a copy small enough that the
// next reuses its memory while it is still in the processor's cache. A paragraph's end within
// the range comes as its paragraph separator. (A text cursor would lay out every paragraph
// that it is put in.)
template <typename F>
void forEachPiece(const QTextDocument &document, int from, int to, F f)
{
    static const QString paragraphEnd(QChar{paragraphSeparator});
    QTextBlock block = document.findBlock(from);
    for (int position = block.position(); block.isValid() && position < to;
         position += block.length(), block = block.next()) {
        const QString text = block.text();
        const int start = std::max(from, position);
        const int end = std::min(to, position + int(text.size()));
        if (end > start)
            f(start - from, reinterpret_cast<const char16_t *>(text.utf16()) + (start - position), end - start);
        const int separator = position + int(text.size());
        if (separator >= from && separator < to)
            f(separator - from, reinterpret_cast<const char16_t *>(paragraphEnd.utf16()), 1);
    }
}

QString putBack(QString text, const std::vector<StandIn> &standIns)
{
    if (!standIns.empty()) {
        char16_t *units = reinterpret_cast<char16_t *>(text.data());
        for (const StandIn &standIn : standIns)
            units[standIn.position] = standIn.character;
    }
    return text;
}

} // namespace

void separatorsToLineBreaks(char16_t *units, qsizetype size)
{
    qsizetype i = 0;
    for (; i + run <= size; i += run) {
        for (qsizetype k = 0; k < run; ++k)
            units[i + k] = brokenLine(units[i + k]);
    }
    for (; i < size; ++i)
        units[i] = brokenLine(units[i]);
}

void breakLines(QString &text, const std::vector<StandIn> &standIns)
{
    char16_t *units = reinterpret_cast<char16_t *>(text.data());
    separatorsToLineBreaks(units, text.size());
    for (const StandIn &standIn : standIns)
        units[standIn.position] = standIn.character;
}

TextSnapshot::TextSnapshot(const QTextDocument &document, int from, int to, std::vector<StandIn> standIns,
                           const std::vector<qsizetype> &leftOut)
    : m_latin1(qsizetype(to - from), Qt::Uninitialized), m_standIns(std::move(standIns))
{
    forEachPiece(document, from, to, [this](qsizetype at, const char16_t *units, qsizetype length) {
        if (m_text.isNull()) {
            if (copyBroken(units, m_latin1.data() + at, length) <= 0xFF)
                return;
            widen(at); // this piece holds more than Latin-1: the whole text is kept as it is
        }
        copyBroken(units, reinterpret_cast<char16_t *>(m_text.data()) + at, length);
    });
    if (!leftOut.empty())
        takeOut(leftOut);
}

void TextSnapshot::takeOut(const std::vector<qsizetype> &positions)
{
    if (m_text.isNull())
        m_latin1.resize(leaveOut(m_latin1.data(), m_latin1.size(), positions));
    else
        m_text.resize(leaveOut(reinterpret_cast<char16_t *>(m_text.data()), m_text.size(), positions));
    for (StandIn &standIn : m_standIns) {
        const auto before = std::lower_bound(positions.begin(), positions.end(), standIn.position);
        standIn.position -= before - positions.begin();
    }
}

TextSnapshot::TextSnapshot(QString text) : m_text(std::move(text)) {}

void TextSnapshot::widen(qsizetype length)
{
    const qsizetype size = m_latin1.size();
    m_text = QString(size, Qt::Uninitialized);
    char16_t *units = reinterpret_cast<char16_t *>(m_text.data());
    for (qsizetype i = 0; i < length; ++i)
        units[i] = char16_t(static_cast<unsigned char>(m_latin1.at(i)));
    m_latin1 = QByteArray();
}

QString TextSnapshot::text() const
{
    // Made anew from the Latin-1 at every call: a copy pasted once is not kept twice over.
    if (m_text.isNull())
        return putBack(QString::fromLatin1(m_latin1), m_standIns);
    if (!m_standIns.empty()) {
        m_text = putBack(std::move(m_text), m_standIns);
        m_standIns = {};
    }
    return m_text;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a range, from and to as everywhere.
OfferedText::OfferedText(int from, int to, Maker make) : m_make(std::move(make)), m_from(from), m_to(to) {}

OfferedText::~OfferedText() = default;

bool OfferedText::follow(int position, int removed, int added)
{
    if (position + removed <= m_from) {
        m_from += added - removed;
        m_to += added - removed;
        return true;
    }
    return position >= m_to;
}

void OfferedText::keep(std::shared_ptr<const TextSnapshot> copy)
{
    m_kept = std::move(copy);
    m_make = {};
}

void OfferedText::giveUp()
{
    m_kept.reset();
    m_make = {};
}

bool OfferedText::hasFormat(const QString &mimeType) const
{
    return formats().contains(mimeType);
}

QStringList OfferedText::formats() const
{
    QStringList all = QMimeData::formats();
    if ((m_make || m_kept) && !all.contains(plainText()))
        all.prepend(plainText());
    return all;
}

QVariant OfferedText::retrieveData(const QString &mimeType, QMetaType type) const
{
    if (mimeType != plainText() || QMimeData::formats().contains(plainText()))
        return QMimeData::retrieveData(mimeType, type);
    if (m_make) {
        if (std::optional<QString> made = m_make(m_from, m_to))
            m_kept = std::make_shared<const TextSnapshot>(*std::move(made));
        m_make = {};
    }
    return m_kept ? QVariant(m_kept->text()) : QVariant();
}

} // namespace platform
