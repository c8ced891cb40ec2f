// The login handshake: nickname, password for registered nicknames, challenge, acceptance.
#include "challenge.h"
#include "chatcodes.h"
#include "chatpeer.h"
#include "credentials.h"
#include "passwordworker.h"
#include "names.h"
#include "store.h"

#include <QPointer>

using namespace code::refusal;

// Serves peers that are not logged in yet; onLine sends the lines of the others to dispatch.
// Nickname, password and answer each count in a single stage, so an early or repeated line is
// dropped without a reply. During CheckingPassword, for instance, a second password line changes
// nothing.
void ChatServer::handleHandshake(Peer* peer, QChar lead, const QString& rest) {
    switch (lead.unicode()) {
        // Version and name are taken at any stage before the login and cut to 64 characters: a
        // text of 100 keeps its first 64.
        case code::kClientVersion.unicode(): peer->clientVersion = rest.left(64); return;
        case code::kClientName.unicode(): peer->clientName = rest.left(64); return;
        case code::kNickname.unicode():
            if (peer->stage == Peer::Stage::Greeted) {
                onNicknameGiven(peer, rest);
            }
            return;
        case code::kPassword.unicode():
            if (peer->stage == Peer::Stage::AwaitingPassword) {
                onPasswordGiven(peer, rest);
            }
            return;
        case code::kAnswer.unicode():
            if (peer->stage == Peer::Stage::AwaitingAnswer) {
                // onLine has cut the lead off; it is put back because the answer is compared as a
                // whole line, code included.
                onChallengeAnswer(peer, code::kAnswer + rest);
            }
            return;
        case code::kQuit.unicode(): peer->conn->close(); return;
        default: return;  // nothing but the handshake counts before the login
    }
}

// Callers return right after this: once the connection reports that it closed, onClosed destroys
// the peer.
void ChatServer::refuse(Peer* peer, QChar reason) {
    peer->conn->sendLine(QString(code::kRefusal) + reason);
    peer->conn->close();
}

void ChatServer::onNicknameGiven(Peer* peer, const QString& nick) {
    switch (names::checkNickname(nick)) {
        case names::NickVerdict::TooShort: refuse(peer, kTooShort); return;
        case names::NickVerdict::TooLong: refuse(peer, kTooLong); return;
        case names::NickVerdict::Forbidden: refuse(peer, kForbidden); return;
        case names::NickVerdict::Ok: break;
    }
    const std::optional<Account> account = store_->findAccount(nick);
    const QHostAddress address = peer->conn->peerAddress();
    const bool kickedOut = serverBans_.isBanned(nick, address.toString(), address.isLoopback(),
                                                QDateTime::currentDateTime());
    if (kickedOut || (account && account->banned)) {
        refuse(peer, kBanned);
        return;
    }
    // Peers still in the handshake are not in byNick_, so two of them can pass here with one name;
    // acceptLogin tests again.
    if (findUser(nick) != nullptr) {
        refuse(peer, kTaken);
        return;
    }
    peer->sentNick = nick;
    // The account's spelling replaces the typed one for everything others see. The typed one stays
    // in sentNick, since its length goes into the challenge.
    peer->nick = account ? account->nick : nick;
    if (account) {
        peer->accountId = account->id;
        peer->stage = Peer::Stage::AwaitingPassword;
        peer->conn->sendLine(QString(code::kPasswordWanted));
        return;
    }
    sendChallenge(peer);
}

