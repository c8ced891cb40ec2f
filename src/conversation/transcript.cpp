#include "conversation/transcript.h"

#include "app/misc.h"
#include "conversation/rtfwriter.h"
#include "conversation/transcriptlines.h"

#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocument>

using namespace transcript;

namespace {

// One line is one edit: a shown document lays the line out once instead of once per piece.
class LineEdit {
public:
    explicit LineEdit(QTextCursor& cursor) : cursor_(cursor) { cursor_.beginEditBlock(); }
    ~LineEdit() { cursor_.endEditBlock(); }
    LineEdit(const LineEdit&) = delete;
    LineEdit& operator=(const LineEdit&) = delete;

private:
    QTextCursor& cursor_;
};

}  // namespace

Transcript::Transcript(QObject* parent) : QObject(parent), document_(new QTextDocument(this)) {
    // The transcript only grows; an undo history would keep a second copy of it.
    document_->setUndoRedoEnabled(false);
    QFont font(kFontFamily);
    font.setPointSizeF(kFontPointSize);
    document_->setDefaultFont(font);
    cursor_ = QTextCursor(document_);
}

QString Transcript::plainText() const {
    return document_->toPlainText();
}

const QTextCharFormat& Transcript::formatFor(const Style& style) {
    const quint32 key = (style.colour.rgb() & 0xFFFFFFu) | (style.bold ? 1u << 24 : 0u) |
                        (style.italic ? 1u << 25 : 0u) | (style.underline ? 1u << 26 : 0u);
    auto it = formats_.find(key);
    if (it == formats_.end()) {
        QTextCharFormat format;
        format.setFontFamilies(QStringList{kFontFamily});
        format.setFontPointSize(kFontPointSize);
        format.setFontWeight(style.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(style.italic);
        format.setFontUnderline(style.underline);
        format.setForeground(style.colour);
        it = formats_.insert(key, format);
    }
    return it.value();
}

void Transcript::beginLine(const Style& style) {
    cursor_.movePosition(QTextCursor::End);
    if (!document_->isEmpty()) {
        cursor_.insertBlock(QTextBlockFormat(), formatFor(style));
    }
}

void Transcript::insert(const QString& text, const Style& style) {
    if (!text.isEmpty()) {
        cursor_.insertText(text, formatFor(style));
    }
}

void Transcript::appendLine(const QString& text, const QColor& colour) {
    {
        LineEdit edit(cursor_);
        const Style style{true, false, false, colour};
        beginLine(style);
        insert(text, style);
    }
    emit lineAppended();
}

void Transcript::AddUserMessage(const QString& user, const QString& text) {
    appendTalk(user, text, false);
}

void Transcript::AddImportantMessage(const QString& user, const QString& message) {
    appendTalk(user, message, true);
}

void Transcript::appendTalk(const QString& user, const QString& text, bool important) {
    appendTalkPieces(user, text, important);
    emit lineAppended();
}

void Transcript::appendTalkPieces(const QString& user, const QString& text, bool important) {
    LineEdit edit(cursor_);
    const Style nameStyle{true, false, false, important ? kImportantName : kTalkName};
    beginLine(nameStyle);
    insert(user, nameStyle);

    const bool action = IsActionText(text);
    Style bodyStyle{important, false, false, kTalkBody};
    if (important) {
        bodyStyle.colour = kImportantBody;
    } else if (action) {
        bodyStyle.colour = kActionBody;
    }
    insert(action ? QStringLiteral(" ") : QStringLiteral(": "), bodyStyle);
    bodyStyle.italic = important;
    appendWords(action ? text.mid(4) : text, bodyStyle);
}

// Words are the parts between single blanks, so runs of blanks survive. Consecutive plain words
// go in as one piece: the document would merge them anyway, and fewer inserts keep long
// transcripts fast.
void Transcript::appendWords(const QString& body, const Style& bodyStyle) {
    Style linkStyle = bodyStyle;
    linkStyle.colour = kLink;
    linkStyle.underline = true;
    QString run;
    qsizetype start = 0;
    while (true) {
        qsizetype end = body.indexOf(QLatin1Char(' '), start);
        const bool last = end < 0;
        if (last) {
            end = body.size();
        }
        const QString word = body.mid(start, end - start);
        if (IsLinkWord(word)) {
            insert(run, bodyStyle);
            run.clear();
            insert(word, linkStyle);
        } else {
            run += word;
        }
        if (last) {
            break;
        }
        run += QLatin1Char(' ');
        start = end + 1;
    }
    insert(run, bodyStyle);
}

void Transcript::AddWarningMessage(const QString& text) {
    appendLine(WarningText(text), kWarning);
}

void Transcript::AddJoinMessage(const QString& user, const QString& channel) {
    appendLine(JoinText(user, channel), kJoin);
}

void Transcript::AddLeaveMessage(const QString& user, const QString& channel) {
    appendLine(LeaveText(user, channel), kLeave);
}

void Transcript::AddKickMessage(const QString& user, const QString& op) {
    appendLine(KickText(user, op), kKick);
}

bool Transcript::AddLevelChangeMessage(const QString& user, const QString& op, int oldLevel,
                                       int newLevel) {
    const std::optional<Line> line = LevelChangeLine(user, op, oldLevel, newLevel);
    if (!line) {
        return false;
    }
    appendLine(line->text, line->colour);
    return true;
}

void Transcript::ShowBanlist(const QString& list) {
    for (const QString& line : BanlistLines(list)) {
        appendLine(line, kBanlist);
    }
}

QString Transcript::wordAtCaret(int caret) const {
    return GetWordAtCaret(plainText(), caret);
}

bool Transcript::isLinkAtCaret(int caret) const {
    if (caret <= 0 || caret >= document_->characterCount()) {
        return false;
    }
    const int pos = caret - 1;
    const QTextBlock block = document_->findBlock(pos);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.contains(pos)) {
            return fragment.charFormat().fontUnderline();
        }
    }
    // The character before the caret is the line break that ends this block; it carries the
    // format it was inserted with, which the document keeps as the next block's format.
    const QTextBlock next = block.next();
    return next.isValid() && next.charFormat().fontUnderline();
}

QString Transcript::linkAtCaret(int caret) const {
    return isLinkAtCaret(caret) ? wordAtCaret(caret) : QString();
}

QByteArray Transcript::toRtf() const {
    return rtf::WriteDocument(*document_);
}

bool Transcript::saveLog(const QString& path) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray data = toRtf();
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
