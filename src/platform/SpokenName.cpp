// The accessible name of a control that shows one value.
#include "platform/SpokenName.h"

#include <QAccessible>

namespace platform {

QString SpokenName::text(const QString &value) const
{
    // A blank value (a status line's " ") leaves the format's words alone.
    const QString shown = value.trimmed();
    return m_format.isEmpty() ? shown : m_format.arg(shown).trimmed();
}

void announceNameChange(QObject *control)
{
    QAccessibleEvent event(control, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

} // namespace platform
