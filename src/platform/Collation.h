// The order of names in a listing: the user's locale, case ignored; names that collate
// equal but differ stay apart, in byte order.
#pragma once

#include <QByteArray>
#include <QCollator>
#include <QString>

namespace platform {

class NameCollation
{
public:
    NameCollation();

    // Negative, zero or positive as a sorts before, with or after b. Zero only for equal bytes.
    int compare(const QString &a, const QByteArray &aBytes, const QString &b, const QByteArray &bBytes) const;

private:
    QCollator m_collator;
};

} // namespace platform
