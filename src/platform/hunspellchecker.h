#pragma once

#include "platform/spellchecker.h"

#include <memory>

class Hunspell;

// Hunspell with one of the dictionaries the desktop installed (Debian's hunspell-* packages
// put them into /usr/share/hunspell). Words go to the dictionary in its own encoding.
class HunspellChecker : public ISpellChecker {
public:
    ~HunspellChecker() override;

    // Null when no dictionary for the language ("de_DE") is installed.
    static std::unique_ptr<HunspellChecker> open(const QString& language,
                                                 const QStringList& folders = defaultFolders());
    static QStringList defaultFolders();
    // Languages with both files of a dictionary installed ("de_DE", "en_US", ...), sorted.
    static QStringList installedLanguages(const QStringList& folders = defaultFolders());

    bool isCorrect(const QString& word) override;
    QStringList suggestions(const QString& word) override;

private:
    HunspellChecker(std::unique_ptr<Hunspell> engine, bool utf8);
    QByteArray encode(const QString& word) const;
    QString decode(const std::string& word) const;

    std::unique_ptr<Hunspell> engine_;
    bool utf8_;
};
