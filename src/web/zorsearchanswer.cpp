/*
 * Parses the search service's tag text into web and shop results and hands them out by 1-based
 * number. ParseAnswer resets the object, reads the head tags, then passes one inner block each to
 * readWebBlock and readShopBlock, which look up their numbered tags through a TagIndex.
 * containsData_ is set last, once both blocks were read.
 */
#include "web/zorsearchanswer.h"

#include "buildsettings.h"
#include "protocol/numbers.h"
#include "web/tagtext.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

std::optional<qint16> numberTag(const QString& text, const QString& name) {
    return wirenum::toInt16(GetTagValue(text, name).trimmed());
}

// A decimal number with an optional fraction, as "found" carries it.
std::optional<double> decimalTag(const QString& text, const QString& name) {
    bool ok = false;
    // The C locale takes a point as decimal separator whatever the system's language is.
    const double value = QLocale::c().toDouble(GetTagValue(text, name).trimmed(), &ok);
    // "inf" and "nan" can parse as numbers too; a NaN would slip through the clamp in
    // getGoogleTotalResults and has no qint16 value.
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

QString numbered(const char* prefix, qint32 n) {
    return QLatin1String(prefix) + QString::number(n);
}

}  // namespace

void ZorSearchAnswer::clear() {
    *this = ZorSearchAnswer();
}

bool ZorSearchAnswer::ParseAnswer(const QString& body) {
    clear();
    const std::optional<qint16> version = numberTag(body, QStringLiteral("version"));
    const std::optional<qint16> code = numberTag(body, QStringLiteral("code"));
    if (!version || !code) {
        return false;
    }
    serverVersion_ = *version;
    serverCode_ = *code;
    query_ = GetTagValue(body, QStringLiteral("q"));
    // The blocks are read only for code 1, and the shop block only after the web block succeeded.
    if (serverCode_ != 1 || !readWebBlock(GetTagValue(body, QStringLiteral("google"))) ||
        !readShopBlock(GetTagValue(body, QStringLiteral("amazon")))) {
        // web_ may be filled already when the shop block fails, so both lists are emptied. The
        // version, code, query and a total already read stay available.
        web_.clear();
        shop_.clear();
        return false;
    }
    containsData_ = true;
    return true;
}

bool ZorSearchAnswer::readWebBlock(const QString& block) {
    const std::optional<qint16> count = numberTag(block, QStringLiteral("anz"));
    const std::optional<double> total = decimalTag(block, QStringLiteral("found"));
    if (!count || !total) {
        return false;
    }
    webTotal_ = *total;
    const TagIndex tags(block);
    // n is wider than the count on purpose: a qint16 could not step past 32767 to end the loop. A
    // count of 0 or less gives an empty list and still succeeds.
    for (qint32 n = 1; n <= *count; ++n) {
        const QString address = HTMLReplace(tags.value(numbered("url=", n)));
        // Results without an address are left out and later ones move up: with "url=2" missing,
        // the service's third result is number 2 in the getters.
        if (address.isEmpty()) {
            continue;
        }
        web_.append({HTMLReplace(tags.value(numbered("title=", n))), address});
    }
    return true;
}

bool ZorSearchAnswer::readShopBlock(const QString& block) {
    const std::optional<qint16> count = numberTag(block, QStringLiteral("anz"));
    if (!count) {
        return false;
    }
    const TagIndex tags(block);
    for (qint32 n = 1; n <= *count; ++n) {
        // Unlike web results, an article with missing tags is still appended, so its number stays
        // the one used in the block.
        const QString asin = tags.value(numbered("asin=", n));
        shop_.append({HTMLReplace(tags.value(numbered("title=", n))), asin, ShopLink(asin)});
    }
    return true;
}

qint16 ZorSearchAnswer::getGoogleTotalResults() const {
    constexpr double kMax = std::numeric_limits<qint16>::max();
    constexpr double kMin = std::numeric_limits<qint16>::min();
    // Clamping comes before the cast because converting an out-of-range double is undefined. 40000
    // gives 32767, and 12.5 rounds to 13.
    return qint16(std::round(std::clamp(webTotal_, kMin, kMax)));
}

QString ZorSearchAnswer::getGoogleResultTitle(qint32 n) const {
    return n >= 1 && n <= web_.size() ? web_.at(n - 1).title : QString();
}

QString ZorSearchAnswer::getGoogleResultURL(qint32 n) const {
    return n >= 1 && n <= web_.size() ? web_.at(n - 1).address : QString();
}

QString ZorSearchAnswer::getAmazonResultTitle(qint32 n) const {
    return n >= 1 && n <= shop_.size() ? shop_.at(n - 1).title : QString();
}

QString ZorSearchAnswer::getAmazonResultASIN(qint32 n) const {
    return n >= 1 && n <= shop_.size() ? shop_.at(n - 1).asin : QString();
}

QString ZorSearchAnswer::getAmazonResultURL(qint32 n) const {
    return n >= 1 && n <= shop_.size() ? shop_.at(n - 1).link : QString();
}

QString ZorSearchAnswer::ShopLink(const QString& asin) {
    return QStringLiteral("http://") + QLatin1String(buildsettings::kShopHost) +
           QStringLiteral("/exec/obidos/ASIN/") + URLEncode(asin) + QStringLiteral("/kestrano-21");
}
