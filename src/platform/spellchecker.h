#pragma once

#include <QString>
#include <QStringList>

// A dictionary that knows whether a word is spelt right and what else it might be.
class ISpellChecker {
public:
    virtual ~ISpellChecker() = default;
    virtual bool isCorrect(const QString& word) = 0;
    virtual QStringList suggestions(const QString& word) = 0;
};
