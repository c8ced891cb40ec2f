/*
 * Keeps at most one Qt translator of its own installed and maps language names to locales. The
 * translator is a direct child of the application object and is found again by its object name, so
 * no pointer is held between calls.
 */
#include "platform/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {

const QString kTranslatorName = QStringLiteral("qtTranslations");

QTranslator* installedTranslator() {
    QCoreApplication* app = QCoreApplication::instance();
    return app ? app->findChild<QTranslator*>(kTranslatorName, Qt::FindDirectChildrenOnly)
               : nullptr;
}

void removeInstalled() {
    if (QTranslator* old = installedTranslator()) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
}

}  // namespace

bool UseQtTranslations(const QLocale& locale) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        return false;
    }
    if (locale.language() == QLocale::English || locale.language() == QLocale::C) {
        removeInstalled();
        return true;
    }
    auto translator = std::make_unique<QTranslator>();
    // "qt_<lang>" gathers the catalogues of every Qt module that has one.
    if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Left in place, the old catalogue would go on showing the previous language instead of
        // English.
        removeInstalled();
        return false;
    }
    removeInstalled();
    // installedTranslator searches by this name and parent; without them the next call would leave
    // this translator installed beside its successor. The parent also owns it, hence the release
    // below.
    translator->setObjectName(kTranslatorName);
    translator->setParent(app);
    QCoreApplication::installTranslator(translator.release());
    return true;
}

QLocale LocaleForLanguageName(const QString& name) {
    const QString wanted = name.trimmed();
    // Without this check an empty name would match any locale whose native name is empty.
    if (wanted.isEmpty()) {
        return QLocale::c();
    }
    for (int i = QLocale::AnyLanguage + 1; i <= QLocale::LastLanguage; ++i) {
        const auto language = static_cast<QLocale::Language>(i);
        if (language == QLocale::C) {
            continue;
        }
        const QLocale locale(language);
        if (locale.language() != language) {
            continue;  // no locale data for it
        }
        // The first match in enum order wins: "german" equals "German" here, and "deutsch" equals
        // the native name.
        if (QLocale::languageToString(language).compare(wanted, Qt::CaseInsensitive) == 0 ||
            locale.nativeLanguageName().compare(wanted, Qt::CaseInsensitive) == 0) {
            return locale;
        }
    }
    return QLocale::c();
}
