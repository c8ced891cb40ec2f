/*
 * Turns mail requests into Store calls and adds the rules around them: guests get empty lists, a
 * draft is trimmed, cut and checked before it is stored, and opening a received mail marks it
 * read. An Outcome hands the adjusted text back together with the verdict. The static helpers use
 * no mailbox state and only convert text.
 */
#include "postbox.h"

QList<MailHeader> Postbox::inbox(qint64 accountId) const {
    return accountId != 0 ? store_->inbox(accountId) : QList<MailHeader>();
}

QList<MailHeader> Postbox::outbox(qint64 accountId) const {
    return accountId != 0 ? store_->outbox(accountId) : QList<MailHeader>();
}

// The first failing check decides the verdict, so a guest writing to an unknown nickname gets
// SenderNotRegistered. Subject and body are filled in before the checks, so every verdict carries
// them; the recipient stays empty for the first two failures.
Postbox::Outcome Postbox::send(qint64 senderId, const Draft& draft, const QString& stamp) {
    Outcome outcome;
    // Trimming before cutting keeps leading blanks from using up the 200 characters, and a subject
    // of blanks only ends up empty and is refused below.
    outcome.subject = draft.subject.trimmed().left(kMaxSubjectLength);
    outcome.body = draft.body.left(kMaxBodyLength);
    const std::optional<Account> recipient = store_->findAccount(draft.recipient);
    if (senderId == 0) {
        outcome.verdict = Verdict::SenderNotRegistered;
        return outcome;
    }
    if (!recipient) {
        outcome.verdict = Verdict::NoRecipient;
        return outcome;
    }
    outcome.recipient = recipient->nick;
    if (outcome.subject.isEmpty()) {
        outcome.verdict = Verdict::NoSubject;
        return outcome;
    }
    if (store_->sendMail(senderId, recipient->id, outcome.subject, outcome.body, stamp) == 0) {
        // Not stored means not sent: the caller gives the text back rather than lose it.
        outcome.verdict = Verdict::NotStored;
        return outcome;
    }
    // Reached only once the answer is stored, so a failed send leaves the original unmarked. An
    // empty or non-numeric id does not parse, and the mail counts as a new one.
    bool isReply = false;
    const qint64 original = draft.answers.toLongLong(&isReply);
    if (isReply) {
        store_->markAnswered(senderId, original);
    }
    outcome.verdict = Verdict::Sent;
    return outcome;
}

std::optional<Mail> Postbox::readReceived(qint64 accountId, qint64 mailId) {
    std::optional<Mail> mail = store_->receivedMail(accountId, mailId);
    if (mail) {
        store_->markRead(accountId, mail->id);
    }
    return mail;
}

std::optional<Mail> Postbox::readSent(qint64 accountId, qint64 mailId) const {
    return store_->sentMail(accountId, mailId);
}

bool Postbox::deleteReceived(qint64 accountId, qint64 mailId) {
    return store_->deleteReceived(accountId, mailId);
}

bool Postbox::deleteSent(qint64 accountId, qint64 mailId) {
    return store_->deleteSent(accountId, mailId);
}

qint64 Postbox::mailId(const QString& text) {
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    return ok ? id : 0;
}

QString Postbox::replySubject(const QString& subject) {
    return QStringLiteral("Re: ") + subject;
}

QString Postbox::shownStamp(const QString& stamp) {
    if (stamp.size() < 14) {
        return QString();
    }
    // Picks the parts by position and drops the seconds: 20010203040506 becomes 03.02.2001 04:05.
    return stamp.mid(6, 2) + QLatin1Char('.') + stamp.mid(4, 2) + QLatin1Char('.') + stamp.left(4) +
           QLatin1Char(' ') + stamp.mid(8, 2) + QLatin1Char(':') + stamp.mid(10, 2);
}
