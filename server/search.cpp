/*
 * Searches fixed lists of articles and shop items and writes results as tag text. articleHits and
 * shopHits filter the lists through matches, and answer puts whatever hits the caller passes
 * together with the query and the counts. The lists are built on first use and then shared by
 * reference, while the find functions return copies.
 */
#include "search.h"

namespace search {
namespace {

// The name goes unchanged into both the opening and the closing tag, so a numbered name such as
// title=1 is repeated in full at the end. The value is not escaped here, because it may itself be
// nested tags; callers escape plain text first.
QString tag(const QString& name, const QString& value) {
    return QLatin1Char('<') + name + QLatin1Char('>') + value + QStringLiteral("</") + name +
           QLatin1Char('>');
}

// The reader takes the query back as it stands, so only what would end the tag is escaped.
QString echoedQuery(const QString& query) {
    QString out = query;
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return out;
}

}  // namespace

const QList<Article>& articles() {
    // A local static is built once, on the first call, even if several threads arrive together.
    // The returned reference therefore stays valid while the program runs.
    static const QList<Article> list = {
        {QStringLiteral("chat"), QStringLiteral("Chat - Unterhaltung in Echtzeit"),
         QStringLiteral("Ein Chat ist eine Unterhaltung mehrerer Menschen \u00fcber das Netz, "
                        "Zeile f\u00fcr Zeile und ohne Verz\u00f6gerung.")},
        {QStringLiteral("quorvix"), QStringLiteral("Quorvix - der Chatdienst"),
         QStringLiteral("Quorvix bietet R\u00e4ume, Dialoge, Freundeslisten und Postf\u00e4cher.")},
        {QStringLiteral("velmoraqx"), QStringLiteral("VelmoraQX - der Chat-Client"),
         QStringLiteral("VelmoraQX ist ein komfortabler Client f\u00fcr den Quorvix-Chat.")},
        {QStringLiteral("netiquette"),
         QStringLiteral("Netiquette: Regeln f\u00fcr den Umgang im Chat"),
         QStringLiteral("H\u00f6flichkeit, keine Werbung, kein Fluten des Raums.")},
        {QStringLiteral("smileys"), QStringLiteral("Smileys & Emoticons <:-)>"),
         QStringLiteral("Kleine Zeichenbilder wie :-) zeigen Gef\u00fchle im Chat.")},
        {QStringLiteral("mp3"), QStringLiteral("MP3 - Musik im \"komprimierten\" Format"),
         QStringLiteral("MP3 ist ein verbreitetes Format f\u00fcr Musikdateien.")},
        {QStringLiteral("moderation"), QStringLiteral("Raummoderation: Operatoren und Admins"),
         QStringLiteral("Operatoren k\u00f6nnen Benutzer kicken, stummschalten und bannen.")},
    };
    return list;
}

const QList<ShopItem>& shopItems() {
    static const QList<ShopItem> list = {
        {QStringLiteral("3898640001"), QStringLiteral("Chatten f\u00fcr Einsteiger"),
         QStringLiteral("Ein Buch \u00fcber Chat, R\u00e4ume und Netiquette."),
         QStringLiteral("9,95 EUR")},
        {QStringLiteral("3898640002"), QStringLiteral("Das gro\u00dfe Smiley-Lexikon"),
         QStringLiteral("Alle Smileys & Emoticons von A bis Z."), QStringLiteral("7,50 EUR")},
        {QStringLiteral("B00MP30003"),
         QStringLiteral("Kopfh\u00f6rer \"Studio\" f\u00fcr MP3-Spieler"),
         QStringLiteral("Guter Klang f\u00fcr Musik im Chat."), QStringLiteral("29,90 EUR")},
        {QStringLiteral("3898640004"), QStringLiteral("Moderation im Netz"),
         QStringLiteral("Handbuch f\u00fcr Operatoren und Raumadmins im Chat."),
         QStringLiteral("14,00 EUR")},
    };
    return list;
}

std::optional<Article> findArticle(const QString& slug) {
    for (const Article& a : articles()) {
        // The comparison is exact and case-sensitive, unlike the search: MP3 finds no article
        // here, mp3 does.
        if (a.slug == slug) {
            return a;
        }
    }
    return std::nullopt;
}

std::optional<ShopItem> findShopItem(const QString& asin) {
    for (const ShopItem& item : shopItems()) {
        if (item.asin == asin) {
            return item;
        }
    }
    return std::nullopt;
}

// The trimmed query is searched as one piece and not split into words, so two words match only
// where they stand next to each other in that order. Case is ignored, and each text is tested
// separately, so a match cannot run from a title into a description.
bool matches(const QString& query, const QStringList& texts) {
    const QString needle = query.trimmed();
    // Every string contains the empty string, so without this test a blank query would hit
    // everything.
    if (needle.isEmpty()) {
        return false;
    }
    return std::any_of(texts.cbegin(), texts.cend(), [&needle](const QString& text) {
        return text.contains(needle, Qt::CaseInsensitive);
    });
}

QList<WebHit> articleHits(const QString& query, const QString& baseUrl) {
    QList<WebHit> hits;
    for (const Article& a : articles()) {
        if (matches(query, {a.slug, a.title, a.text})) {
            // The path brings its own slash, so baseUrl is expected without one at the end. Hits
            // keep the order of the article list; there is no ranking.
            hits << WebHit{a.title, baseUrl + QStringLiteral("/wiki/") + a.slug};
        }
    }
    return hits;
}

QList<ShopItem> shopHits(const QString& query) {
    QList<ShopItem> hits;
    for (const ShopItem& item : shopItems()) {
        // Only title and description are searched, not the asin or the price. The query mp3 finds
        // just the headphones, through their title.
        if (matches(query, {item.title, item.description})) {
            hits << item;
        }
    }
    return hits;
}

QString escapeEntities(const QString& text) {
    QString out = text;
    // The ampersand must come first. Replaced later, it would also hit the entities just inserted,
    // and a less-than sign would end up as &amp;lt; instead of &lt;.
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    out.replace(QLatin1Char('"'), QStringLiteral("&quote;"));
    out.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    return out;
}

QString answer(const QString& query, const QList<WebHit>& web, const QList<ShopItem>& shop) {
    // Both counts hold the number of hits passed in. The entries are numbered from 1 in the tag
    // names, so two hits give title=1, url=1, title=2 and url=2 after the counts.
    QString google = tag(QStringLiteral("anz"), QString::number(web.size())) +
                     tag(QStringLiteral("found"), QString::number(web.size()));
    for (int i = 0; i < web.size(); ++i) {
        const QString n = QString::number(i + 1);
        google += tag(QStringLiteral("title=") + n, escapeEntities(web.at(i).title)) +
                  tag(QStringLiteral("url=") + n, escapeEntities(web.at(i).url));
    }
    QString amazon = tag(QStringLiteral("anz"), QString::number(shop.size()));
    for (int i = 0; i < shop.size(); ++i) {
        const QString n = QString::number(i + 1);
        // The asin is written as it stands, so it must hold no characters that mean something in
        // tag text; the built-in ones are plain letters and digits.
        amazon += tag(QStringLiteral("title=") + n, escapeEntities(shop.at(i).title)) +
                  tag(QStringLiteral("asin=") + n, shop.at(i).asin);
    }
    // The code tells whether there was a query, not whether anything was found: a search without
    // hits answers code 1 with counts of 0, and a blank query answers code 0. The echoed query
    // keeps its outer blanks, since trimming serves only this test.
    const bool hasQuery = !query.trimmed().isEmpty();
    return tag(QStringLiteral("version"), QStringLiteral("1")) +
           tag(QStringLiteral("code"), hasQuery ? QStringLiteral("1") : QStringLiteral("0")) +
           tag(QStringLiteral("q"), echoedQuery(query)) + tag(QStringLiteral("google"), google) +
           tag(QStringLiteral("amazon"), amazon) + QLatin1Char('\n');
}

}  // namespace search
