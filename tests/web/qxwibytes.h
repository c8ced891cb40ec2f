#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QVariant>

// Builds record bodies byte by byte, as the format is laid out, for feeding the reader.
class QxwiBytes {
public:
    // "QXWI", version, reserved byte, record count, field count and the (id, type) table.
    static QxwiBytes header(int records, const QList<QPair<int, int>>& fields, int version = 1) {
        QxwiBytes b;
        b.bytes_ = QByteArray("QXWI");
        b.byte(version).byte(0).u16(records).byte(int(fields.size()));
        for (const auto& f : fields) {
            b.byte(f.first).byte(f.second);
        }
        return b;
    }
    QxwiBytes& byte(int v) {
        bytes_.append(char(v & 0xFF));
        return *this;
    }
    QxwiBytes& u16(int v) { return byte(v).byte(v >> 8); }
    QxwiBytes& u32(quint32 v) { return u16(int(v & 0xFFFF)).u16(int(v >> 16)); }
    QxwiBytes& str(const QByteArray& s) {
        u16(int(s.size()));
        bytes_.append(s);
        return *this;
    }
    QxwiBytes& zstr(const QByteArray& s) {
        bytes_.append(s);
        return byte(0);
    }
    QxwiBytes& raw(const QByteArray& s) {
        bytes_.append(s);
        return *this;
    }
    QByteArray bytes() const { return bytes_; }
    operator QByteArray() const { return bytes_; }

private:
    QByteArray bytes_;
};

// A mail list page: per mail its id, other party, subject, stamp and the two flags.
inline QByteArray MailListBody(const QList<QList<QVariant>>& mails) {
    QxwiBytes b =
        QxwiBytes::header(int(mails.size()), {{1, 3}, {2, 4}, {3, 4}, {4, 4}, {5, 1}, {6, 1}});
    for (const auto& m : mails) {
        b.u32(m[0].toUInt())
            .str(m[1].toByteArray())
            .str(m[2].toByteArray())
            .str(m[3].toByteArray())
            .byte(m[4].toInt())
            .byte(m[5].toInt());
    }
    return b;
}
