/*
 * Keeps the user list sorted by lower-case name, with a single selection stored as an index into
 * the same list. Index 0 is a permanent placeholder, so 0 doubles as "nothing selected", and each
 * change that shifts entries must shift the selection too. Row rectangles change only in Layout(),
 * so after adding or removing users it has to run again before hit tests and the content height
 * match the new order.
 */
#include "conversation/userlistmodel.h"

#include <algorithm>
#include <array>

namespace {

// Negative levels become 0, which leaves -1 free for getUserLevel to mean that nobody has the
// name.
qint16 storedLevel(qint16 level) {
    return level < 0 ? qint16(0) : level;
}

}  // namespace

UserListModel::UserListModel() : entries_(1) {}

void UserListModel::AddUser(const QString& nickName, qint16 level) {
    if (nickName.isEmpty()) {
        return;
    }
    Entry entry;
    entry.name = nickName;
    entry.key = nickName.toLower();
    entry.level = storedLevel(level);
    // The binary search relies on the entries being sorted by key and starts past the placeholder,
    // so the index is at least 1 and equal keys stay in order of arrival.
    const auto it =
        std::upper_bound(entries_.begin() + 1, entries_.end(), entry.key,
                         [](const QString& key, const Entry& e) { return key < e.key; });
    const int index = static_cast<int>(it - entries_.begin());
    entries_.insert(index, entry);
    // With ann and bob listed and bob selected (2), adding Abe inserts at 1 and moves the
    // selection to 3. No selection (0) is below every index and stays 0.
    if (selected_ >= index) {
        ++selected_;
    }
}

int UserListModel::indexOfExact(const QString& nickName) const {
    for (int i = 1; i < entries_.size(); ++i) {
        if (entries_.at(i).name == nickName) {
            return i;
        }
    }
    return -1;
}

void UserListModel::BlankUser(const QString& nickName) {
    const int index = indexOfExact(nickName);
    if (index < 0) {
        return;
    }
    // An empty name marks the entry as removed. Its cleared key may now be out of order, so
    // FixLeak has to run before the next binary search in AddUser.
    entries_[index].name.clear();
    entries_[index].key.clear();
    if (selected_ == index) {
        selected_ = 0;
    }
    ++removedCount_;
}

void UserListModel::RemoveUser(const QString& nickName) {
    BlankUser(nickName);
    // Taking an entry out of a sorted list leaves it sorted; only compaction is needed.
    FixLeak();
}

void UserListModel::UpdateUser(const QString& nickName, qint16 level) {
    const int index = indexOfExact(nickName);
    if (index > 0) {
        entries_[index].level = storedLevel(level);
    }
}

void UserListModel::Clear() {
    entries_.resize(1);
    entries_[0] = Entry();
    selected_ = 0;
    removedCount_ = 0;
}

void UserListModel::FixLeak() {
    QList<Entry> kept;
    kept.reserve(entries_.size());
    kept.append(Entry());
    int newSelected = 0;
    for (int i = 1; i < entries_.size(); ++i) {
        if (entries_.at(i).name.isEmpty()) {
            continue;
        }
        kept.append(entries_.at(i));
        if (i == selected_) {
            // The placeholder takes slot 0, so the last index is the new position: with entry 2 of
            // 3 blanked and entry 3 selected, the selection becomes 2.
            newSelected = static_cast<int>(kept.size() - 1);
        }
    }
    entries_ = std::move(kept);
    selected_ = newSelected;
    removedCount_ = 0;
}

