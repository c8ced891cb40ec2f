#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "web/tagtext.h"

// The whois window's texts and its profile address, worked out without widgets. The profile
// address uses the search client's percent-encoding (URLEncode).

// "Normal (0)", "Temporärer Serveroperator (1)", "Serveroperator (2..8)",
// "Serveradministrator (9 and above)"; a negative level alone.
QString ServerLevelCaption(qint16 level);
// "<ms> Millisekunden".
QString IdleCaption(qint32 idle);

// The profile page of a user. The nickname and the session id are percent-encoded, so neither
// can add query keys, a fragment or path steps to the address.
QUrl WhoisProfileAddress(const QString& nickname, const QString& sessionId);

// Places of the controls that follow the window's size, in pixels; the channel list is placed
// inside its frame. Sizes that would come out negative are left as they were.
struct WhoisLayout {
    QRect browser, refresh, channelsFrame, channelsList;
};
WhoisLayout WhoisDesignLayout();
QSize WhoisOpenSize();
WhoisLayout ResizeWhois(WhoisLayout current, const QSize& client);
