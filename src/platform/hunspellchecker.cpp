/*
 * Finds installed Hunspell dictionaries and checks words against one of them. open() picks the
 * files and asks the engine for the dictionary's encoding, which settles utf8_ for the object's
 * life. Words go to the engine through encode() and suggestions come back through decode(), so the
 * two must agree on the encoding.
 */
#include "platform/hunspellchecker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <hunspell/hunspell.hxx>

namespace {
constexpr int kMaxSuggestions = 6;
}

HunspellChecker::HunspellChecker(std::unique_ptr<Hunspell> engine, bool utf8)
    : engine_(std::move(engine)), utf8_(utf8) {}

// Defined here because unique_ptr needs the full Hunspell type to delete it, and the header only
// declares that class.
HunspellChecker::~HunspellChecker() = default;

QStringList HunspellChecker::defaultFolders() {
    QStringList folders;
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        folders << data + QStringLiteral("/hunspell");
    }
    folders << QStringLiteral("/usr/share/hunspell") << QStringLiteral("/usr/share/myspell");
    // /usr/share is usually among the standard data locations, so its hunspell folder can appear
    // twice; the first place is kept, and with it the search order.
    folders.removeDuplicates();
    return folders;
}

QStringList HunspellChecker::installedLanguages(const QStringList& folders) {
    QStringList languages;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QFileInfo& aff : dir.entryInfoList({QStringLiteral("*.aff")}, QDir::Files)) {
            const QString language = aff.completeBaseName();
            // An .aff file counts only with its .dic beside it, and a language found in several
            // folders is listed once.
            if (QFileInfo(dir.filePath(language + QStringLiteral(".dic"))).isFile() &&
                !languages.contains(language)) {
                languages << language;
            }
        }
    }
    languages.sort();
    return languages;
}

std::unique_ptr<HunspellChecker> HunspellChecker::open(const QString& language,
                                                       const QStringList& folders) {
    // Only plain language tags: the name becomes part of a file path.
    static const QRegularExpression tag(QStringLiteral("^[A-Za-z]{2,3}(_[A-Za-z]{2})?$"));
    // "de" and "de_DE" pass; "de-DE" and names with a slash or a dot do not.
    if (!tag.match(language).hasMatch()) {
        return nullptr;
    }
    for (const QString& folder : folders) {
        const QString aff = QDir(folder).filePath(language + QStringLiteral(".aff"));
        const QString dic = QDir(folder).filePath(language + QStringLiteral(".dic"));
        // Both files must come from the same folder; the first folder that has the pair wins.
        if (!QFileInfo(aff).isFile() || !QFileInfo(dic).isFile()) {
            continue;
        }
        auto engine = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(),
                                                 QFile::encodeName(dic).constData());
        const QString encoding = QString::fromStdString(engine->get_dict_encoding());
        const bool utf8 = encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;
        // The constructor is private, so make_unique cannot call it.
        return std::unique_ptr<HunspellChecker>(new HunspellChecker(std::move(engine), utf8));
    }
    return nullptr;
}

// Dictionaries that are not UTF-8 are ISO 8859-1 or -15 for the languages this client's users
// write; characters beyond Latin-1 cannot be in such a dictionary anyway.
QByteArray HunspellChecker::encode(const QString& word) const {
    return utf8_ ? word.toUtf8() : word.toLatin1();
}

QString HunspellChecker::decode(const std::string& word) const {
    return utf8_ ? QString::fromStdString(word)
                 : QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size()));
}

bool HunspellChecker::isCorrect(const QString& word) {
    const QByteArray encoded = encode(word);
    return engine_->spell(std::string(encoded.constData(), static_cast<size_t>(encoded.size())));
}

QStringList HunspellChecker::suggestions(const QString& word) {
    const QByteArray encoded = encode(word);
    QStringList list;
    for (const std::string& suggestion :
         engine_->suggest(std::string(encoded.constData(), static_cast<size_t>(encoded.size())))) {
        list << decode(suggestion);
        // The engine's own order is kept, and the list ends with the sixth entry.
        if (list.size() == kMaxSuggestions) {
            break;
        }
    }
    return list;
}
