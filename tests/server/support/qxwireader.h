#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

// An independent reader of the web-interface record format, written from the format's
// description, to check what the server writes.
struct QxwiDocument {
    bool ok = false;
    QString error;
    int rows = 0;
    QList<QPair<int, int>> fields;   // id, type
    QList<QList<QVariant>> records;  // numbers as qint64, strings as QString
    bool trailingBytes = false;

    qint64 number(int row, int fieldId) const;  // row is 1-based
    QString text(int row, int fieldId) const;
};

QxwiDocument readQxwi(const QByteArray& body);
