#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct sqlite3;

struct Account {
    qint64 id = 0;
    QString nick;
    QString passwordHash;
    int serverLevel = 0;
    bool banned = false;
    QString profile;
};

struct MailHeader {
    qint64 id = 0;
    QString otherParty;  // sender in the inbox, recipient in the outbox
    QString subject;
    QString stamp;  // 14 digits, YYYYMMDDhhmmss
    bool read = false;
    bool flag = false;  // inbox: answered; outbox: deleted by the recipient
};

struct Mail {
    qint64 id = 0;
    QString sender;
    QString recipient;
    QString subject;
    QString stamp;
    QString body;
};

struct ForumPost {
    QString author;
    QString subject;
    QString text;
    QString stamp;
};

// Persistent data of the server in one SQLite file. Every value that comes from a client is
// handed to SQLite as a bound parameter; no statement text is ever built from input.
class Store {
public:
    Store() = default;
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Creates the file readable by its owner only: it holds the password hashes.
    bool open(const QString& path, QString* error = nullptr);
    // How long a write waits for another connection's lock before it fails.
    void setBusyTimeout(int ms);
    void close();
    bool isOpen() const { return db_ != nullptr; }

    std::optional<Account> findAccount(const QString& nick) const;
    std::optional<Account> accountById(qint64 id) const;
    // The new account's id, or 0 when the nickname is taken or the write failed.
    qint64 createAccount(const QString& nick, const QString& passwordHash, int serverLevel);
    bool updatePasswordHash(qint64 id, const QString& passwordHash);
    bool updateServerLevel(qint64 id, int level);
    bool updateBanned(qint64 id, bool banned);
    bool updateProfile(qint64 id, const QString& profile);
    int accountCount() const;

    QStringList friendsOf(qint64 accountId) const;
    bool addFriend(qint64 accountId, const QString& nick);
    bool removeFriend(qint64 accountId, const QString& nick);

    qint64 sendMail(qint64 senderId, qint64 recipientId, const QString& subject,
                    const QString& body, const QString& stamp);
    QList<MailHeader> inbox(qint64 accountId) const;
    QList<MailHeader> outbox(qint64 accountId) const;
    // Only mails in the given account's own mailbox are found; another user's id gives nothing.
    std::optional<Mail> receivedMail(qint64 accountId, qint64 mailId) const;
    std::optional<Mail> sentMail(qint64 accountId, qint64 mailId) const;
    bool markRead(qint64 accountId, qint64 mailId);
    bool markAnswered(qint64 accountId, qint64 mailId);
    bool deleteReceived(qint64 accountId, qint64 mailId);
    bool deleteSent(qint64 accountId, qint64 mailId);

    bool addForumPost(const ForumPost& post);
    QList<ForumPost> latestForumPosts(int limit) const;

private:
    bool createSchema(QString* error);
    bool execute(const char* sql, QString* error = nullptr);
    QList<MailHeader> mailbox(const char* sql, qint64 accountId) const;
    std::optional<Mail> singleMail(const char* sql, qint64 accountId, qint64 mailId) const;
    bool changeMail(const char* sql, qint64 accountId, qint64 mailId);
    void purgeDeletedMails();

    sqlite3* db_ = nullptr;
};
