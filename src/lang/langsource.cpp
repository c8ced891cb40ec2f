// The pack writer and the readable source form that the packs of this repository are written
// in. A source file is UTF-8 text:
//
//   ; a comment (also "#"), blank lines are ignored
//   Version=3                       before the first section: the version byte (default 3)
//   [frmMain]                       starts a section for that window key (repeatable)
//   Caption=Text                    the window's caption
//   Control.lblFriends=Text         a control's caption; "name(3)" addresses an array element
//   ToolTip.lblFriends=Text         the same control's tool tip
//   String.LanguageName=Text        an entry of the window's string table (repeatable)
//
// Around "=" blanks are dropped; in a value "\n", "\t", "\s" (a blank) and "\\" stand for
// themselves. Every control is written with both texts, an absent one as an empty text.
#include "lang/langpack.h"

#include "platform/cp1252.h"

#include <QRegularExpression>
#include <QStringList>
#include <QtEndian>

namespace langpack {

namespace {

// Builds the pack's bytes in out. A method that fails leaves what was appended before it, so the
// caller must stop at once and drop out, as write does.
class Writer {
public:
    // Takes a full int so that a size is checked before it is narrowed: 32767 passes, 32768 fails
    // instead of turning into a negative length.
    bool int16(int value, const char* what) {
        if (value < -32768 || value > 32767) {
            return fail(
                QStringLiteral("%1 does not fit 16 bits: %2").arg(QLatin1String(what)).arg(value));
        }
        char bytes[2];
        qToLittleEndian<qint16>(qint16(value), bytes);
        out.append(bytes, 2);
        return true;
    }
    bool text(const QString& value) {
        // Checked before encoding, while the character can still be named in the message; the walk
        // goes by UTF-16 unit.
        for (const QChar ch : value) {
            if (cp1252::fromUnicode(ch) < 0) {
                return fail(QStringLiteral("\"%1\" has a character outside Windows-1252 (U+%2)")
                                .arg(value)
                                .arg(ch.unicode(), 4, 16, QLatin1Char('0')));
            }
        }
        const QByteArray bytes = cp1252::encode(value);
        if (!int16(int(bytes.size()), "text length")) {
            return false;
        }
        out.append(bytes);
        return true;
    }
    bool fail(const QString& message) {
        if (error.isEmpty()) {
            error = message;
        }
        return false;
    }

    QByteArray out;
    QString error;
};

// Writes the fields in the order that readControl and replaySectionBody read them. The second text
// and the number after the index have no place in Control and go out as empty and 0; leaving them
// out would shift the fields behind them.
bool writeSection(Writer& w, const Section& s) {
    if (!w.text(s.windowKey) || !w.text(s.caption) ||
        !w.int16(int(s.controls.size()), "control count")) {
        return false;
    }
    for (const Control& c : s.controls) {
        if (!w.text(c.name) || !w.text(QString()) || !w.int16(c.isArray ? 1 : 0, "flag") ||
            !w.int16(c.index, "index") || !w.int16(0, "unused") || !w.text(c.caption) ||
            !w.text(c.toolTip)) {
            return false;
        }
    }
    if (!w.int16(int(s.strings.size()), "string count")) {
        return false;
    }
    for (const auto& [key, text] : s.strings) {
        if (!w.text(key) || !w.text(text)) {
            return false;
        }
    }
    return true;
}

// Goes from left to right and takes two characters per escape, so two backslashes and an "n"
// become a backslash and an "n", not a line break. An unknown escape yields its second character,
// and a lone backslash at the end stays.
QString unescape(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar ch = value.at(i);
        if (ch != QLatin1Char('\\') || i + 1 == value.size()) {
            out += ch;
            continue;
        }
        const QChar next = value.at(++i);
        if (next == QLatin1Char('n')) {
            out += QLatin1Char('\n');
        } else if (next == QLatin1Char('t')) {
            out += QLatin1Char('\t');
        } else if (next == QLatin1Char('s')) {
            out += QLatin1Char(' ');
        } else {
            out += next;
        }
    }
    return out;
}

// "name" or "name(3)".
Control controlFromName(const QString& name) {
    // The greedy first group leaves just the last pair of brackets as the index: "a(1)(2)" is
    // element 2 of "a(1)". A name that does not end in a bracketed number, such as "a(x)", is a
    // plain control.
    static const QRegularExpression array(QStringLiteral("^(.+)\\((-?\\d+)\\)$"));
    Control c;
    const QRegularExpressionMatch m = array.match(name);
    if (m.hasMatch()) {
        c.name = m.captured(1);
        c.isArray = true;
        c.index = qint16(m.captured(2).toInt());
    } else {
        c.name = name;
    }
    return c;
}

// Builds the pack line by line. The lines must come in file order, since an entry belongs to the
// section opened last. After a false the pack is incomplete and error holds the reason.
class SourceParser {
public:
    bool line(const QString& raw, int number) {
        // Trimming also takes the carriage return that stays behind when a file with CRLF line
        // ends is split at "\n".
        const QString text = raw.trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char(';')) ||
            text.startsWith(QLatin1Char('#'))) {
            return true;
        }
        if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))) {
            // A repeated header adds another section instead of reopening the earlier one.
            pack.sections.append(Section{text.mid(1, text.size() - 2).trimmed(), {}, {}, {}});
            return true;
        }
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            return fail(number, QStringLiteral("expected key=value"));
        }
        // The split is at the first "=", so "String.a=b=c" has the value "b=c". Trimming comes
        // before unescaping; the other way round, a blank written as "\s" at either end would be
        // lost.
        return assign(text.left(eq).trimmed(), unescape(text.mid(eq + 1).trimmed()), number);
    }

    Pack pack;
    QString error;

