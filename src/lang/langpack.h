#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

class QIODevice;

// The binary language pack ("*.lng"): a header with the magic text and version 3, then one
// section per window with its caption, control entries (caption and tool tip per named
// control) and a string table. Numbers are 16-bit signed little-endian; every text is a
// 16-bit length followed by that many Windows-1252 bytes.
namespace langpack {

inline constexpr char kMagic[] = "KESTRANOSYS LANGUAGE PACK";
inline constexpr int kMagicSize = 25;
inline constexpr int kVersion = 3;

struct Control {
    QString name;
    bool isArray = false;
    qint16 index = 0;
    QString caption;
    QString toolTip;

    // The name a window looks the control up by: "name", or "name(index)" for an array element.
    QString lookupName() const;
};

struct Section {
    QString windowKey;
    QString caption;
    QList<Control> controls;
    QList<std::pair<QString, QString>> strings;  // in file order; a later key wins
};

struct Pack {
    int version = kVersion;
    QList<Section> sections;
};

// Receives the sections that a reader hands over. Only whole sections reach it: a section
// that the file cuts short, or that holds a negative text length, is never handed over.
class SectionSink {
public:
    virtual ~SectionSink() = default;
    virtual void beginSection(const QString& caption) = 0;
    virtual void control(const Control& control) = 0;
    virtual void string(const QString& key, const QString& text) = 0;
};

// Reads the pack on a seekable device and hands every complete section whose window key
// equals windowKey (exactly) to the sink, in file order. Returns false when the header is not
// that of a version 3 pack. Nothing is allocated beyond what the device really holds: every
// length is checked against the bytes left before anything is read.
bool readSections(QIODevice& device, const QString& windowKey, SectionSink& sink);

// The whole pack as a model (for the writer's round trip and tests); nullopt when the header
// is wrong. Sections after a cut are missing.
std::optional<Pack> readPack(QIODevice& device);

// Writes a pack; fails (with a message) when a text does not fit Windows-1252 or a 16-bit
// length, or a count exceeds 32,767.
std::optional<QByteArray> write(const Pack& pack, QString* error = nullptr);

// The readable source form of a pack (UTF-8 text), see the file comment in langpack.cpp.
std::optional<Pack> parseSource(const QString& text, QString* error = nullptr);

}  // namespace langpack
