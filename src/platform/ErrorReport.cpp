// The error box behind guarded().
#include "platform/ErrorReport.h"

#include "platform/Exception.h"
#include "platform/Prompts.h"

#include <QApplication>

namespace platform {

void reportError(const QString &message)
{
    Prompt prompt;
    prompt.caption = QApplication::applicationDisplayName();
    // An empty message stays empty rather than becoming a lone full stop; "Disk full" gains one,
    // "Disk full." stays.
    prompt.text = message.endsWith(QLatin1Char('.')) || message.isEmpty() ? message : message + QLatin1Char('.');
    prompt.buttons = Buttons::Ok;
    prompt.defaultAnswer = Answer::Ok;
    prompt.icon = Icon::Error;
    ask(QApplication::activeWindow(), prompt);
}

void reportCurrentException() noexcept
{
    // Sibling catch clauses don't cover each other, so this outer try takes what reportError
    // throws; escaping a noexcept function would terminate.
    try {
        try {
            // Rethrows the exception in flight to sort it by type, so call this only while one is
            // being handled. EAbort derives from Exception and must be caught first.
            throw;
        } catch (const EAbort &) {
        } catch (const Exception &e) {
            reportError(e.message());
        } catch (const std::exception &e) {
            reportError(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            reportError(QCoreApplication::translate("platform::ErrorReport", "Unknown error"));
        }
    } catch (...) {
        // Showing the report failed as well; there is nobody left to tell.
    }
}

} // namespace platform
