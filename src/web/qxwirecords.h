#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <vector>

// Reader of the web-interface record format: "QXWI", version 1, a field table and records of
// little-endian numbers and Windows-1252 strings. Stateless: read() takes a whole body and
// answers a table that owns everything it needs. Whatever the body says, the table holds at
// most one cell per body byte, so a lying header cannot make it grow beyond the body.
namespace qxwi {

enum class FieldType : quint8 { Byte = 1, Short = 2, Long = 3, String = 4, ZString = 5 };

struct FieldInfo {
    quint8 id = 0;
    quint8 type = 0;
};

enum class Status {
    Ok,
    Empty,           // no body at all
    NoMagic,         // not "QXWI"
    BadVersion,      // a version other than 1
    BadRecordCount,  // more than 32767 records
    NoFields,        // a field count of 0
    CutShort,        // the header or a record ends before its last value
};

class Table {
public:
    Status status() const { return status_; }
    bool ok() const { return status_ == Status::Ok; }
    // True once record and field count were read (a body rejected for its version was not).
    bool headerRead() const { return headerRead_; }
    qint16 rows() const { return rows_; }
    qint16 fields() const { return fieldCount_; }
    const QList<FieldInfo>& fieldTable() const { return fieldTable_; }

    // row counts from 1; the first field with the id decides. 0 or "" where nothing suits.
    qint32 number(int row, int fieldId) const;
    QString text(int row, int fieldId) const;

private:
    friend Table read(const QByteArray& body);

    // Numbers keep their value; strings their place in the body.
    struct Cell {
        qint32 value = 0;
        qint32 length = 0;
    };
    const Cell* cell(int row, int fieldId, int* type) const;

    Status status_ = Status::Empty;
    bool headerRead_ = false;
    qint16 rows_ = 0;
    qint16 fieldCount_ = 0;
    QList<FieldInfo> fieldTable_;
    QList<int> column_;  // per field: its stored column, -1 for types that carry no value
    int storedColumns_ = 0;
    std::vector<Cell> cells_;
    QByteArray body_;
};

Table read(const QByteArray& body);

}  // namespace qxwi
