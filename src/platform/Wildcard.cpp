// Wildcard matching with "*" and "?", case ignored, for ASCII and for every other script.
#include "platform/Wildcard.h"

#include <QStringDecoder>

namespace platform {
namespace {

inline char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// The classic matcher: on a mismatch, let the last "*" swallow one more character.
template <typename Char, typename Equal>
bool wildcardMatch(const Char *p, qsizetype pn, const Char *s, qsizetype sn, Equal equal)
{
    // pi and si walk the pattern and the name; star is the last "*" met (-1 for none) and mark is
    // where the name's part after it is being tried. "*ab" on "aab": "a" matches, "b" meets "a",
    // so mark becomes 1 and "ab" is tried again from there.
    qsizetype pi = 0, si = 0, star = -1, mark = 0;
    while (si < sn) {
        // Tested before equal(), or a "*" in the name itself would use up the pattern's star as a
        // plain character.
        if (pi < pn && p[pi] == Char('*')) {
            star = pi++;
            mark = si;
        } else if (pi < pn && (p[pi] == Char('?') || equal(p[pi], s[si]))) {
            ++pi;
            ++si;
        } else if (star >= 0) {
            pi = star + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    // The name is used up, so what is left of the pattern must be able to match nothing: "a*"
    // takes "a", "a?" does not.
    while (pi < pn && p[pi] == Char('*'))
        ++pi;
    return pi == pn;
}

// Whole code points rather than UTF-16 units, so that "?" takes one character beyond the BMP and
// not half a surrogate pair.
QList<char32_t> folded(const QString &text)
{
    const QList<uint> ucs4 = text.toCaseFolded().toUcs4();
    return QList<char32_t>(ucs4.cbegin(), ucs4.cend());
}

} // namespace

WildcardMask::WildcardMask(const QString &pattern) : m_pattern(pattern)
{
    if (pattern.isEmpty())
        return;
    // "readme.*" is also to match "readme", so the pattern without its ".*" is kept as a second
    // one to try.
    m_hasShort = pattern.endsWith(QLatin1String(".*"));
    const QString shortPattern = m_hasShort ? pattern.chopped(2) : QString();
    m_asciiPattern = std::all_of(pattern.cbegin(), pattern.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (m_asciiPattern) {
        m_asciiLower = pattern.toLatin1().toLower();
        m_asciiLowerShort = shortPattern.toLatin1().toLower();
    }
    const QString tail = pattern.mid(1);
    // "*.txt" qualifies with the tail ".txt"; a lone "*" has an empty tail and goes to the general
    // matcher.
    m_suffixOnly = m_asciiPattern && !m_hasShort && pattern.startsWith(QLatin1Char('*')) && !tail.isEmpty() &&
                   !tail.contains(QLatin1Char('*')) && !tail.contains(QLatin1Char('?'));
    if (m_suffixOnly)
        m_asciiSuffix = tail.toLatin1().toLower();
    m_folded = folded(pattern);
    m_foldedShort = folded(shortPattern);
}

bool WildcardMask::matches(const char *name, qsizetype length) const
{
    if (m_pattern.isEmpty())
        return false;
    if (m_suffixOnly) {
        // Only the name's last characters matter. When they are ASCII they compare byte for
        // byte; a non-ASCII character there (it may fold to ASCII) takes the full way below.
        const qsizetype n = m_asciiSuffix.size();
        if (length < n)
            return false;
        const char *tail = name + length - n;
        // In UTF-8 a byte below 0x80 is always a whole character, so the tail cannot begin inside
        // one.
        if (std::all_of(tail, tail + n, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            for (qsizetype i = 0; i < n; ++i) {
                if (lowerAscii(tail[i]) != m_asciiSuffix[i])
                    return false;
            }
            return true;
        }
    }
    const bool asciiName =
        std::all_of(name, name + length, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // Both must be ASCII: a Kelvin sign in the pattern folds to "k" and can match an ASCII name.
    if (asciiName && m_asciiPattern) {
        auto equal = [](char p, char s) { return p == lowerAscii(s); };
        return wildcardMatch(m_asciiLower.constData(), m_asciiLower.size(), name, length, equal) ||
               (m_hasShort &&
                wildcardMatch(m_asciiLowerShort.constData(), m_asciiLowerShort.size(), name, length, equal));
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QList<char32_t> text = folded(utf8.decode(QByteArrayView(name, length)));
    auto equal = [](char32_t p, char32_t s) { return p == s; };
    return wildcardMatch(m_folded.constData(), m_folded.size(), text.constData(), text.size(), equal) ||
           (m_hasShort &&
            wildcardMatch(m_foldedShort.constData(), m_foldedShort.size(), text.constData(), text.size(), equal));
}

} // namespace platform
