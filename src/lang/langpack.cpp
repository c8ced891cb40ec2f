/*
 * Reads the binary language pack from a seekable device, either handing one window's sections to a
 * SectionSink or collecting the pack as a model. Both readers check the header, then walk the
 * sections in file order with a Cursor that shares the device's position. A section is passed over
 * first: skipSectionBody proves that its body is whole, then the device is set back and
 * replaySectionBody reads the same bytes into the sink. The first broken section ends the walk,
 * and the sections before it still count.
 */
#include "lang/langpack.h"

#include "platform/cp1252.h"

#include <QIODevice>
#include <QtEndian>

namespace langpack {

// The index counts only with isArray set: "mnuUserLevel" with index 3 gives "mnuUserLevel(3)" as
// an array element and plain "mnuUserLevel" otherwise, so element 0 stays distinct from a lone
// control.
QString Control::lookupName() const {
    return isArray ? name + QLatin1Char('(') + QString::number(index) + QLatin1Char(')') : name;
}

namespace {

// Reads the format field by field. Every length is checked against the bytes the device
// still holds before a byte is read, so a hostile length never allocates more than the file.
class Cursor {
public:
    explicit Cursor(QIODevice& device) : device_(device) {}

    bool int16(qint16& value) {
        char bytes[2];
        if (device_.read(bytes, 2) != 2) {
            return false;
        }
        value = qFromLittleEndian<qint16>(bytes);
        return true;
    }
    // A negative count is read as no entries.
    bool count(int& value) {
        qint16 raw = 0;
        if (!int16(raw)) {
            return false;
        }
        value = qMax<int>(raw, 0);
        return true;
    }
    // A negative length is no text at all: the section it stands in is broken.
    bool text(QString& out) {
        qint16 length = 0;
        if (!int16(length) || length < 0 || length > left()) {
            return false;
        }
        const QByteArray bytes = device_.read(length);
        if (bytes.size() != length) {
            return false;
        }
        out = cp1252::decode(bytes);
        return true;
    }
    // Moves on by reading into scratch_, which is reused, so skipping decodes no text. The length
    // checks must match those of text, or the replay could fail on a section that this pass let
    // through.
    bool skipText() {
        qint16 length = 0;
        if (!int16(length) || length < 0 || length > left()) {
            return false;
        }
        scratch_.resize(length);
        return device_.read(scratch_.data(), length) == length;
    }
    qint64 pos() const { return device_.pos(); }
    bool seek(qint64 to) { return device_.seek(to); }

private:
    qint64 left() const { return device_.size() - device_.pos(); }

    QIODevice& device_;
    QByteArray scratch_;
};

// The fields stand in the file's order: name, a dropped text, flag, index, a dropped number,
// caption, tool tip. skipControl must step over the same ones, since the replay reads again what
// the skip has passed.
bool readControl(Cursor& in, Control& c) {
    QString unused;
    qint16 flag = 0;
    qint16 spare = 0;
    if (!in.text(c.name) || !in.text(unused) || !in.int16(flag) || !in.int16(c.index) ||
        !in.int16(spare) || !in.text(c.caption) || !in.text(c.toolTip)) {
        return false;
    }
    c.isArray = flag != 0;
    return true;
}

bool skipControl(Cursor& in) {
    qint16 number = 0;
    return in.skipText() && in.skipText() && in.int16(number) && in.int16(number) &&
           in.int16(number) && in.skipText() && in.skipText();
}

// Everything of a section after its window key, read and dropped.
bool skipSectionBody(Cursor& in) {
    int controls = 0;
    if (!in.skipText() || !in.count(controls)) {
        return false;
    }
    for (int i = 0; i < controls; ++i) {
        if (!skipControl(in)) {
            return false;
        }
    }
    int strings = 0;
    if (!in.count(strings)) {
        return false;
    }
    for (int i = 0; i < strings; ++i) {
        if (!in.skipText() || !in.skipText()) {
            return false;
        }
    }
    return true;
}

// Reads a section body that skipSectionBody has already found whole.
void replaySectionBody(Cursor& in, SectionSink& sink) {
    QString caption;
    int controls = 0;
    in.text(caption);
    in.count(controls);
    sink.beginSection(caption);
    for (int i = 0; i < controls; ++i) {
        Control c;
        if (!readControl(in, c)) {
            return;
        }
        sink.control(c);
    }
    int strings = 0;
    in.count(strings);
    for (int i = 0; i < strings; ++i) {
        QString key;
        QString text;
        if (!in.text(key) || !in.text(text)) {
            return;
        }
        sink.string(key, text);
    }
}

bool readHeader(QIODevice& device, int& sections) {
    // Sequential devices are refused because the two passes need pos, size and seek.
    if (!device.isOpen() || device.isSequential()) {
        return false;
    }
    // Reads from the device's present position, which must be the start of the pack: 25 magic
    // bytes and one version byte here, then two 16-bit numbers, so the first section begins 30
    // bytes in.
    const QByteArray magic = device.read(kMagicSize + 1);
    if (magic.size() != kMagicSize + 1 || !magic.startsWith(kMagic) ||
        magic.at(kMagicSize) != char(kVersion)) {
        return false;
    }
    Cursor in(device);
    qint16 unused = 0;
    return in.int16(unused) && in.count(sections);
}

// Collects whole sections into a model.
class PackCollector : public SectionSink {
public:
    explicit PackCollector(Section& section) : section_(section) {}
    void beginSection(const QString& caption) override { section_.caption = caption; }
    void control(const Control& control) override { section_.controls << control; }
    void string(const QString& key, const QString& text) override {
        section_.strings.append({key, text});
    }

private:
    Section& section_;
};

}  // namespace

bool readSections(QIODevice& device, const QString& windowKey, SectionSink& sink) {
    int sections = 0;
    if (!readHeader(device, sections)) {
        return false;
    }
    Cursor in(device);
    for (int i = 0; i < sections; ++i) {
        QString key;
        if (!in.text(key)) {
            break;
        }
        const qint64 body = in.pos();
        if (!skipSectionBody(in)) {
            break;  // cut or broken: nothing of it is applied, and nothing after it exists
        }
        if (key == windowKey) {
            // Remembers the end of the body, so the walk goes on at the next section even if the
            // replay stopped early. A match does not end the loop, as a window may have several
            // sections.
            const qint64 next = in.pos();
            if (!in.seek(body)) {
                break;
            }
            replaySectionBody(in, sink);
            if (!in.seek(next)) {
                break;
            }
        }
    }
    return true;
}

std::optional<Pack> readPack(QIODevice& device) {
    int sections = 0;
    if (!readHeader(device, sections)) {
        return std::nullopt;
    }
    Pack pack;
    Cursor in(device);
    for (int i = 0; i < sections; ++i) {
        Section section;
        if (!in.text(section.windowKey)) {
            break;
        }
        const qint64 body = in.pos();
        // Here the skip is only a test; the replay itself leaves the device at the next section,
        // since both read the same fields.
        if (!skipSectionBody(in) || !in.seek(body)) {
            break;
        }
        PackCollector collect(section);
        replaySectionBody(in, collect);
        pack.sections << section;
    }
    return pack;
}

}  // namespace langpack
