#include "conversation/transcript.h"

#include "app/misc.h"
#include "conversation/logsaver.h"
#include "conversation/transcriptlines.h"

using namespace transcript;

namespace {

TextStyle styleOf(bool bold, bool italic, bool underline, const QColor& colour) {
    return TextStyle{bold, italic, underline, colour.rgb()};
}

}  // namespace

Transcript::Transcript(QObject* parent) : QObject(parent), saver_(std::make_unique<LogSaver>()) {}

Transcript::~Transcript() = default;

QString Transcript::lastLineText() const {
    return lines_.isEmpty() ? QString() : lines_.text(lines_.lineCount() - 1);
}

// A transcript whose only text so far is empty goes on in that line, as a text document
// would: its first block is there from the start.
void Transcript::beginLine(const TextStyle& style) {
    ++revision_;
    if (lines_.characterCount() > 1 || lines_.isEmpty()) {
        lines_.beginLine(style);
    }
}

void Transcript::insert(QStringView text, const TextStyle& style) {
    lines_.append(text, style);
}

void Transcript::endLine() {
    saver_->lineAppended(lines_);
    emit lineAppended();
}

void Transcript::appendLine(const QString& text, const QColor& colour) {
    const TextStyle style = styleOf(true, false, false, colour);
    beginLine(style);
    insert(text, style);
    endLine();
}

void Transcript::AddUserMessage(const QString& user, const QString& text) {
    appendTalk(user, text, false);
}

void Transcript::MarkLastLine() {
    lines_.markLastLine();
    emit lastLineMarked();
}

void Transcript::AddImportantMessage(const QString& user, const QString& message) {
    appendTalk(user, message, true);
}

void Transcript::appendTalk(const QString& user, const QString& text, bool important) {
    const TextStyle nameStyle = styleOf(true, false, false, important ? kImportantName : kTalkName);
    beginLine(nameStyle);
    insert(user, nameStyle);

    const bool action = IsActionText(text);
    TextStyle bodyStyle = styleOf(important, false, false, kTalkBody);
    if (important) {
        bodyStyle.colour = kImportantBody.rgb();
    } else if (action) {
        bodyStyle.colour = kActionBody.rgb();
    }
    insert(action ? QStringLiteral(" ") : QStringLiteral(": "), bodyStyle);
    bodyStyle.italic = important;
    const QStringView body = action ? QStringView(text).mid(4) : QStringView(text);
    if (!important) {
        appendWords(body, bodyStyle);
        endLine();
        return;
    }
    // The server marks the line breaks of an important message; each part is a line of its
    // own, the later ones without the sender's name.
    const QList<QStringView> parts = body.split(u"\r\n");
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            beginLine(bodyStyle);
        }
        appendWords(parts.at(i), bodyStyle);
        endLine();
    }
}

// Words are the parts between single blanks, so runs of blanks survive. The plain text between
// links goes in as one piece. Only a word with a scheme's "://" can be a link, so the line is
// searched for that mark rather than split into words: most lines take one pass.
void Transcript::appendWords(QStringView body, const TextStyle& bodyStyle) {
    TextStyle linkStyle = bodyStyle;
    linkStyle.colour = kLink.rgb();
    linkStyle.underline = true;
    qsizetype plainStart = 0;
    qsizetype from = 0;
    for (qsizetype mark; (mark = body.indexOf(u"://", from)) >= 0;) {
        const qsizetype start = body.lastIndexOf(u' ', mark) + 1;
        qsizetype end = body.indexOf(u' ', mark);
        if (end < 0) {
            end = body.size();
        }
        const QStringView word = body.mid(start, end - start);
        if (IsLinkWord(word)) {
            insert(body.mid(plainStart, start - plainStart), bodyStyle);
            insert(word, linkStyle);
            plainStart = end;
        }
        from = end;
    }
    insert(body.mid(plainStart), bodyStyle);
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

// The word never reaches past the line after the caret's (the first line break after a blank
// ends it), so only those two lines are looked at, however long the transcript.
QString Transcript::wordAtCaret(int caret) const {
    if (caret <= 0 || caret >= characterCount()) {
        return QString();
    }
    const int line = lines_.lineAt(caret - 1);
    QString text = lines_.text(line);
    if (line + 1 < lines_.lineCount()) {
        text += QLatin1Char('\n');
        text += lines_.text(line + 1);
    }
    return GetWordAtCaret(text, caret - lines_.position(line));
}

bool Transcript::isLinkAtCaret(int caret) const {
    if (caret <= 0 || caret >= characterCount()) {
        return false;
    }
    const int pos = caret - 1;
    const int line = lines_.lineAt(pos);
    const int offset = pos - lines_.position(line);
    if (offset < lines_.length(line)) {
        return lines_.styleAt(line, offset).underline;
    }
    // The character before the caret is the line break; it carries the style the next line
    // was begun with.
    return line + 1 < lines_.lineCount() && lines_.leadStyle(line + 1).underline;
}

QString Transcript::linkAtCaret(int caret) const {
    return isLinkAtCaret(caret) ? wordAtCaret(caret) : QString();
}

bool Transcript::saveLog(const QString& path) {
    return saver_->save(lines_, revision_, path);
}

void Transcript::saveLogInBackground(const QString& path) {
    saver_->saveInBackground(lines_, revision_, path);
}
