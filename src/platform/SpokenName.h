// The accessible name of a control that shows one value, spoken with that value.
#pragma once

#include <QString>

class QObject;

namespace platform {

// A screen reader on Linux hears a control's name, its role and its states, but not the text
// value that Qt keeps beside them (Qt 6.4 hands AT-SPI no value for a combo box or a status
// bar). So a control that shows one value carries it in its name: the format's %1 stands for
// the value shown. Without a format the name is the value alone.
class SpokenName final
{
public:
    const QString &format() const { return m_format; }
    void setFormat(const QString &format) { m_format = format; }

    QString text(const QString &value) const;

private:
    QString m_format;
};

// Tells a screen reader that the control's name changed.
void announceNameChange(QObject *control);

} // namespace platform
