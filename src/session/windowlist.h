#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <utility>

// The open windows of one kind, found again by their key (room name or nickname). Keys are
// compared without regard to letter case; values() keeps the order of creation. A lookup that
// finds nothing (and may not create) gives nullptr; lastError() then names it.
template <class W>
class WindowList {
public:
    // Makes the window for a key; nullptr when there is none to be had.
    using Creator = std::function<W*(const QString& key)>;

    // notFound: the text of a failed lookup, "%1" standing for the key.
    WindowList(QString notFound, Creator creator)
        : notFound_(std::move(notFound)), creator_(std::move(creator)) {}

    W* get(const QString& key, bool create) {
        if (W* window = find(key)) {
            return window;
        }
        if (create) {
            return this->create(key);
        }
        lastError_ = notFound_.arg(key);
        return nullptr;
    }

    // A new window for the key, kept after those made before it.
    W* create(const QString& key) {
        W* window = creator_ ? creator_(key) : nullptr;
        if (window) {
            entries_.append({key, window});
        } else {
            lastError_ = notFound_.arg(key);
        }
        return window;
    }

    // Forgets the window of the key; an unknown key is ignored.
    void remove(const QString& key) {
        for (qsizetype i = 0; i < entries_.size(); ++i) {
            if (sameKey(entries_.at(i).first, key)) {
                entries_.removeAt(i);
                return;
            }
        }
    }

    QList<W*> values() const {
        QList<W*> result;
        result.reserve(entries_.size());
        for (const auto& entry : entries_) {
            result.append(entry.second);
        }
        return result;
    }
    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }

    // The not-found text of the last lookup that failed ("Channel X not found", ...).
    QString lastError() const { return lastError_; }

private:
    static bool sameKey(const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    }
    W* find(const QString& key) const {
        for (const auto& entry : entries_) {
            if (sameKey(entry.first, key)) {
                return entry.second;
            }
        }
        return nullptr;
    }

    QString notFound_;
    Creator creator_;
    QList<QPair<QString, W*>> entries_;
    QString lastError_;
};
