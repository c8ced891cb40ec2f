/*
 * Keeps a tree of keys in two SQLite tables: reg_keys links each key to its parent by id, and
 * reg_values holds typed data for a key. Reads and writes open the database, walk the path down
 * from id 0, the root that has no row of its own, and release their handles on return. A write
 * creates missing keys and stores the value in one transaction. Names are looked up by their
 * case-folded copy, while the spelling first stored is the one listed.
 */
#include "platform/registrystore.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include <memory>
#include <optional>

namespace {

// These numbers are stored in the type column, so changing them would make existing values
// unreadable.
constexpr int kTypeString = 1;
constexpr int kTypeBinary = 3;
constexpr int kMaxKeyNameLength = 255;

// The uniqueness of folded names within a parent or key is what lets the inserts below recognise
// an existing entry that is spelt in another case.
const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS reg_keys("
    " id INTEGER PRIMARY KEY, parent INTEGER NOT NULL, name TEXT NOT NULL, folded TEXT NOT NULL,"
    " UNIQUE(parent, folded));"
    "CREATE TABLE IF NOT EXISTS reg_values("
    " key INTEGER NOT NULL, name TEXT NOT NULL, folded TEXT NOT NULL, type INTEGER NOT NULL,"
    " data BLOB, PRIMARY KEY(key, folded));";

struct DbCloser {
    // sqlite3_close_v2 puts off the actual close until the last statement is finalised, so the
    // order of destruction does not matter.
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// The store keeps saved logins: it is created readable by its owner only, and a file that an
// earlier version left readable by others loses those rights. SQLite gives the journal it
// writes beside the store the store's own mode.
bool preparePrivateFile(const QString& path) {
    const QFileInfo info(path);
    // A directory, device or other special file at this path is refused.
    if (info.exists() && !info.isFile()) {
        return false;
    }
    QFile file(path);
    if (!info.exists()) {
        // NewOnly fails when another process has made the file since the check above; a file that
        // exists by now is accepted.
        return file.open(QIODevice::ReadWrite | QIODevice::NewOnly,
                         QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
               QFileInfo::exists(path);
    }
    constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                 QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                 QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (file.permissions() & kOthers) {
        file.setPermissions(file.permissions() & ~kOthers);  // best effort: still usable
    }
    return true;
}

Db openDb(const QString& path, bool forWriting) {
    // Before the first write there is no file, and reading must not create one: the caller gets no
    // handle and returns its default.
    if (!forWriting && !QFileInfo::exists(path)) {
        return nullptr;
    }
    if (forWriting && !preparePrivateFile(path)) {
        return nullptr;
    }
    sqlite3* raw = nullptr;
    const int flags =
        forWriting ? (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) : SQLITE_OPEN_READONLY;
    const QByteArray name = path.toUtf8();
    if (sqlite3_open_v2(name.constData(), &raw, flags, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and that handle must be
        // closed too; closing null does nothing.
        sqlite3_close_v2(raw);
        return nullptr;
    }
    Db db(raw);
    // Waits up to two seconds for a lock held by another connection before a call fails as busy.
    sqlite3_busy_timeout(raw, 2000);
    // Replaced values (a plain password of an earlier version) must not linger in free pages.
    if (forWriting) {
        sqlite3_exec(raw, "PRAGMA secure_delete = ON", nullptr, nullptr, nullptr);
    }
    if (forWriting && sqlite3_exec(raw, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        return nullptr;
    }
    return db;
}

Stmt prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return nullptr;
    }
    return Stmt(raw);
}

void bindText(sqlite3_stmt* s, int index, const QString& text) {
    // The length is in bytes, two for each UTF-16 unit. SQLITE_TRANSIENT makes SQLite take a copy,
    // which is needed because callers pass temporaries such as the result of folded.
    sqlite3_bind_text16(s, index, text.utf16(), static_cast<int>(text.size() * 2),
                        SQLITE_TRANSIENT);
}

QString columnText(sqlite3_stmt* s, int column) {
    const void* data = sqlite3_column_text16(s, column);
    // Asked for after the text: the first call may convert the value to UTF-16, and the count must
    // be that of the converted form.
    const int bytes = sqlite3_column_bytes16(s, column);
    return QString(reinterpret_cast<const QChar*>(data), bytes / 2);
}

// Each stored or searched name must pass through this one function, or an entry would not be found
// again. SQLite's own NOCASE comparison folds ASCII letters only.
QString folded(const QString& name) {
    return name.toCaseFolded();
}

std::optional<qint64> findKey(sqlite3* db, const QStringList& path) {
    Stmt s = prepare(db, "SELECT id FROM reg_keys WHERE parent = ?1 AND folded = ?2");
    if (!s) {
        return std::nullopt;
    }
    // An empty path returns this 0, the root. For the path A, B the loop finds "a" under parent 0
    // and then "b" under the id of A; the first missing name ends the search.
    qint64 id = 0;
    for (const QString& name : path) {
        // A statement that has been stepped must be reset before it takes new bindings.
        sqlite3_reset(s.get());
        sqlite3_bind_int64(s.get(), 1, id);
        bindText(s.get(), 2, folded(name));
        if (sqlite3_step(s.get()) != SQLITE_ROW) {
            return std::nullopt;
        }
        id = sqlite3_column_int64(s.get(), 0);
    }
    return id;
}

std::optional<qint64> createKey(sqlite3* db, const QStringList& path) {
    // An existing key makes the insert do nothing, so the id is then selected in either case; the
    // last insert id would be stale after an ignored insert.
    Stmt insert =
        prepare(db, "INSERT OR IGNORE INTO reg_keys(parent, name, folded) VALUES(?1, ?2, ?3)");
    Stmt select = prepare(db, "SELECT id FROM reg_keys WHERE parent = ?1 AND folded = ?2");
    if (!insert || !select) {
        return std::nullopt;
    }
    qint64 id = 0;
    for (const QString& name : path) {
        sqlite3_reset(insert.get());
        sqlite3_bind_int64(insert.get(), 1, id);
        bindText(insert.get(), 2, name);
        bindText(insert.get(), 3, folded(name));
        if (sqlite3_step(insert.get()) != SQLITE_DONE) {
            return std::nullopt;
        }
        sqlite3_reset(select.get());
        sqlite3_bind_int64(select.get(), 1, id);
        bindText(select.get(), 2, folded(name));
        if (sqlite3_step(select.get()) != SQLITE_ROW) {
            return std::nullopt;
        }
        id = sqlite3_column_int64(select.get(), 0);
    }
    return id;
}

void writeValue(const QString& dbPath, const QStringList& key, const QString& valueName, int type,
                const void* data, int bytes) {
    Db db = openDb(dbPath, true);
    // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here and
    // not halfway through, after the keys have been read.
    if (!db || sqlite3_exec(db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return;
    }
    bool ok = false;
    if (const auto id = createKey(db.get(), key)) {
        // On a conflict only type and data change, so the value keeps the name it was first
        // written with.
        Stmt s = prepare(db.get(),
                         "INSERT INTO reg_values(key, name, folded, type, data)"
                         " VALUES(?1, ?2, ?3, ?4, ?5)"
                         " ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type,"
                         " data = excluded.data");
        if (s) {
            sqlite3_bind_int64(s.get(), 1, *id);
            bindText(s.get(), 2, valueName);
            bindText(s.get(), 3, folded(valueName));
            sqlite3_bind_int(s.get(), 4, type);
            sqlite3_bind_blob(s.get(), 5, data, bytes, SQLITE_TRANSIENT);
            ok = sqlite3_step(s.get()) == SQLITE_DONE;
        }
    }
    // A rollback also removes the keys that createKey has just added, so a failed write leaves no
    // empty branch behind.
    sqlite3_exec(db.get(), ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace

RegistryStore::RegistryStore(QString databasePath) : path_(std::move(databasePath)) {}

QStringList RegistryStore::splitPath(const QString& path) {
    // Leading, trailing and doubled separators add no names; an empty text gives an empty list,
    // which means the root.
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

QString RegistryStore::readString(const QStringList& key, const QString& valueName,
                                  const QString& fallback) const {
    Db db = openDb(path_, false);
    if (!db) {
        return fallback;
    }
    const auto id = findKey(db.get(), key);
    if (!id) {
        return fallback;
    }
    Stmt s = prepare(db.get(), "SELECT type, data FROM reg_values WHERE key = ?1 AND folded = ?2");
    if (!s) {
        return fallback;
    }
    sqlite3_bind_int64(s.get(), 1, *id);
    bindText(s.get(), 2, folded(valueName));
    // A value of another type counts as missing, since its bytes are not UTF-16 text.
    if (sqlite3_step(s.get()) != SQLITE_ROW || sqlite3_column_int(s.get(), 0) != kTypeString) {
        return fallback;
    }
    const void* data = sqlite3_column_blob(s.get(), 1);
    const int bytes = sqlite3_column_bytes(s.get(), 1);
    // The data is UTF-16 without a terminator, in the byte order of the machine; an odd last byte
    // is dropped by the division. An empty value gives an empty string that is not null, so a
    // stored empty text is not replaced by the fallback.
    QString text =
        bytes > 0 ? QString(reinterpret_cast<const QChar*>(data), bytes / 2) : QStringLiteral("");
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0) {
        text.truncate(nul);
    }
    return text;
}

void RegistryStore::writeString(const QStringList& key, const QString& valueName,
                                const QString& data) const {
    // "abc" is stored as 6 bytes, without a terminating zero.
    writeValue(path_, key, valueName, kTypeString, data.utf16(), static_cast<int>(data.size() * 2));
}

void RegistryStore::writeBinary(const QStringList& key, const QString& valueName,
                                const QByteArray& data) const {
    writeValue(path_, key, valueName, kTypeBinary, data.constData(), static_cast<int>(data.size()));
}

QStringList RegistryStore::listSubKeys(const QStringList& key) const {
    QStringList names;
    Db db = openDb(path_, false);
    if (!db) {
        return names;
    }
    const auto id = findKey(db.get(), key);
    // Sorting by the folded name puts "alpha" before "Beta", where a plain binary order would put
    // capitals first.
    Stmt s = prepare(db.get(), "SELECT name FROM reg_keys WHERE parent = ?1 ORDER BY folded, name");
    if (!id || !s) {
        return names;
    }
    sqlite3_bind_int64(s.get(), 1, *id);
    while (sqlite3_step(s.get()) == SQLITE_ROW) {
        QString name = columnText(s.get(), 0).left(kMaxKeyNameLength);
        const qsizetype nul = name.indexOf(QChar(0));
        if (nul >= 0) {
            name.truncate(nul);
        }
        names << name;
    }
    return names;
}
