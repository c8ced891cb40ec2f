/*
 * Parses a subset of RTF into lines of styled pieces and the font and colour tables. run() walks
 * the bytes once: braces push and pop a GroupState, control words change the innermost one through
 * apply(), and text() treats each character according to that group's destination. A piece looks
 * up its font and colour when it is made, so the tables must precede the text that uses them.
 * Errors go through fail(), which leaves the reason and position in the result.
 */
#include "conversation/rtfreader.h"

#include "platform/cp1252.h"

#include <QMap>

#include <cctype>

namespace {

enum class Destination { Body, FontTable, ColourTable, Skip };

// Formatting and destination in force inside one pair of braces. A nested group starts with a copy
// and its closing brace drops it, so changes made inside never reach the parent.
struct GroupState {
    Destination destination = Destination::Body;
    int font = 0;
    int halfPoints = 24;  // the RTF default of 12 points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int colour = 0;
    int uc = 1;
};

class Reader {
public:
    explicit Reader(const QByteArray& data) : data_(data) {}

    RtfReadResult run() {
        if (!data_.startsWith("{\\rtf1")) {
            return fail(QStringLiteral("no {\\rtf1 header"));
        }
        while (pos_ < data_.size()) {
            const char c = data_.at(pos_);
            if (c == '{') {
                ++pos_;
                stack_.append(stack_.isEmpty() ? GroupState() : stack_.last());
                // Checked after the push, so a size of 1 means that this brace opened a top-level
                // group.
                if (stack_.size() == 1 && seenRoot_) {
                    return fail(QStringLiteral("second top-level group"));
                }
                seenRoot_ = true;
            } else if (c == '}') {
                ++pos_;
                if (stack_.isEmpty()) {
                    return fail(QStringLiteral("unbalanced }"));
                }
                endGroup();
            } else if (c == '\\') {
                if (!controlSequence()) {
                    return result_;
                }
            } else if (c == '\r' || c == '\n') {
                // Line breaks in the source are not text; lines end at \par.
                ++pos_;
            } else {
                ++pos_;
                if (stack_.isEmpty()) {
                    return fail(QStringLiteral("text outside the document group"));
                }
                text(QChar::fromLatin1(c));
            }
        }
        if (!stack_.isEmpty()) {
            return fail(QStringLiteral("unclosed group"));
        }
        result_.ok = true;
        // The map is sorted, so the fonts come out by number and not in file order.
        for (auto it = fonts_.cbegin(); it != fonts_.cend(); ++it) {
            result_.fonts.append(it.value());
        }
        // Adds what follows the last \par, even if that is nothing: "a\par b" gives two lines, and
        // "a\par" gives "a" and an empty line.
        result_.lines.append(Merged(line_));
        return result_;
    }

private:
    RtfReadResult fail(const QString& why) {
        result_.ok = false;
        // For a misplaced brace or character, run() has already stepped over it, so the position
        // is one past it.
        result_.error = why + QStringLiteral(" at byte ") + QString::number(pos_);
        return result_;
    }

    GroupState& state() { return stack_.last(); }

    void endGroup() {
        if (state().destination == Destination::FontTable && !fontName_.isEmpty()) {
            // A name not ended by ';' is dropped here, or it would run into the next font's name.
            fontName_.clear();
        }
        stack_.removeLast();
    }

    // Returns false after a failure.
    bool controlSequence() {
        ++pos_;
        if (pos_ >= data_.size()) {
            fail(QStringLiteral("dangling backslash"));
            return false;
        }
        const char c = data_.at(pos_);
        if (std::isalpha(static_cast<unsigned char>(c))) {
            return controlWord();
        }
        ++pos_;
        if (c == '\'') {
            if (pos_ + 2 > data_.size()) {
                fail(QStringLiteral("short \\'"));
                return false;
            }
            bool ok = false;
            // Two hex digits name one byte in code page 1252: \'e4 is 228, an "ä".
            const int byte = data_.mid(pos_, 2).toInt(&ok, 16);
            pos_ += 2;
            if (!ok) {
                fail(QStringLiteral("bad \\' hex"));
                return false;
            }
            textOrSkip(cp1252::toUnicode(static_cast<unsigned char>(byte)));
        } else if (c == '\\' || c == '{' || c == '}') {
            textOrSkip(QChar::fromLatin1(c));
        } else if (c == '*') {
            // Skips the rest of the group, unless a destination that apply() knows, such as
            // \fonttbl, follows and replaces it.
            state().destination = Destination::Skip;
        } else if (c == '~') {
            textOrSkip(QChar::Nbsp);
        }
        return true;
    }

