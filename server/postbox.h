#pragma once

#include "store.h"

#include <QList>
#include <QString>

#include <optional>

// The mail rules of the web side, apart from the pages that show them: who has a mailbox,
// who may send to whom, what a mail may hold, and what reading and answering change. Both
// the HTML pages and the client's record pages go through it.
class Postbox {
public:
    static constexpr int kMaxSubjectLength = 200;
    static constexpr int kMaxBodyLength = 30000;

    struct Draft {
        QString recipient;
        QString subject;
        QString body;
        QString answers;  // id of the mail this one answers, as the form sent it
    };
    enum class Verdict { Sent, SenderNotRegistered, NoRecipient, NoSubject, NotStored };
    struct Outcome {
        Verdict verdict = Verdict::SenderNotRegistered;
        QString recipient;  // spelled as registered
        QString subject;    // as stored: trimmed and cut
        QString body;       // as stored: cut
    };

    explicit Postbox(Store* store) : store_(store) {}

    // Guests (account 0) have no mailbox: their lists are empty and they cannot send.
    QList<MailHeader> inbox(qint64 accountId) const;
    QList<MailHeader> outbox(qint64 accountId) const;
    // `stamp` is the sending time, yyyyMMddHHmmss.
    Outcome send(qint64 senderId, const Draft& draft, const QString& stamp);
    // Only mails of the reader's own mailbox are found; reading a received mail marks it read.
    std::optional<Mail> readReceived(qint64 accountId, qint64 mailId);
    std::optional<Mail> readSent(qint64 accountId, qint64 mailId) const;
    bool deleteReceived(qint64 accountId, qint64 mailId);
    bool deleteSent(qint64 accountId, qint64 mailId);

    // A mail id from a request; 0, which no mail has, for anything else.
    static qint64 mailId(const QString& text);
    static QString replySubject(const QString& subject);
    // dd.MM.yyyy hh:mm of a stored stamp; empty for a malformed one.
    static QString shownStamp(const QString& stamp);

private:
    Store* store_;
};
