// TextSnapshot and OfferedText: part of an editor's document as it stood when copied, kept
// small until someone asks for its text, and a selection's text offered before it is copied.
#pragma once

#include <QByteArray>
#include <QMimeData>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTextDocument;

namespace platform {

// A character of the document that stands in for another: where it is in a text, and what
// the text is to hold there.
struct StandIn
{
    qsizetype position;
    char16_t character;
};

// Turns every paragraph and line separator of the units into '\n', in place. It runs over
// every character of a copied or saved text, so it is written for vector code: no branch.
void separatorsToLineBreaks(char16_t *units, qsizetype size);

// Moves the units down over the positions given (in order, each below size), which are left
// out; gives how many units are left.
template <typename Unit>
qsizetype leaveOut(Unit *units, qsizetype size, const std::vector<qsizetype> &positions)
{
    if (positions.empty())
        return size;
    qsizetype kept = positions.front();
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const qsizetype next = i + 1 < positions.size() ? positions[i + 1] : size;
        for (qsizetype at = positions[i] + 1; at < next; ++at)
            units[kept++] = units[at];
    }
    return kept;
}

// Turns the document's line breaks (paragraph and line separators) into '\n', in place, and
// then puts each stand-in's character where it stands: a stand-in may be a line separator.
void breakLines(QString &text, const std::vector<StandIn> &standIns);

// The text of [from, to) of a document as it is now, line breaks as '\n' and the stand-ins'
// characters put back. It is taken from the document paragraph by paragraph, and while every
// character is Latin-1 (as in most files) it is kept one byte a character, half the memory of
// the document's text, and made into a string each time it is asked for. The positions left
// out (counted from from, in order) are no part of the text.
class TextSnapshot final
{
public:
    TextSnapshot(const QTextDocument &document, int from, int to, std::vector<StandIn> standIns,
                 const std::vector<qsizetype> &leftOut = {});
    // A text made already.
    explicit TextSnapshot(QString text);
    Q_DISABLE_COPY_MOVE(TextSnapshot)
    ~TextSnapshot() = default;

    QString text() const;

private:
    void widen(qsizetype length);
    void takeOut(const std::vector<qsizetype> &positions);

    QByteArray m_latin1;    // the text, where it is all Latin-1
    mutable QString m_text; // or else the text
    mutable std::vector<StandIn> m_standIns;
};

// A selection's text as the editor offers it to the clipboard, to the window system's
// selection or to a drag, as plain text. The window system asks for it only when another
// program pastes it, and a selection may be offered at every key that extends it: until it is
// asked for it is only a range of the editor's document, moved along by the edits before it,
// and then made and kept. The editor has it keep a copy where it must not change, and has it
// give up when the text in its range is edited before anyone asked for it.
class OfferedText final : public QMimeData
{
public:
    // Makes the text of a range of the editor's document as it is now; nothing while the
    // document is amid an edit that the range has not yet followed.
    using Maker = std::function<std::optional<QString>(int from, int to)>;

    OfferedText(int from, int to, Maker make);
    Q_DISABLE_COPY_MOVE(OfferedText)
    ~OfferedText() override;

    // Neither made, nor copied, nor given up: still the range.
    bool isLive() const { return bool(m_make); }
    int from() const { return m_from; }
    int to() const { return m_to; }
    // The document's text changed at [position, position + removed), now added characters
    // long: the range moves along, unless the change reaches into it (false).
    bool follow(int position, int removed, int added);
    // From now on the text of this copy, whatever becomes of the document.
    void keep(std::shared_ptr<const TextSnapshot> copy);
    // Nothing any more: the text it stood for is gone.
    void giveUp();

    bool hasFormat(const QString &mimeType) const override;
    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    mutable Maker m_make;
    int m_from;
    int m_to;
    mutable std::shared_ptr<const TextSnapshot> m_kept;
};

} // namespace platform
