#include "lang/modmlang.h"

#include "app/appstate.h"
#include "lang/langpack.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString tableKey(const QString& key) {
    return key.toCaseFolded();
}

// Applies whole sections as the reader hands them over. The string table is replaced only when
// a section begins, so a cut section leaves the table of an earlier pack as it was.
class WindowSink : public langpack::SectionSink {
public:
    WindowSink(ILangTarget& window, const QString& windowKey)
        : window_(window), windowKey_(tableKey(windowKey)) {}

    void beginSection(const QString& caption) override {
        App().LangStrings.insert(windowKey_, {});
        window_.setLangCaption(caption);
    }
    void control(const langpack::Control& control) override {
        const QString name = control.lookupName();
        window_.setLangControlCaption(name, control.caption);
        window_.setLangControlToolTip(name, control.toolTip);
    }
    void string(const QString& key, const QString& text) override {
        App().LangStrings[windowKey_].insert(tableKey(key), text);
    }

private:
    ILangTarget& window_;
    QString windowKey_;
};

}  // namespace

bool ApplyLanguagePack(ILangTarget& window, const QString& path, const QString& windowKey) {
    // Only a regular file: a folder named like a pack reads nothing, and a device or a pipe
    // would block or never end.
    if (path.isEmpty() || !QFileInfo(path).isFile() || IsLanguagePackTooLarge(path)) {
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QString key = windowKey.isEmpty() ? window.langWindowName() : windowKey;
    WindowSink sink(window, key);
    const bool pack = langpack::readSections(file, key, sink);
    window.langApplied();
    return pack;
}

bool IsLanguagePackTooLarge(const QString& path) {
    return QFileInfo(path).size() > kMaxLanguagePackBytes;
}

void LoadLanguagePack(const QString& path, ILangTarget* mainWindow) {
    App().CurrentLangFile = path;
    if (mainWindow) {
        ApplyLanguagePack(*mainWindow, path, QString());
    }
}

QString GetLangString(const ILangTarget& window, const QString& key, const QString& fallback,
                      const QString& windowKey) {
    const QString name = windowKey.isEmpty() ? window.langWindowName() : windowKey;
    const auto table = App().LangStrings.constFind(tableKey(name));
    if (table == App().LangStrings.constEnd()) {
        return fallback;
    }
    return table->value(tableKey(key), fallback);
}
