// Loading the catalogs of the user's language through QTranslator.
#include "platform/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include <memory>

namespace platform {
namespace {

// The translators installed last, owned by the application; installing again replaces them.
QPointer<QTranslator> s_program;
QPointer<QTranslator> s_qt;

// The program's catalog for language, from the first folder that has one.
std::unique_ptr<QTranslator> programCatalog(const QLocale &language, const QString &catalog, const QStringList &folders)
{
    auto translator = std::make_unique<QTranslator>();
    for (const QString &folder : folders) {
        if (translator->load(language, catalog, QStringLiteral("_"), folder))
            return translator;
    }
    return nullptr;
}

// Qt's own catalog for language, from Qt's translations folder.
std::unique_ptr<QTranslator> qtCatalog(const QLocale &language)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(language, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    return translator;
}

void install(QPointer<QTranslator> &slot, std::unique_ptr<QTranslator> translator)
{
    delete slot.data(); // which takes it off the application
    slot = translator.release();
    if (slot) {
        slot->setParent(QCoreApplication::instance());
        QCoreApplication::installTranslator(slot);
    }
}

} // namespace

QString installTranslations(const QStringList &languages, const QString &catalog, const QStringList &folders)
{
    // Qt's catalog for the first language Qt has one for, should the program have none of the
    // user's languages: its dialogs then speak the user's language around the program's texts
    // as written, as in every Qt program.
    std::unique_ptr<QTranslator> qtAlone;
    for (const QString &name : languages) {
        const QLocale language(name);
        // The texts are written in English: they stay as they are for a reader who prefers
        // English, or who asked for no language at all ("C"), whatever comes later in the list.
        if (language.language() == QLocale::English || language.language() == QLocale::C)
            break;
        std::unique_ptr<QTranslator> program = programCatalog(language, catalog, folders);
        std::unique_ptr<QTranslator> qt = qtCatalog(language);
        if (!program) {
            if (!qtAlone)
                qtAlone = std::move(qt);
            continue;
        }
        // Qt's dialogs speak the program's language, where Qt's translations are installed.
        install(s_qt, std::move(qt));
        install(s_program, std::move(program));
        return name;
    }
    install(s_qt, std::move(qtAlone));
    install(s_program, nullptr);
    return QString();
}

QStringList programTranslationFolders()
{
    return {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(QUENVAR_TRANSLATIONS_DIR)),
            QStringLiteral(":/i18n")};
}

} // namespace platform
