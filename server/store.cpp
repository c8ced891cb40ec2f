#include "store.h"

#include <QByteArray>
#include <QFile>

#include <sqlite3.h>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One prepared statement; parameters are bound by position, never spliced into the text.
class Statement {
public:
    // A statement that cannot be prepared leaves stmt_ null. bind() then does nothing, and step()
    // and run() give false, so callers can chain them and check only the end result.
    Statement(sqlite3* db, const char* sql) {
        if (db == nullptr || sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            stmt_ = nullptr;
        }
    }
    // sqlite3_finalize() accepts null. Statements have to be gone before the connection closes,
    // since sqlite3_close() refuses while one is left; as locals of the query methods they are.
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }

    Statement& bind(int index, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        if (stmt_ != nullptr) {
            // SQLITE_TRANSIENT makes SQLite copy the bytes at once. It is needed because utf8 is
            // destroyed when this method returns, before the statement runs.
            sqlite3_bind_text(stmt_, index, utf8.constData(), static_cast<int>(utf8.size()),
                              SQLITE_TRANSIENT);
        }
        return *this;
    }
    Statement& bind(int index, qint64 value) {
        if (stmt_ != nullptr) {
            sqlite3_bind_int64(stmt_, index, value);
        }
        return *this;
    }

    // True while a result row is available.
    bool step() { return stmt_ != nullptr && sqlite3_step(stmt_) == SQLITE_ROW; }
    // Runs a statement that returns no rows.
    bool run() {
        if (stmt_ == nullptr) {
            return false;
        }
        // One step carries out a whole INSERT, UPDATE or DELETE. A row skipped by OR IGNORE, or a
        // WHERE that matches nothing, still ends in SQLITE_DONE, so callers that must know whether
        // a row changed also look at sqlite3_changes().
        const int rc = sqlite3_step(stmt_);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }

    // Columns count from 0, while bound parameters count from 1. The raw pointer belongs to the
    // statement and is valid only until the next step, hence the conversion to a QString of its
    // own. SQL NULL becomes a null QString.
    QString text(int column) const {
        const auto* raw = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return raw == nullptr ? QString() : QString::fromUtf8(raw);
    }
    qint64 integer(int column) const { return sqlite3_column_int64(stmt_, column); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// IF NOT EXISTS leaves a table that is already there untouched, so a column added here does not
// reach an existing database. NOCASE makes "Anna" and "anna" the same nickname, for ASCII letters
// only. AUTOINCREMENT keeps the id of a deleted row from being given out again, so an old mail id
// cannot come to mean another mail.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS accounts ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " nick TEXT NOT NULL UNIQUE COLLATE NOCASE,"
    " password_hash TEXT NOT NULL,"
    " server_level INTEGER NOT NULL DEFAULT 0,"
    " banned INTEGER NOT NULL DEFAULT 0,"
    " profile TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE IF NOT EXISTS friends ("
    " account_id INTEGER NOT NULL REFERENCES accounts(id),"
    " nick TEXT NOT NULL COLLATE NOCASE,"
    " PRIMARY KEY (account_id, nick))",
    "CREATE TABLE IF NOT EXISTS mails ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " sender_id INTEGER NOT NULL REFERENCES accounts(id),"
    " recipient_id INTEGER NOT NULL REFERENCES accounts(id),"
    " subject TEXT NOT NULL,"
    " body TEXT NOT NULL,"
    " stamp TEXT NOT NULL,"
    " is_read INTEGER NOT NULL DEFAULT 0,"
    " answered INTEGER NOT NULL DEFAULT 0,"
    " deleted_by_sender INTEGER NOT NULL DEFAULT 0,"
    " deleted_by_recipient INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS forum_posts ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " author TEXT NOT NULL, subject TEXT NOT NULL, text TEXT NOT NULL, stamp TEXT NOT NULL)",
};

// readAccount() picks these columns by position, so the order here and the indexes there must
// change together. The trailing space separates the text from the WHERE clause that callers
// append.
const char kAccountColumns[] =
    "SELECT id, nick, password_hash, server_level, banned, profile FROM accounts ";

Account readAccount(const Statement& st) {
    Account a;
    a.id = st.integer(0);
    a.nick = st.text(1);
    a.passwordHash = st.text(2);
    a.serverLevel = static_cast<int>(st.integer(3));
    a.banned = st.integer(4) != 0;
    a.profile = st.text(5);
    return a;
}

constexpr int kDefaultBusyTimeoutMs = 2000;

