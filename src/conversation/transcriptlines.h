#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// The texts and colours of the transcript's line kinds, kept apart from the document so that
// the wordings can be checked on their own.
namespace transcript {

// Colours of the line kinds.
inline const QColor kTalkName{0, 128, 128};
inline const QColor kTalkBody{0, 0, 0};
inline const QColor kActionBody{64, 64, 64};
inline const QColor kImportantName{123, 0, 0};
inline const QColor kImportantBody{240, 0, 0};
inline const QColor kLink{23, 11, 174};
inline const QColor kWarning{255, 0, 0};
// Join lines were drawn in the desktop background colour of the old platform; we have no such
// colour, so they use the classic default desktop blue, which reads well on white.
inline const QColor kJoin{58, 110, 165};
inline const QColor kLeave{0, 0, 128};
inline const QColor kKick{192, 0, 0};
inline const QColor kLevelGain{0, 128, 0};
inline const QColor kLevelLoss{192, 64, 0};
inline const QColor kLevelOther{0, 0, 0};
inline const QColor kBanlist{255, 0, 0};
// The background of a line that concerns the user (on screen only).
inline const QColor kMarkedLine{255, 240, 190};
// The background of the find bar's matches on screen.
inline const QColor kFoundMatch{255, 235, 120};

inline const QString kFontFamily = QStringLiteral("Tahoma");
constexpr double kFontPointSize = 9.0;

// True when the word starts with one of the link schemes, whatever its letter case.
bool IsLinkWord(QStringView word);

// "/me " (exactly, case-sensitive) turns a talk line into an action line.
bool IsActionText(const QString& text);

struct Line {
    QString text;
    QColor colour;
};

QString WarningText(const QString& text);
QString JoinText(const QString& user, const QString& channel);
QString LeaveText(const QString& user, const QString& channel);
QString KickText(const QString& user, const QString& op);

// The level-change line for a user whose listed level was oldLevel; nothing when the user is
// not listed (oldLevel < 0). A negative new level counts as 0.
std::optional<Line> LevelChangeLine(const QString& user, const QString& op, int oldLevel,
                                    int newLevel);

// The lines of a ban list: the empty-list line, or "Banlist:" and one line per entry. Entries
// are separated by vertical tabs; an entry with fewer than three "#" fields ends the list.
QList<QString> BanlistLines(const QString& list);

}  // namespace transcript
