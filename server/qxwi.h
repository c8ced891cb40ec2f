#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Writer for the web-interface record format: a "QXWI" header, a field table and records of
// little-endian numbers and length-prefixed Windows-1252 strings.
class QxwiTable {
public:
    enum class Type : quint8 { Byte = 1, Short = 2, Long = 3, String = 4, ZString = 5 };

    void addField(quint8 id, Type type);
    // Starts a record; values follow in field order.
    void beginRecord();
    void addNumber(qint64 value);
    void addText(const QString& text);

    QByteArray toBytes() const;

private:
    struct Field {
        quint8 id;
        Type type;
    };
    QList<Field> fields_;
    QByteArray records_;
    int recordCount_ = 0;
    int column_ = 0;
};