void ChatServer::onPasswordGiven(Peer* peer, const QString& password) {
    // Read afresh by id, so an account that vanished after the nickname step is refused below.
    const std::optional<Account> account = store_->accountById(peer->accountId);
    const QString addressKey = peer->conn->peerAddress().toString();
    const QString nickKey = names::key(peer->nick);
    // Over a limit the attempt is refused without hashing: a crowd of guesses must neither
    // fill the hash queue nor keep others' logins waiting behind it.
    if (!account || !loginGuard_.mayCheck(addressKey, nickKey)) {
        refuse(peer, kFailed);
        return;
    }
    // Verifying a memory-hard hash takes a noticeable time; it must not stall everybody else.
    QPointer<Connection> conn = peer->conn;
    // The job holds its own copies of hash and password and needs no server or peer state while it
    // runs.
    const bool queued = passwords_->submit(
        peer->cancel,
        [hash = account->passwordHash, password] {
            return QVariant(credentials::verifyPassword(hash, password));
        },
        [this, conn, addressKey, nickKey](const QVariant& result, bool ran) {
            // A job that was skipped arrives with ran false: the guard still hears of its end, but
            // the peer gets no verdict.
            const bool valid = ran && result.toBool();
            loginGuard_.end(addressKey, nickKey, ran, valid);
            // The peer may have gone during the hashing. conn is null once the connection is
            // deleted; the lookup also catches one already closed but still waiting for
            // deleteLater.
            const auto it = conn.isNull() ? peers_.end() : peers_.find(conn.data());
            if (ran && it != peers_.end()) {
                onPasswordChecked(it->second.get(), valid);
            }
        });
    if (!queued) {
        refuse(peer, kFailed);
        return;
    }
    // Counted only once the job is queued, to be matched by the end call in the result handler; a
    // full queue leaves the guard untouched.
    loginGuard_.begin(addressKey, nickKey);
    peer->stage = Peer::Stage::CheckingPassword;
}

void ChatServer::onPasswordChecked(Peer* peer, bool valid) {
    // A closing connection can still have its peer in peers_, so a late verdict is dropped here.
    if (!peer->conn->isOpen()) {
        return;
    }
    if (!valid) {
        refuse(peer, kWrongPassword);
        return;
    }
    sendChallenge(peer);
}

// Guests come here straight from the nickname, registered users after a valid password. The number
// is kept because onChallengeAnswer works out the expected answer from it.
void ChatServer::sendChallenge(Peer* peer) {
    peer->challenge = credentials::newChallengeNumber();
    peer->stage = Peer::Stage::AwaitingAnswer;
    peer->conn->sendLine(code::kChallenge + QString::number(peer->challenge));
}

void ChatServer::onChallengeAnswer(Peer* peer, const QString& answer) {
    const QString expected = challenge::expectedAnswer(
        peer->challenge, peer->sentNick.size(), config_.challengeMultiplier, config_.challengeMask);
    if (answer != expected) {
        refuse(peer, kFailed);
        return;
    }
    acceptLogin(peer);
}

void ChatServer::acceptLogin(Peer* peer) {
    // Another connection may have finished its login with the same name meanwhile.
    if (findUser(peer->nick) != nullptr) {
        refuse(peer, kTaken);
        return;
    }
    // An accountId of 0 marks a guest, who keeps server level 0 and an empty friends list.
    if (peer->accountId != 0) {
        const std::optional<Account> account = store_->accountById(peer->accountId);
        peer->userId = int(peer->accountId);
        // The level comes from the store at this moment, not from the nickname step; an account
        // gone meanwhile gives 0.
        peer->serverLevel = account ? account->serverLevel : 0;
        peer->friends.assign(store_->friendsOf(peer->accountId));
    } else {
        peer->userId = nextGuestId_++;
    }
    peer->stage = Peer::Stage::LoggedIn;
    peer->sessionId = credentials::newSessionId();
    peer->idle.restart();
    // From here on findUser and the broadcasts reach this peer, so a refusal has to come before
    // this point.
    byNick_.insert(names::key(peer->nick), peer);
    bySession_.insert(peer->sessionId, peer);

    peer->conn->sendLine(code::line(code::kLoggedIn, {peer->nick, code::flag(peer->accountId != 0),
                                                      QString::number(peer->userId)}));
    peer->conn->sendLine(code::kSession + peer->sessionId);
    peer->conn->sendLine(code::kServerLevel + QString::number(peer->serverLevel));
    sendFriendsList(peer);
    notifyFriendsOf(peer, code::friends::kOnline);
}
