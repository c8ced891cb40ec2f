#pragma once

#include "platform/spellchecker.h"

#include <QList>
#include <QString>
#include <QStringList>

// Which words of a talk line to underline. Only words of letters count: links, addresses,
// commands ("/msg"), words with digits, all-capital abbreviations and the nicknames of the
// room are left alone, since no dictionary knows them.
struct WordRange {
    int start = 0;
    int length = 0;
    bool operator==(const WordRange& other) const {
        return start == other.start && length == other.length;
    }
};

QList<WordRange> MisspelledWords(const QString& text, ISpellChecker& checker,
                                 const QStringList& knownNames = {});
// The word of letters at position (or ending right before it); length 0 when none.
WordRange WordAt(const QString& text, int position);