// Opens (with `create`: creates with mode 0600) and takes group and other rights away.
bool restrictToOwner(const QString& path, bool create) {
    const QByteArray name = QFile::encodeName(path);
    // The mode 0600 counts only when the file is created here; one that exists keeps its mode
    // until the fchmod() below.
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    if (fd < 0) {
        // A side file that does not exist has nothing to protect and counts as success. Any other
        // failure, or one while creating, is reported.
        return !create && errno == ENOENT;
    }
    struct stat info {};
    // Mode 0644 has 044 left under the mask 077, so it is changed to 0644 & 0700 = 0600; a file at
    // 0600 is not touched. Working on the descriptor makes sure that the file examined is the file
    // changed, even if the path is renamed meanwhile.
    const bool ok = ::fstat(fd, &info) == 0 &&
                    ((info.st_mode & 077) == 0 || ::fchmod(fd, info.st_mode & 0700) == 0);
    ::close(fd);
    return ok;
}

// The database and the files SQLite keeps beside it, left over from an earlier run that made
// them readable by others, become readable by their owner only.
bool makePrivateFile(const QString& path) {
    bool ok = restrictToOwner(path, true);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        // The call stands to the left of && so that the remaining files are still restricted after
        // one has failed.
        ok = restrictToOwner(path + QLatin1String(suffix), false) && ok;
    }
    return ok;
}

}  // namespace

Store::~Store() {
    close();
}

bool Store::open(const QString& path, QString* error) {
    // Reopening replaces the old connection. It has to be closed before makePrivateFile(), because
    // closing a descriptor drops the POSIX locks this process holds on the same file.
    close();
    // SQLite gives its journal, -wal and -shm files the mode of the database file, so a
    // database file made private keeps those private too.
    if (!makePrivateFile(path)) {
        if (error != nullptr) {
            *error = QStringLiteral("cannot create the file readable by its owner only");
        }
        return false;
    }
    const QByteArray file = path.toUtf8();
    if (sqlite3_open_v2(file.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        if (error != nullptr) {
            *error = QString::fromUtf8(sqlite3_errmsg(db_));
        }
        // SQLite usually hands out a handle even when opening fails. The message is read from it
        // first, then it is closed, which also sets db_ back to null.
        close();
        return false;
    }
    sqlite3_busy_timeout(db_, kDefaultBusyTimeoutMs);
    // The WAL mode is stored in the database file, but foreign_keys holds for this connection only
    // and has to be switched on at each open; without it the REFERENCES clauses may go unchecked.
    if (!execute("PRAGMA journal_mode=WAL", error) || !execute("PRAGMA foreign_keys=ON", error) ||
        !createSchema(error)) {
        close();
        return false;
    }
    return true;
}

// Works on an open connection only, and open() sets the default again, so this has to be called
// after each open().
void Store::setBusyTimeout(int ms) {
    if (db_ != nullptr) {
        sqlite3_busy_timeout(db_, ms);
    }
}

void Store::close() {
    if (db_ != nullptr) {
        sqlite3_close(db_);
        // Null marks the store as closed for isOpen() and makes a second close(), such as the
        // destructor's, do nothing.
        db_ = nullptr;
    }
}

bool Store::execute(const char* sql, QString* error) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        if (error != nullptr) {
            *error = QString::fromUtf8(message != nullptr ? message : "SQLite error");
        }
        // SQLite allocated the message, so SQLite has to free it, after the copy above; null is
        // accepted.
        sqlite3_free(message);
        return false;
    }
    return true;
}

// Stops at the first failure and keeps the tables made so far. The next open() goes through the
// list again and adds the rest.
bool Store::createSchema(QString* error) {
    for (const char* sql : kSchema) {
        if (!execute(sql, error)) {
            return false;
        }
    }
    return true;
}

// The comparison takes the NOCASE rule of the nick column, so "ANNA" finds "Anna", and the account
// carries the stored spelling. UNIQUE allows one match at most, so a single step is enough.
std::optional<Account> Store::findAccount(const QString& nick) const {
    Statement st(db_, (QByteArray(kAccountColumns) + "WHERE nick = ?1").constData());
    st.bind(1, nick);
    if (!st.step()) {
        return std::nullopt;
    }
    return readAccount(st);
}

std::optional<Account> Store::accountById(qint64 id) const {
    Statement st(db_, (QByteArray(kAccountColumns) + "WHERE id = ?1").constData());
    st.bind(1, id);
    if (!st.step()) {
        return std::nullopt;
    }
    return readAccount(st);
}

qint64 Store::createAccount(const QString& nick, const QString& passwordHash, int serverLevel) {
    Statement st(db_,
                 "INSERT OR IGNORE INTO accounts (nick, password_hash, server_level) "
                 "VALUES (?1, ?2, ?3)");
    st.bind(1, nick).bind(2, passwordHash).bind(3, qint64(serverLevel));
    // For a taken nickname OR IGNORE inserts nothing and run() still succeeds; only the change
    // count of 0 tells. Without that check sqlite3_last_insert_rowid() would return the id of some
    // earlier insert as if it were the new account's.
    if (!st.run() || sqlite3_changes(db_) != 1) {
        return 0;
    }
    return sqlite3_last_insert_rowid(db_);
}

