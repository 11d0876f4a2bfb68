// Case-insensitive wildcard masks ("*" any run, "?" any one character) over native names.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace platform {

class WildcardMask
{
public:
    WildcardMask() = default;
    explicit WildcardMask(const QString &pattern);

    const QString &pattern() const { return m_pattern; }

    // Whether a name, as the file system's bytes, matches. An empty mask matches nothing;
    // "*.*" matches every name, and a trailing ".*" also matches a name without that dot.
    bool matches(const char *name, qsizetype length) const;
    bool matches(const QByteArray &name) const { return matches(name.constData(), name.size()); }

private:
    QString m_pattern;
    // ASCII patterns match ASCII names byte by byte; anything else goes through case folding.
    bool m_asciiPattern = false;
    QByteArray m_asciiLower;
    QByteArray m_asciiLowerShort; // without the trailing ".*", when there is one
    // "*" followed by ASCII letters alone ("*.ini"), matched from the end of the name.
    QByteArray m_asciiSuffix;
    bool m_suffixOnly = false;
    QList<char32_t> m_folded;
    QList<char32_t> m_foldedShort;
    bool m_hasShort = false;
};

} // namespace platform