void UserListModel::SortList() {
    if (removedCount_ > 0) {
        FixLeak();
    }
    const int n = count();
    QStringList keys(n + 1);
    for (int i = 1; i <= n; ++i) {
        keys[i] = entries_.at(i).name.toLower();
    }
    // Slot 0 of the keys is unused so that they line up with the entries; an empty list gives the
    // range 1 to 0, which QSort returns from at once.
    QSort(keys, 1, n);
    // Each sorted key takes the first unplaced entry with that key, so entries whose names
    // differ only in case keep their previous order.
    QList<bool> placed(n + 1, false);
    QList<Entry> sorted(1);
    int newSelected = 0;
    for (int pos = 1; pos <= n; ++pos) {
        for (int i = 1; i <= n; ++i) {
            if (!placed.at(i) && entries_.at(i).key == keys.at(pos)) {
                placed[i] = true;
                if (!entries_.at(i).name.isEmpty()) {
                    sorted.append(entries_.at(i));
                    if (i == selected_) {
                        newSelected = static_cast<int>(sorted.size() - 1);
                    }
                }
                break;
            }
        }
    }
    entries_ = std::move(sorted);
    selected_ = newSelected;
}

void UserListModel::QSort(QStringList& strList, qsizetype lower, qsizetype upper) {
    if (lower >= upper) {
        return;
    }
    // Copied, because the swaps below may move the middle element.
    const QString pivot = strList.at((lower + upper) / 2);
    qsizetype i = lower;
    qsizetype j = upper;
    while (i <= j) {
        // Both scans stop at elements equal to the pivot, which are then swapped and stepped over,
        // so runs of equal keys still make progress.
        while (strList.at(i) < pivot && i < upper) {
            ++i;
        }
        while (pivot < strList.at(j) && j > lower) {
            --j;
        }
        if (i <= j) {
            strList.swapItemsAt(i, j);
            ++i;
            --j;
        }
    }
    if (lower < j) {
        QSort(strList, lower, j);
    }
    if (i < upper) {
        QSort(strList, i, upper);
    }
}

bool UserListModel::SelectItem(int x, int y) {
    for (int i = 0; i < entries_.size(); ++i) {
        if (entries_.at(i).row.contains(x, y)) {
            const bool changed = i != selected_;
            selected_ = i;
            return changed;
        }
    }
    // Clearing a selection returns false too, so the result alone does not tell a caller that it
    // went away.
    selected_ = 0;
    return false;
}

bool UserListModel::MoveSelection(Step step) {
    const int n = count();
    if (n == 0) {
        return false;
    }
    if (step == Step::Previous) {
        // With three users, Previous goes from 1 or from no selection to 3, and Next from 3 or
        // from no selection to 1.
        selected_ = selected_ <= 1 ? n : selected_ - 1;
    } else {
        selected_ = (selected_ == 0 || selected_ >= n) ? 1 : selected_ + 1;
    }
    return true;
}

void UserListModel::Layout(int textHeight, int width) {
    int y = 2;
    for (int i = 1; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.name.isEmpty()) {
            continue;
        }
        // For a text height of 14 the rows span 2 to 18 and 18 to 34; bottoms are exclusive, so y
        // 18 belongs to the second row.
        e.row = UserRow{0, y, width, y + textHeight + 2};
        y += textHeight + 2;
    }
}

int UserListModel::ContentHeight() const {
    int bottom = 0;
    for (int i = 1; i < entries_.size(); ++i) {
        // The maximum is taken because the last entry may have been added since the last Layout()
        // and still have an empty row.
        bottom = std::max(bottom, entries_.at(i).row.bottom);
    }
    return bottom + 2;
}

qint16 UserListModel::getUserLevel(const QString& nickName) const {
    const QString key = nickName.toLower();
    for (int i = 1; i < entries_.size(); ++i) {
        if (entries_.at(i).key == key) {
            return entries_.at(i).level;
        }
    }
    return -1;
}

QColor UserListModel::LevelColor(int level) {
    static const std::array<QColor, 10> kColours = {
        QColor(0, 0, 0),     QColor(27, 206, 17), QColor(27, 27, 233), QColor(27, 27, 233),
        QColor(27, 27, 233), QColor(27, 27, 233), QColor(27, 27, 233), QColor(27, 27, 233),
        QColor(24, 24, 160), QColor(198, 15, 15),
    };
    // The clamp limits must match the array's ten colours, as the index is not checked otherwise.
    return kColours[static_cast<size_t>(std::clamp(level, 0, 9))];
}
