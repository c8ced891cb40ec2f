#pragma once

#include "conversation/linestore.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <memory>

class LogSaver;

// The transcript of one conversation window: styled lines that are only ever appended to at
// the end. Every piece is Tahoma 9 with its own bold, italic, underline and colour. The lines
// live in a compact store; the view (TranscriptView) lays out only what it shows.
class Transcript : public QObject {
    Q_OBJECT

public:
    explicit Transcript(QObject* parent = nullptr);
    ~Transcript() override;

    const LineStore& lines() const { return lines_; }
    int lineCount() const { return lines_.lineCount(); }
    // Characters and line breaks, plus one for the end (as a text document counts).
    int characterCount() const { return lines_.characterCount(); }
    QString lastLineText() const;

    // A talk line; "/me " at the start makes it an action line.
    void AddUserMessage(const QString& user, const QString& text);
    // Gives the newest line a light background, on screen only: a line that concerns the
    // user. The saved transcript keeps its text and colours as they were.
    void MarkLastLine();
    // A server-wide important message: bold throughout, its body red and italic.
    void AddImportantMessage(const QString& user, const QString& message);
    void AddWarningMessage(const QString& text);
    void AddJoinMessage(const QString& user, const QString& channel);
    void AddLeaveMessage(const QString& user, const QString& channel);
    void AddKickMessage(const QString& user, const QString& op);
    // oldLevel is the user's level in the window's user list, -1 when not listed (then
    // nothing is appended). Returns whether a line was appended.
    bool AddLevelChangeMessage(const QString& user, const QString& op, int oldLevel, int newLevel);
    void ShowBanlist(const QString& list);

    // The word around a caret position, bounded by blanks and line breaks.
    QString wordAtCaret(int caret) const;
    // The link word at the caret, or an empty string when the caret is not inside a link.
    QString linkAtCaret(int caret) const;

    // Writes the whole transcript as RTF, replacing the previous save atomically, and waits
    // for the write. Failures leave the previous file in place and return false; the next save
    // tries again. A save with nothing new since the last one to the same file writes nothing.
    bool saveLog(const QString& path);
    // The same save with the disk write on a worker thread; the transcript going away waits
    // for it.
    void saveLogInBackground(const QString& path);

signals:
    // After every line kind's last piece; the view follows the newest line on it.
    void lineAppended();
    // The newest line's background changed.
    void lastLineMarked();

private:
    // Whether the character just before the caret is underlined, i.e. the caret is in a link.
    bool isLinkAtCaret(int caret) const;
    void beginLine(const TextStyle& style);
    void insert(QStringView text, const TextStyle& style);
    void endLine();
    void appendLine(const QString& text, const QColor& colour);
    void appendTalk(const QString& user, const QString& text, bool important);
    void appendWords(QStringView body, const TextStyle& bodyStyle);

    LineStore lines_;
    // Counts appended lines: a save with the same count has nothing new to write.
    quint64 revision_ = 0;
    std::unique_ptr<LogSaver> saver_;
};
