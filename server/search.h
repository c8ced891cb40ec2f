#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The search service's own little corpus: built-in articles and shop items, plus whatever
// the caller adds from the running chat (rooms and users).
namespace search {

struct Article {
    QString slug;
    QString title;
    QString text;
};

struct ShopItem {
    QString asin;
    QString title;
    QString description;
    QString price;
};

struct WebHit {
    QString title;
    QString url;
};

const QList<Article>& articles();
const QList<ShopItem>& shopItems();
std::optional<Article> findArticle(const QString& slug);
std::optional<ShopItem> findShopItem(const QString& asin);

bool matches(const QString& query, const QStringList& texts);
QList<WebHit> articleHits(const QString& query, const QString& baseUrl);
QList<ShopItem> shopHits(const QString& query);

// Escapes a value for the tag text the way the client's reader undoes it.
QString escapeEntities(const QString& text);
// The complete tag-text answer for one query.
QString answer(const QString& query, const QList<WebHit>& web, const QList<ShopItem>& shop);

}  // namespace search
