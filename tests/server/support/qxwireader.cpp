/*
 * Decodes a QXWI byte block in one forward pass and answers lookups on the result. readQxwi takes
 * the header, the field table and then the records through a single Cursor, while readValue turns
 * the next bytes into a value according to the field's type. Cursor does no bounds check of its
 * own, so has() or an equal test comes before each read. A failure returns at once with ok still
 * false, error naming the stage, and whatever was decoded before it left in place.
 */
#include "qxwireader.h"

#include "platform/cp1252.h"

namespace {

// Keeps a reference to the bytes, not a copy, so the array must outlive the cursor.
class Cursor {
public:
    explicit Cursor(const QByteArray& data) : data_(data) {}
    bool has(qsizetype n) const { return pos_ + n <= data_.size(); }
    quint64 littleEndian(int bytes) {
        quint64 value = 0;
        // The bytes 34 12 give 0x34 | 0x12 << 8 = 0x1234. Without the quint8 cast a byte from 0x80
        // up could be sign-extended and set the higher bits as well.
        for (int i = 0; i < bytes; ++i) {
            value |= quint64(quint8(data_.at(pos_ + i))) << (8 * i);
        }
        pos_ += bytes;
        return value;
    }
    QByteArray take(qsizetype n) {
        const QByteArray part = data_.mid(pos_, n);
        pos_ += n;
        return part;
    }
    qsizetype position() const { return pos_; }
    qsizetype size() const { return data_.size(); }
    char at(qsizetype i) const { return data_.at(i); }

private:
    const QByteArray& data_;
    qsizetype pos_ = 0;
};

bool readValue(Cursor& c, int type, QVariant* value) {
    switch (type) {
        case 1:
            if (!c.has(1)) return false;
            *value = qint64(c.littleEndian(1));
            return true;
        // Narrowing to 16 bits first restores the sign: FF FF is read as 65535 and becomes -1.
        // Type 1 has no such step, so FF stays 255 there.
        case 2:
            if (!c.has(2)) return false;
            *value = qint64(qint16(c.littleEndian(2)));
            return true;
        case 3:
            if (!c.has(4)) return false;
            *value = qint64(qint32(c.littleEndian(4)));
            return true;
        case 4: {
            if (!c.has(2)) return false;
            const auto n = qsizetype(c.littleEndian(2));
            if (!c.has(n)) return false;
            *value = cp1252::decode(c.take(n));
            return true;
        }
        case 5: {
            qsizetype end = c.position();
            while (end < c.size() && c.at(end) != '\0') ++end;
            if (end >= c.size()) return false;
            *value = cp1252::decode(c.take(end - c.position()));
            // Steps over the terminator, which the text leaves out; the next value starts right
            // behind it.
            c.take(1);
            return true;
        }
        default: *value = QVariant(); return true;
    }
}

}  // namespace

QxwiDocument readQxwi(const QByteArray& body) {
    QxwiDocument doc;
    Cursor c(body);
    // Nine bytes are the whole fixed header: magic 4, version 1, a skipped byte 1, row count 2,
    // field count 1.
    if (!c.has(9) || c.take(4) != "QXWI") {
        doc.error = QStringLiteral("no magic");
        return doc;
    }
    if (c.littleEndian(1) != 1) {
        doc.error = QStringLiteral("version");
        return doc;
    }
    c.littleEndian(1);
    doc.rows = int(c.littleEndian(2));
    const int fieldCount = int(c.littleEndian(1));
    if (fieldCount == 0 || !c.has(2 * fieldCount)) {
        doc.error = QStringLiteral("field table");
        return doc;
    }
    for (int i = 0; i < fieldCount; ++i) {
        const int id = int(c.littleEndian(1));
        doc.fields << qMakePair(id, int(c.littleEndian(1)));
    }
    for (int r = 0; r < doc.rows; ++r) {
        QList<QVariant> record;
        for (const auto& field : std::as_const(doc.fields)) {
            QVariant value;
            if (!readValue(c, field.second, &value)) {
                // The unfinished record is not appended, so records may then hold fewer entries
                // than rows says.
                doc.error = QStringLiteral("record %1 cut short").arg(r + 1);
                return doc;
            }
            record << value;
        }
        doc.records << record;
    }
    doc.trailingBytes = c.position() != c.size();
    doc.ok = true;
    return doc;
}

// A value's column is the position of its field in the table, since each record has one value per
// field. With a repeated id the first field wins. An absent row or field and a text field give 0,
// just like a stored 0.
qint64 QxwiDocument::number(int row, int fieldId) const {
    if (row < 1 || row > records.size()) return 0;
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).first == fieldId) {
            return fields.at(i).second <= 3 ? records.at(row - 1).at(i).toLongLong() : 0;
        }
    }
    return 0;
}

QString QxwiDocument::text(int row, int fieldId) const {
    if (row < 1 || row > records.size()) return QString();
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).first == fieldId) {
            const int type = fields.at(i).second;
            return type == 4 || type == 5 ? records.at(row - 1).at(i).toString() : QString();
        }
    }
    return QString();
}
