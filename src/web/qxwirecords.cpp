/*
 * Parses a binary table that starts with "QXWI" and answers lookups by row and field id. read()
 * checks the header, reads the field table, then walks the records with a Cursor into one flat
 * list of cells. Numbers are kept as values, strings as position and length within body_, so
 * text() decodes them only on request. A failed step ends the read with a status for its cause.
 */
#include "web/qxwirecords.h"

#include "platform/cp1252.h"

namespace qxwi {

namespace {

constexpr int kHeaderSize = 9;
// Two bytes could count up to 65535, but the count is stored as qint16; this bound keeps it from
// turning negative.
constexpr int kMaxRecords = 32767;

// Works only while the value types form one unbroken range from Byte to ZString.
bool carriesValue(quint8 type) {
    return type >= quint8(FieldType::Byte) && type <= quint8(FieldType::ZString);
}

// Reads forward through the body; every read checks the end first and never moves past it.
class Cursor {
public:
    explicit Cursor(const QByteArray& data) : data_(data) {}

    bool littleEndian(int bytes, quint32* value) {
        if (data_.size() - pos_ < bytes) {
            return false;
        }
        quint32 v = 0;
        for (int i = 0; i < bytes; ++i) {
            // Lowest byte first: 2C 01 gives 0x2C + 0x100 = 300.
            v |= quint32(quint8(data_.at(pos_ + i))) << (8 * i);
        }
        pos_ += bytes;
        *value = v;
        return true;
    }
    bool skip(qsizetype n) {
        if (data_.size() - pos_ < n) {
            return false;
        }
        pos_ += n;
        return true;
    }
    // Up to (not including) the next zero byte, which is consumed; false without one.
    bool zeroTerminated(qsizetype* length) {
        const qsizetype end = data_.indexOf('\0', pos_);
        if (end < 0) {
            return false;
        }
        *length = end - pos_;
        pos_ = end + 1;
        return true;
    }
    qsizetype position() const { return pos_; }

private:
    // Only a reference, so the data must outlive the cursor.
    const QByteArray& data_;
    qsizetype pos_ = 0;
};

struct CellValue {
    qint32 value = 0;
    qint32 length = 0;
};

// For numbers, value is the number itself; for strings it is the text's position in the body, with
// length beside it.
bool readValue(Cursor& in, quint8 type, CellValue* out) {
    quint32 raw = 0;
    switch (FieldType(type)) {
        case FieldType::Byte:
            if (!in.littleEndian(1, &raw)) return false;
            out->value = qint32(raw);
            return true;
        case FieldType::Short:
            if (!in.littleEndian(2, &raw)) return false;
            // The cast through qint16 keeps the sign: bytes FE FF are 65534 in raw and -2 here.
            out->value = qint16(quint16(raw));
            return true;
        case FieldType::Long:
            if (!in.littleEndian(4, &raw)) return false;
            out->value = qint32(raw);
            return true;
        case FieldType::String:
            // A length that reaches past the end of the body is a lie, not a short string.
            if (!in.littleEndian(2, &raw)) return false;
            out->value = qint32(in.position());
            out->length = qint32(raw);
            return in.skip(raw);
        case FieldType::ZString: {
            // Taken before the search moves on: "ab" and its zero byte at position 20 give value
            // 20 and length 2, and the next read starts at 23.
            out->value = qint32(in.position());
            qsizetype length = 0;
            if (!in.zeroTerminated(&length)) return false;
            out->length = qint32(length);
            return true;
        }
    }
    return true;
}

}  // namespace

Table read(const QByteArray& body) {
    Table t;
    t.body_ = body;
    if (body.isEmpty()) {
        return t;
    }
    t.status_ = Status::NoMagic;
    if (!body.startsWith("QXWI")) {
        return t;
    }
    // Set ahead of the size check, so a body with the magic but fewer than nine bytes ends as
    // CutShort.
    t.status_ = Status::CutShort;
    if (body.size() < kHeaderSize) {
        return t;
    }
    if (quint8(body.at(4)) != 1) {
        t.status_ = Status::BadVersion;
        return t;
    }
    const int records = quint8(body.at(6)) | (quint8(body.at(7)) << 8);
    const int fieldCount = quint8(body.at(8));
    if (records > kMaxRecords) {
        t.status_ = Status::BadRecordCount;
        return t;
    }
    t.headerRead_ = true;
    t.rows_ = qint16(records);
    t.fieldCount_ = qint16(fieldCount);
    if (fieldCount == 0) {
        t.status_ = Status::NoFields;
        return t;
    }
    Cursor in(body);
    in.skip(kHeaderSize);
    for (int f = 0; f < fieldCount; ++f) {
        quint32 id = 0, type = 0;
        if (!in.littleEndian(1, &id) || !in.littleEndian(1, &type)) {
            t.status_ = Status::CutShort;
            return t;
        }
        t.fieldTable_.append(FieldInfo{quint8(id), quint8(type)});
        // Fields without a value take no room in a record and get -1: stored, not stored, stored
        // gives columns 0, -1, 1.
        t.column_.append(carriesValue(quint8(type)) ? t.storedColumns_++ : -1);
    }
    // Each stored cell takes at least one body byte, which bounds the table by the body.
    for (int r = 0; r < records && t.storedColumns_ > 0; ++r) {
        for (const FieldInfo& field : std::as_const(t.fieldTable_)) {
            if (!carriesValue(field.type)) {
                continue;
            }
            CellValue value;
            if (!readValue(in, field.type, &value)) {
                // A break in the middle drops the complete rows before it as well.
                t.cells_.clear();
                t.status_ = Status::CutShort;
                return t;
            }
            t.cells_.push_back(Table::Cell{value.value, value.length});
        }
    }
    t.status_ = Status::Ok;
    return t;
}

const Table::Cell* Table::cell(int row, int fieldId, int* type) const {
    if (!ok() || row < 1 || row > rows_) {
        return nullptr;
    }
    // With a repeated field id the first one counts, even when it carries no value.
    for (int f = 0; f < fieldTable_.size(); ++f) {
        if (fieldTable_.at(f).id != fieldId) {
            continue;
        }
        *type = fieldTable_.at(f).type;
        const int column = column_.at(f);
        if (column < 0) {
            return nullptr;
        }
        // Cells lie row after row: row 2, column 1 of 3 stored columns is at 1 * 3 + 1 = 4.
        return &cells_.at(size_t(row - 1) * size_t(storedColumns_) + size_t(column));
    }
    return nullptr;
}

qint32 Table::number(int row, int fieldId) const {
    int type = 0;
    const Cell* c = cell(row, fieldId, &type);
    if (c == nullptr || type > int(FieldType::Long)) {
        return 0;
    }
    return c->value;
}

QString Table::text(int row, int fieldId) const {
    int type = 0;
    const Cell* c = cell(row, fieldId, &type);
    if (c == nullptr || type < int(FieldType::String)) {
        return QString();
    }
    // read() has checked that position and length lie inside the body, so sliced() stays in range
    // as long as body_ is unchanged.
    return cp1252::decode(QByteArrayView(body_).sliced(c->value, c->length));
}

}  // namespace qxwi
