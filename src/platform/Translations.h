// The user's language: the program's own catalog and Qt's translations for it.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Installs on the application the translations for the user's interface languages (most
// preferred first, as QLocale::uiLanguages() gives them), before any widget is made. The first
// language that is English (the language the texts are written in) or that the program has a
// catalog for is the language of the whole program: its own texts (catalog_LANG.qm from the
// first of folders that holds one) and Qt's (its dialogs' buttons, from Qt's translations
// folder) alike. Where the program has none of the languages before English, its texts stay
// as written and Qt's speak the first of them that Qt has. Returns the program's language, or
// an empty name when its texts stay as written.
QString installTranslations(const QStringList &languages, const QString &catalog, const QStringList &folders);

// The program's own catalogs: where the installation puts them, beside the program's
// folder, then the ones built into the program.
QStringList programTranslationFolders();

} // namespace platform
