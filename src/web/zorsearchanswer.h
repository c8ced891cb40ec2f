#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// What the search service answered for one query: its web results (title and address) and
// its shop articles (title, ASIN and the link built for the shop host).
class ZorSearchAnswer {
public:
    struct WebResult {
        QString title;
        QString address;
    };
    struct ShopResult {
        QString title;
        QString asin;
        QString link;
    };

    // Reads a tag-text body. False, with nothing kept, when "version", "code" or a count is
    // missing or no number, or when the code is not 1.
    bool ParseAnswer(const QString& body);

    bool ContainsData() const { return containsData_; }
    QString getQuery() const { return query_; }
    qint16 getServerVersion() const { return serverVersion_; }
    qint16 getServerCode() const { return serverCode_; }
    qint16 getGoogleResultCount() const { return qint16(web_.size()); }
    qint16 getAmazonResultCount() const { return qint16(shop_.size()); }
    // The total the web search reported, held to the 16-bit range.
    qint16 getGoogleTotalResults() const;
    double googleTotal() const { return webTotal_; }

    // n counts from 1; out of range gives an empty text.
    QString getGoogleResultTitle(qint32 n) const;
    QString getGoogleResultURL(qint32 n) const;
    QString getAmazonResultTitle(qint32 n) const;
    QString getAmazonResultASIN(qint32 n) const;
    QString getAmazonResultURL(qint32 n) const;

    const QList<WebResult>& webResults() const { return web_; }
    const QList<ShopResult>& shopResults() const { return shop_; }

    // The article page for an ASIN on the shop host; the ASIN is percent-encoded, so an
    // answer cannot point the link anywhere else on that host.
    static QString ShopLink(const QString& asin);

protected:
    void clear();

private:
    bool readWebBlock(const QString& block);
    bool readShopBlock(const QString& block);

    bool containsData_ = false;
    QString query_;
    qint16 serverVersion_ = 0;
    qint16 serverCode_ = 0;
    double webTotal_ = 0;
    QList<WebResult> web_;
    QList<ShopResult> shop_;
};
