#include "conversation/transcript.h"

#include "app/misc.h"
#include "conversation/logsaver.h"
#include "conversation/rtfwriter.h"
#include "conversation/transcriptlines.h"

#include <QTextBlock>
#include <QTextDocument>

using namespace transcript;

Transcript::Transcript(QObject* parent)
    : QObject(parent), document_(new QTextDocument(this)), saver_(std::make_unique<LogSaver>()) {
    // The transcript only grows; an undo history would keep a second copy of it.
    document_->setUndoRedoEnabled(false);
    QFont font(kFontFamily);
    font.setPointSizeF(kFontPointSize);
    document_->setDefaultFont(font);
    cursor_ = QTextCursor(document_);
}

// The document goes with this object; an edit still open needs no layout any more.
Transcript::~Transcript() = default;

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

void Transcript::endBurst() {
    endPosted_ = false;
    closeEdit();
}

void Transcript::closeEdit() {
    if (editOpen_) {
        editOpen_ = false;
        cursor_.endEditBlock();
    }
}

// setPosition, not movePosition(End): a cursor movement lays out the block it starts from,
// which for a shown document would mean one layout per line after all.
void Transcript::beginLine(const Style& style) {
    if (!editOpen_) {
        editOpen_ = true;
        cursor_.beginEditBlock();
        chunkLines_ = 0;
        chunkStartBlocks_ = document_->blockCount();
        if (!endPosted_) {
            endPosted_ = true;
            QMetaObject::invokeMethod(this, &Transcript::endBurst, Qt::QueuedConnection);
        }
    }
    ++revision_;
    cursor_.setPosition(document_->characterCount() - 1);
    if (!document_->isEmpty()) {
        cursor_.insertBlock(QTextBlockFormat(), formatFor(style));
    }
}

// A burst that outgrows the transcript it started on (a window just opened, or a loop that
// does not come back soon) is cut into edits that double in size: a short transcript is laid
// out at once, and a long burst still costs a few layouts, not one per line.
void Transcript::endLine() {
    saver_->lineAppended(*document_);
    ++chunkLines_;
    if (chunkLines_ >= chunkStartBlocks_) {
        closeEdit();
    }
    emit lineAppended();
}

void Transcript::insert(const QString& text, const Style& style) {
    if (!text.isEmpty()) {
        cursor_.insertText(text, formatFor(style));
    }
}

void Transcript::appendLine(const QString& text, const QColor& colour) {
    const Style style{true, false, false, colour};
    beginLine(style);
    insert(text, style);
    endLine();
}

void Transcript::AddUserMessage(const QString& user, const QString& text) {
    appendTalk(user, text, false);
}

void Transcript::MarkLastLine() {
    QTextCursor line(document_->lastBlock());
    QTextBlockFormat format = line.blockFormat();
    format.setBackground(QColor(255, 240, 190));
    line.setBlockFormat(format);
}

void Transcript::AddImportantMessage(const QString& user, const QString& message) {
    appendTalk(user, message, true);
}

void Transcript::appendTalk(const QString& user, const QString& text, bool important) {
    appendTalkPieces(user, text, important);
    endLine();
}

void Transcript::appendTalkPieces(const QString& user, const QString& text, bool important) {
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

bool Transcript::saveLog(const QString& path) {
    return saver_->save(*document_, revision_, path);
}

void Transcript::saveLogInBackground(const QString& path) {
    saver_->saveInBackground(*document_, revision_, path);
}

void Transcript::waitForSaves() {
    saver_->waitForSaves();
}
