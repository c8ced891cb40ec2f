/*
 * Builds the text of a search answer from fields that a test sets beforehand, with defaults that
 * already form a complete answer. body() wraps each value in a pair of tags and nests the two
 * result blocks, each with its count and numbered entries, inside the whole. It changes no field,
 * so a test can alter one and build again.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Tag-text answers of the search service, built the way the service writes them.
struct SearchAnswerBuilder {
    struct Web {
        QString title;
        QString url;
    };
    struct Shop {
        QString title;
        QString asin;
    };

    QString query = QStringLiteral("Haus");
    QString version = QStringLiteral("1");
    QString code = QStringLiteral("1");
    QList<Web> web;
    QString webCount;  // empty: the number of web entries
    QString found = QStringLiteral("1234");
    QList<Shop> shop;
    QString shopCount;

    // The value goes in as it is, without escaping. This is what allows finished tags to be nested
    // as the value of another.
    static QString tag(const QString& name, const QString& value) {
        return QLatin1Char('<') + name + QLatin1Char('>') + value + QStringLiteral("</") + name +
               QLatin1Char('>');
    }

    QString body() const {
        // A count set by the test wins over the real number of entries, so an answer can claim 5
        // results and carry 2.
        QString google = tag(QStringLiteral("anz"),
                             webCount.isEmpty() ? QString::number(web.size()) : webCount) +
                         tag(QStringLiteral("found"), found);
        for (int i = 0; i < web.size(); ++i) {
            // Entries are numbered from 1, and the number is part of the tag name on both sides:
            // the first title "Haus" becomes <title=1>Haus</title=1>.
            const QString n = QString::number(i + 1);
            google += tag(QStringLiteral("title=") + n, web.at(i).title) +
                      tag(QStringLiteral("url=") + n, web.at(i).url);
        }
        QString amazon = tag(QStringLiteral("anz"),
                             shopCount.isEmpty() ? QString::number(shop.size()) : shopCount);
        for (int i = 0; i < shop.size(); ++i) {
            const QString n = QString::number(i + 1);
            amazon += tag(QStringLiteral("title=") + n, shop.at(i).title) +
                      tag(QStringLiteral("asin=") + n, shop.at(i).asin);
        }
        return tag(QStringLiteral("version"), version) + tag(QStringLiteral("code"), code) +
               tag(QStringLiteral("q"), query) + tag(QStringLiteral("google"), google) +
               tag(QStringLiteral("amazon"), amazon);
    }

    // n web results titled "Seite 1" ... at "http://example.org/1" ...
    static QList<Web> pages(int n) {
        // Numbering starts at 1 here too, so pages(2) ends with "Seite 2". Zero or a negative n
        // gives an empty list.
        QList<Web> list;
        for (int i = 1; i <= n; ++i) {
            list << Web{QStringLiteral("Seite %1").arg(i),
                        QStringLiteral("http://example.org/%1").arg(i)};
        }
        return list;
    }
};