// SQLite counts rows matched, not values that differ: writing the same hash again gives true, an
// unknown id gives false. The other account updates below work the same way.
bool Store::updatePasswordHash(qint64 id, const QString& passwordHash) {
    Statement st(db_, "UPDATE accounts SET password_hash = ?2 WHERE id = ?1");
    return st.bind(1, id).bind(2, passwordHash).run() && sqlite3_changes(db_) == 1;
}

bool Store::updateServerLevel(qint64 id, int level) {
    Statement st(db_, "UPDATE accounts SET server_level = ?2 WHERE id = ?1");
    return st.bind(1, id).bind(2, qint64(level)).run() && sqlite3_changes(db_) == 1;
}

bool Store::updateBanned(qint64 id, bool banned) {
    Statement st(db_, "UPDATE accounts SET banned = ?2 WHERE id = ?1");
    return st.bind(1, id).bind(2, qint64(banned ? 1 : 0)).run() && sqlite3_changes(db_) == 1;
}

bool Store::updateProfile(qint64 id, const QString& profile) {
    Statement st(db_, "UPDATE accounts SET profile = ?2 WHERE id = ?1");
    return st.bind(1, id).bind(2, profile).run() && sqlite3_changes(db_) == 1;
}

int Store::accountCount() const {
    Statement st(db_, "SELECT COUNT(*) FROM accounts");
    return st.step() ? static_cast<int>(st.integer(0)) : 0;
}

QStringList Store::friendsOf(qint64 accountId) const {
    // A new row gets a rowid above the highest one in the table, so friends come in the order they
    // were added.
    Statement st(db_, "SELECT nick FROM friends WHERE account_id = ?1 ORDER BY rowid");
    st.bind(1, accountId);
    QStringList result;
    while (st.step()) {
        result << st.text(0);
    }
    return result;
}

// A nickname already on the list, in whatever ASCII case, is skipped and still gives true. The
// nickname need not belong to an account, but accountId must: OR IGNORE does not cover foreign
// keys.
bool Store::addFriend(qint64 accountId, const QString& nick) {
    Statement st(db_, "INSERT OR IGNORE INTO friends (account_id, nick) VALUES (?1, ?2)");
    return st.bind(1, accountId).bind(2, nick).run();
}

// Gives true also when the nickname was not on the list; false means the statement itself failed.
bool Store::removeFriend(qint64 accountId, const QString& nick) {
    Statement st(db_, "DELETE FROM friends WHERE account_id = ?1 AND nick = ?2");
    return st.bind(1, accountId).bind(2, nick).run();
}

qint64 Store::sendMail(qint64 senderId, qint64 recipientId, const QString& subject,
                       const QString& body, const QString& stamp) {
    Statement st(db_,
                 "INSERT INTO mails (sender_id, recipient_id, subject, body, stamp) "
                 "VALUES (?1, ?2, ?3, ?4, ?5)");
    st.bind(1, senderId).bind(2, recipientId).bind(3, subject).bind(4, body).bind(5, stamp);
    // The foreign keys make the insert fail when either account does not exist, which gives 0, a
    // value AUTOINCREMENT does not hand out.
    return st.run() ? sqlite3_last_insert_rowid(db_) : 0;
}

// Shared by inbox() and outbox(). The statement has to take the account as ?1 and select id, other
// nickname, subject, stamp, read mark and flag in this order.
QList<MailHeader> Store::mailbox(const char* sql, qint64 accountId) const {
    Statement st(db_, sql);
    st.bind(1, accountId);
    QList<MailHeader> result;
    while (st.step()) {
        MailHeader h;
        h.id = st.integer(0);
        h.otherParty = st.text(1);
        h.subject = st.text(2);
        h.stamp = st.text(3);
        h.read = st.integer(4) != 0;
        h.flag = st.integer(5) != 0;
        result << h;
    }
    return result;
}

// Ordering by id puts the mail stored last first, whatever its stamp says.
QList<MailHeader> Store::inbox(qint64 accountId) const {
    return mailbox(
        "SELECT m.id, a.nick, m.subject, m.stamp, m.is_read, m.answered FROM mails m "
        "JOIN accounts a ON a.id = m.sender_id "
        "WHERE m.recipient_id = ?1 AND m.deleted_by_recipient = 0 ORDER BY m.id DESC",
        accountId);
}

