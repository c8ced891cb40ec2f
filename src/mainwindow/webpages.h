#pragma once

#include <QString>

// The service's web addresses and the two pages the client writes itself: the advertising
// frame page beside the program and the favourites page of the browser window.

QString WebHostAddress();  // "http://" + web host
QString UserListAddress(const QString& sessionId);
QString ForumsAddress(const QString& sessionId);
QString AdsFrameAddress();
QString SearchStartAddress();

// Lines ended by CR LF.
QString AdsPageText();
QString FavouritesPageText(const QString& sessionId);

// "ads.html" in the program folder; false when it cannot be written.
bool WriteAdsPage(QString* path = nullptr);

// "~favos.html" in the user's private runtime folder (created 0700 when missing).
QString FavouritesPagePath();
// Writes the page readable by its owner only (mode 0600), never through a link planted at the
// path; false when it cannot be written.
bool WriteFavouritesPage(const QString& path, const QString& sessionId);
