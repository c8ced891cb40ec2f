#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Writes an INI file byte for byte, so tests can hand in cut or odd files.
inline void WriteRawFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
    }
}