private:
    bool assign(const QString& key, const QString& value, int number) {
        if (pack.sections.isEmpty()) {
            bool ok = false;
            // Stored before it is checked; a failed line makes parseSource drop the pack anyway.
            // The range is that of the single version byte.
            pack.version = value.toInt(&ok);
            return key == QLatin1String("Version") && ok && pack.version >= 0 && pack.version <= 255
                       ? true
                       : fail(number, QStringLiteral("only Version=0..255 may stand before "
                                                     "the first section"));
        }
        Section& section = pack.sections.last();
        // Cuts at the first dot, so the rest may hold dots itself: "String.a.b" is the string
        // "a.b".
        const qsizetype dot = key.indexOf(QLatin1Char('.'));
        const QString kind = dot < 0 ? key : key.left(dot);
        const QString name = dot < 0 ? QString() : key.mid(dot + 1);
        if (kind == QLatin1String("Caption") && dot < 0) {
            section.caption = value;
        } else if (kind == QLatin1String("String") && !name.isEmpty()) {
            section.strings.append({name, value});
        } else if ((kind == QLatin1String("Control") || kind == QLatin1String("ToolTip")) &&
                   !name.isEmpty()) {
            Control& c = control(section, name);
            (kind == QLatin1String("Control") ? c.caption : c.toolTip) = value;
        } else {
            return fail(number, QStringLiteral("unknown key \"%1\"").arg(key));
        }
        return true;
    }

    // Finds or adds the entry, so the Control and ToolTip lines of one name fill the same one in
    // whichever order they come. The reference holds until the list next changes; assign uses it
    // at once.
    Control& control(Section& section, const QString& name) {
        const Control wanted = controlFromName(name);
        for (Control& c : section.controls) {
            if (c.lookupName() == wanted.lookupName()) {
                return c;
            }
        }
        section.controls.append(wanted);
        return section.controls.last();
    }

    bool fail(int number, const QString& message) {
        error = QStringLiteral("line %1: %2").arg(number).arg(message);
        return false;
    }
};

}  // namespace

std::optional<QByteArray> write(const Pack& pack, QString* error) {
    Writer w;
    bool ok = pack.version >= 0 && pack.version <= 255;
    if (ok) {
        w.out.append(kMagic, kMagicSize);
        w.out.append(char(pack.version));
        ok = w.int16(0, "unused") && w.int16(int(pack.sections.size()), "section count");
    } else {
        w.fail(QStringLiteral("version must be 0..255"));
    }
    for (qsizetype i = 0; ok && i < pack.sections.size(); ++i) {
        ok = writeSection(w, pack.sections.at(i));
    }
    if (!ok) {
        if (error) *error = w.error;
        return std::nullopt;
    }
    return w.out;
}

// The first bad line ends the parse without a pack. Lines count from 1 for the message, and an
// empty text gives a pack with version 3 and no sections.
std::optional<Pack> parseSource(const QString& text, QString* error) {
    SourceParser parser;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (!parser.line(lines.at(i), i + 1)) {
            if (error) *error = parser.error;
            return std::nullopt;
        }
    }
    return parser.pack;
}

}  // namespace langpack
