#pragma once

#include <QLocale>
#include <QString>

// Qt's own texts (the context menus of text fields, standard buttons and dialogs) in the
// program's language rather than in English.

// Installs Qt's catalogue for the locale's language in place of the one installed before;
// English needs none. False when no catalogue for that language is installed: Qt's English
// texts then show.
bool UseQtTranslations(const QLocale& locale);

// The locale of a language as language packs name it, in its own language ("Deutsch") or in
// English ("German"), in any letter case; QLocale::c() when no language has that name.
QLocale LocaleForLanguageName(const QString& name);
