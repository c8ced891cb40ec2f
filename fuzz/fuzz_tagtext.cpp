// Arbitrary bytes as a search or update answer: the search answer must come out consistent,
// the one-pass tag index must read what the plain reader reads, and the percent-encoding
// must survive its round trip.
#include "platform/cp1252.h"
#include "web/tagtext.h"
#include "web/zorsearchanswer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void checkAnswer(const QString& body) {
    ZorSearchAnswer answer;
    const bool ok = answer.ParseAnswer(body);
    if (ok != answer.ContainsData()) {
        abort();
    }
    if (!ok) {
        if (answer.getGoogleResultCount() != 0 || answer.getAmazonResultCount() != 0) {
            abort();  // a failed answer keeps no results
        }
        return;
    }
    for (const ZorSearchAnswer::WebResult& result : answer.webResults()) {
        if (result.address.isEmpty()) {
            abort();  // results without an address are dropped
        }
    }
    for (const ZorSearchAnswer::ShopResult& result : answer.shopResults()) {
        if (result.link != ZorSearchAnswer::ShopLink(result.asin)) {
            abort();
        }
    }
}

void checkIndex(const QString& text) {
    const TagIndex index(text);
    QStringList names = {QStringLiteral("code"), QStringLiteral("title=1"), QStringLiteral("url=2"),
                         QStringLiteral("anz"), QStringLiteral("/a")};
    // Names taken from the text itself, so that the ones it has are looked up too.
    for (qsizetype i = text.indexOf(QLatin1Char('<')); i >= 0 && names.size() < 24;
         i = text.indexOf(QLatin1Char('<'), i + 1)) {
        const qsizetype end = text.indexOf(QLatin1Char('>'), i);
        if (end > i) {
            names << text.mid(i + 1, end - i - 1);
        }
    }
    for (const QString& name : names) {
        if (index.value(name) != GetTagValue(text, name)) {
            abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = cp1252::decode(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    checkAnswer(text);
    checkIndex(text);
    if (URLDecode(URLEncode(text)) != text) {
        abort();
    }
    HTMLReplace(text);
    return 0;
}
