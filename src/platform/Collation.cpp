// Locale collation with case ignored, ties broken by the names' bytes.
#include "platform/Collation.h"

namespace platform {

NameCollation::NameCollation() : m_collator(QLocale())
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

int NameCollation::compare(const QString &a, const QByteArray &aBytes, const QString &b, const QByteArray &bBytes) const
{
    const int order = m_collator.compare(a, b);
    if (order != 0)
        return order;
    return aBytes.compare(bBytes);
}

} // namespace platform