    bool controlWord() {
        const qsizetype start = pos_;
        while (pos_ < data_.size() && std::isalpha(static_cast<unsigned char>(data_.at(pos_)))) {
            ++pos_;
        }
        const QByteArray word = data_.mid(start, pos_ - start);
        const qsizetype numStart = pos_;
        if (pos_ < data_.size() && data_.at(pos_) == '-') {
            ++pos_;
        }
        while (pos_ < data_.size() && std::isdigit(static_cast<unsigned char>(data_.at(pos_)))) {
            ++pos_;
        }
        const bool hasParam = pos_ > numStart;
        const int param = hasParam ? data_.mid(numStart, pos_ - numStart).toInt() : 0;
        // One space after a control word belongs to it; a second one is text. In "\fs18 Hi" the
        // word is "fs", the number 18 and the text "Hi".
        if (pos_ < data_.size() && data_.at(pos_) == ' ') {
            ++pos_;
        }
        apply(word, hasParam, param);
        return true;
    }

    void apply(const QByteArray& word, bool hasParam, int param) {
        GroupState& s = state();
        // \b and \b1 switch on, \b0 switches off.
        const bool on = !hasParam || param != 0;
        if (word == "fonttbl") {
            s.destination = Destination::FontTable;
        } else if (word == "colortbl") {
            s.destination = Destination::ColourTable;
            pendingColour_ = QColor(0, 0, 0);
            colourHasValues_ = false;
        } else if (word == "f") {
            s.font = param;
        } else if (word == "fs") {
            s.halfPoints = param;
        } else if (word == "b") {
            s.bold = on;
        } else if (word == "i") {
            s.italic = on;
        } else if (word == "ul") {
            s.underline = on;
        } else if (word == "ulnone") {
            s.underline = false;
        } else if (word == "cf") {
            s.colour = param;
        } else if (word == "plain") {
            // Repeats the defaults of GroupState by hand, so the two must change together.
            // Destination and uc stay as they are.
            s.bold = s.italic = s.underline = false;
            s.font = 0;
            s.halfPoints = 24;
            s.colour = 0;
        } else if (word == "red" || word == "green" || word == "blue") {
            colourComponent(word, param);
        } else if (word == "uc") {
            s.uc = param;
        } else if (word == "u") {
            // RTF writes the code as a signed 16-bit number: -4064 stands for 61472, or U+F020.
            textOrSkip(QChar(static_cast<char16_t>(param < 0 ? param + 65536 : param)));
            // After the character come s.uc substitutes for older readers. Set any earlier, the
            // count would swallow the character itself.
            skip_ = s.uc;
        } else if (word == "par") {
            paragraph();
        } else if (word == "line") {
            textOrSkip(QChar::LineSeparator);
        } else if (word == "tab") {
            textOrSkip(QLatin1Char('\t'));
        }
    }

    void colourComponent(const QByteArray& word, int value) {
        colourHasValues_ = true;
        if (word == "red") {
            pendingColour_.setRed(value);
        } else if (word == "green") {
            pendingColour_.setGreen(value);
        } else {
            pendingColour_.setBlue(value);
        }
    }

    void paragraph() {
        // A \par inside a table or a skipped group does not end a line of the document.
        if (state().destination == Destination::Body) {
            result_.lines.append(Merged(line_));
            line_.clear();
        }
    }

    void textOrSkip(QChar c) {
        if (skip_ > 0) {
            --skip_;
            return;
        }
        text(c, false);
    }

    void text(QChar c, bool countSkip = true) {
        if (countSkip && skip_ > 0) {
            --skip_;
            return;
        }
        GroupState& s = state();
        switch (s.destination) {
            case Destination::Skip: return;
            case Destination::FontTable:
                if (c == QLatin1Char(';')) {
                    // The number comes from the \f inside the entry: "{\f0 Tahoma;}" stores
                    // "Tahoma" under 0.
                    fonts_.insert(s.font, fontName_.trimmed());
                    fontName_.clear();
                } else {
                    fontName_ += c;
                }
                return;
            case Destination::ColourTable:
                if (c == QLatin1Char(';')) {
                    // An entry without components becomes an invalid colour but keeps its index:
                    // in ";\red255\green0\blue0;" entry 0 is invalid and \cf1 finds red.
                    result_.colours.append(colourHasValues_ ? pendingColour_ : QColor());
                    pendingColour_ = QColor(0, 0, 0);
                    colourHasValues_ = false;
                }
                return;
            case Destination::Body: break;
        }
        // One piece per character; Merged() joins those of equal style when the line is finished.
        Piece p;
        p.text = QString(c);
        p.bold = s.bold;
        p.italic = s.italic;
        p.underline = s.underline;
        // An index or font number missing from its table gives an invalid colour or an empty name,
        // not an error.
        p.colour = result_.colours.value(s.colour);
        p.font = fonts_.value(s.font);
        p.points = s.halfPoints / 2.0;
        line_.append(p);
    }

    // Refers to the caller's bytes, which must outlive the Reader; in ReadRtf() it is a temporary
    // that ends with the call.
    const QByteArray& data_;
    qsizetype pos_ = 0;
    QList<GroupState> stack_;
    bool seenRoot_ = false;
    RtfReadResult result_;
    QMap<int, QString> fonts_;
    QString fontName_;
    QColor pendingColour_;
    bool colourHasValues_ = false;
    int skip_ = 0;
    Line line_;
};

}  // namespace

RtfReadResult ReadRtf(const QByteArray& data) {
    return Reader(data).run();
}
