// Arbitrary bytes as a language pack: the reader must never read outside the data, never
// hand over a section it did not read whole, and agree with the model reader.
#include "lang/langpack.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class CountingSink : public langpack::SectionSink {
public:
    void beginSection(const QString& caption) override {
        ++sections;
        texts += caption.size();
    }
    void control(const langpack::Control& c) override {
        texts += c.name.size() + c.caption.size() + c.toolTip.size();
    }
    void string(const QString& key, const QString& text) override {
        texts += key.size() + text.size();
    }
    int sections = 0;
    qsizetype texts = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    buffer.open(QIODevice::ReadOnly);
    const std::optional<langpack::Pack> pack = langpack::readPack(buffer);

    buffer.seek(0);
    CountingSink sink;
    const bool ok = langpack::readSections(buffer, QStringLiteral("frmMain"), sink);
    if (ok != pack.has_value() || sink.texts > qsizetype(size)) {
        abort();
    }
    if (!pack) {
        return 0;
    }
    int mainSections = 0;
    for (const langpack::Section& s : pack->sections) {
        mainSections += s.windowKey == QLatin1String("frmMain") ? 1 : 0;
    }
    if (mainSections != sink.sections) {
        abort();
    }
    // What was read whole can be written again, unless a text left Windows-1252 (never: every
    // byte decodes to a character that encodes back).
    if (!langpack::write(*pack).has_value()) {
        abort();
    }
    return 0;
}
