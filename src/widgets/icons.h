#pragma once

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's pictures, drawn at run time so that the program file carries no image files:
// tool-bar and task-bar icons by key, the login banner and the news-panel sign.
QIcon VqxIcon(const QString& key);
QPixmap LoginBanner(const QSize& size, qreal devicePixelRatio = 1.0);

// "Tahoma" as designed; where the desktop lacks it, a sans face of similar width rather than
// the wider default that fontconfig would pick.
QFont UiFont(qreal points, bool bold = false, const QString& family = QStringLiteral("Tahoma"));
