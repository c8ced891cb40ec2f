/*
 * Changes the online list and emits changed() after an update; a failed removal or clearing an
 * already empty list emits nothing.
 */
#include "session/friendsmodel.h"

void FriendsModel::setOnline(const QStringList& nicknames) {
    online_ = nicknames;
    emit changed();
}

void FriendsModel::loggedIn(const QString& nickname) {
    online_ << nickname;
    emit changed();
}

bool FriendsModel::loggedOut(const QString& nickname) {
    if (!online_.removeOne(nickname)) {
        return false;
    }
    emit changed();
    return true;
}

void FriendsModel::clear() {
    if (!online_.isEmpty()) {
        online_.clear();
        emit changed();
    }
}
