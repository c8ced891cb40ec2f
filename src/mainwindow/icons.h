#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's pictures, drawn at run time so that the program file carries no image files:
// tool-bar and task-bar icons by key, the login banner and the news-panel sign.
QIcon VqxIcon(const QString& key);
QPixmap LoginBanner(const QSize& size);
