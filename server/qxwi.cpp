/*
 * Collects a binary table in memory. Fields are declared first, then each record takes beginRecord
 * and one add call per field, and toBytes puts the header and field table in front of the
 * collected record bytes. The shared column_ ties each value to its field, so values must come in
 * field order and never outnumber the fields.
 */
#include "qxwi.h"

#include "platform/cp1252.h"

#include <algorithm>

namespace {
constexpr int kMaxStringLength = 32767;

void appendLittleEndian(QByteArray& out, quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        // Lowest byte first: 0x1234 in two bytes is written as 34 12.
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}
}  // namespace

void QxwiTable::addField(quint8 id, Type type) {
    fields_.append(Field{id, type});
}

void QxwiTable::beginRecord() {
    ++recordCount_;
    column_ = 0;
}

void QxwiTable::addNumber(qint64 value) {
    const Type type = fields_.at(column_++).type;
    switch (type) {
        case Type::Byte:
            appendLittleEndian(records_, quint32(std::clamp<qint64>(value, 0, 255)), 1);
            break;
        case Type::Short:
            // Out-of-range values stick to the nearest limit instead of wrapping: 40000 is written
            // as 32767 and -5 as 0.
            appendLittleEndian(records_, quint32(std::clamp<qint64>(value, 0, 32767)), 2);
            break;
        default:
            appendLittleEndian(records_, quint32(std::clamp<qint64>(value, 0, 2147483647)), 4);
            break;
    }
}

void QxwiTable::addText(const QString& text) {
    const Type type = fields_.at(column_++).type;
    QByteArray bytes = cp1252::encode(text);
    if (type == Type::ZString) {
        // A zero byte marks the end of this string type, so one inside the text would cut it short
        // for a reader.
        bytes.replace('\0', ' ');
        records_.append(bytes);
        records_.append('\0');
        return;
    }
    // Cut after encoding, so the limit counts bytes and the size fits the two-byte prefix.
    bytes.truncate(kMaxStringLength);
    appendLittleEndian(records_, quint32(bytes.size()), 2);
    records_.append(bytes);
}

QByteArray QxwiTable::toBytes() const {
    QByteArray out("QXWI");
    out.append(char(1));  // version
    out.append(char(0));  // reserved
    appendLittleEndian(out, quint32(qMin(recordCount_, 32767)), 2);
    out.append(static_cast<char>(fields_.size()));
    for (const Field& f : fields_) {
        out.append(static_cast<char>(f.id));
        out.append(static_cast<char>(f.type));
    }
    out.append(records_);
    return out;
}
