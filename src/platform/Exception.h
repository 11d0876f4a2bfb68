// The error types every part of Quenvar raises, and the silent abort.
#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Base of every error the program raises; carries the text the error report shows.
class Exception : public std::exception
{
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Ends a handler without an error report: the user already said no.
class EAbort : public Exception
{
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};