QList<MailHeader> Store::outbox(qint64 accountId) const {
    return mailbox(
        "SELECT m.id, a.nick, m.subject, m.stamp, m.is_read, m.deleted_by_recipient FROM mails m "
        "JOIN accounts a ON a.id = m.recipient_id "
        "WHERE m.sender_id = ?1 AND m.deleted_by_sender = 0 ORDER BY m.id DESC",
        accountId);
}

// The account is bound as ?1 and the mail as ?2, and both must match, which is what keeps mails of
// other accounts out. Columns are read by position, in the order both callers select them.
std::optional<Mail> Store::singleMail(const char* sql, qint64 accountId, qint64 mailId) const {
    Statement st(db_, sql);
    st.bind(1, accountId).bind(2, mailId);
    if (!st.step()) {
        return std::nullopt;
    }
    Mail m;
    m.id = st.integer(0);
    m.sender = st.text(1);
    m.recipient = st.text(2);
    m.subject = st.text(3);
    m.stamp = st.text(4);
    m.body = st.text(5);
    return m;
}

// Leaves the read mark alone; setting it takes a separate markRead().
std::optional<Mail> Store::receivedMail(qint64 accountId, qint64 mailId) const {
    return singleMail(
        "SELECT m.id, s.nick, r.nick, m.subject, m.stamp, m.body FROM mails m "
        "JOIN accounts s ON s.id = m.sender_id JOIN accounts r ON r.id = m.recipient_id "
        "WHERE m.recipient_id = ?1 AND m.id = ?2 AND m.deleted_by_recipient = 0",
        accountId, mailId);
}

std::optional<Mail> Store::sentMail(qint64 accountId, qint64 mailId) const {
    return singleMail(
        "SELECT m.id, s.nick, r.nick, m.subject, m.stamp, m.body FROM mails m "
        "JOIN accounts s ON s.id = m.sender_id JOIN accounts r ON r.id = m.recipient_id "
        "WHERE m.sender_id = ?1 AND m.id = ?2 AND m.deleted_by_sender = 0",
        accountId, mailId);
}

// True only if the mail exists, belongs to the account in the role the statement asks for, and
// meets its further conditions.
bool Store::changeMail(const char* sql, qint64 accountId, qint64 mailId) {
    Statement st(db_, sql);
    return st.bind(1, accountId).bind(2, mailId).run() && sqlite3_changes(db_) == 1;
}

bool Store::markRead(qint64 accountId, qint64 mailId) {
    return changeMail("UPDATE mails SET is_read = 1 WHERE recipient_id = ?1 AND id = ?2", accountId,
                      mailId);
}

bool Store::markAnswered(qint64 accountId, qint64 mailId) {
    return changeMail("UPDATE mails SET answered = 1 WHERE recipient_id = ?1 AND id = ?2",
                      accountId, mailId);
}

// The condition on the flag makes a second delete of the same mail match nothing and give false.
bool Store::deleteReceived(qint64 accountId, qint64 mailId) {
    const bool done = changeMail(
        "UPDATE mails SET deleted_by_recipient = 1 "
        "WHERE recipient_id = ?1 AND id = ?2 AND deleted_by_recipient = 0",
        accountId, mailId);
    // Runs after the flag is set, so that the later of the two deletes removes the row.
    // changeMail() has already read its change count, which this DELETE would overwrite.
    purgeDeletedMails();
    return done;
}

bool Store::deleteSent(qint64 accountId, qint64 mailId) {
    const bool done = changeMail(
        "UPDATE mails SET deleted_by_sender = 1 "
        "WHERE sender_id = ?1 AND id = ?2 AND deleted_by_sender = 0",
        accountId, mailId);
    purgeDeletedMails();
    return done;
}

// A mail sent to oneself also carries both flags, so it stays until it is deleted from the inbox
// and from the outbox.
void Store::purgeDeletedMails() {
    execute("DELETE FROM mails WHERE deleted_by_sender = 1 AND deleted_by_recipient = 1");
}

// The author is stored as plain text without a link to an account.
bool Store::addForumPost(const ForumPost& post) {
    Statement st(db_,
                 "INSERT INTO forum_posts (author, subject, text, stamp) VALUES (?1, ?2, ?3, ?4)");
    return st.bind(1, post.author)
        .bind(2, post.subject)
        .bind(3, post.text)
        .bind(4, post.stamp)
        .run();
}

QList<ForumPost> Store::latestForumPosts(int limit) const {
    Statement st(db_,
                 "SELECT author, subject, text, stamp FROM forum_posts ORDER BY id DESC LIMIT ?1");
    // Newest posts come first. A limit of 0 gives an empty list; SQLite takes a negative one as no
    // limit.
    st.bind(1, qint64(limit));
    QList<ForumPost> result;
    while (st.step()) {
        result << ForumPost{st.text(0), st.text(1), st.text(2), st.text(3)};
    }
    return result;
}
