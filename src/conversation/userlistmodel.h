#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

// A row's area in content pixels as the last layout computed it; right and bottom are
// exclusive, so an empty rectangle contains no point.
struct UserRow {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const UserRow& other) const {
        return left == other.left && top == other.top && right == other.right &&
               bottom == other.bottom;
    }
};

// The data and rules of the user list control without any drawing: entries 1..n (entry 0 is
// the empty placeholder), ordered by lower-case name, one optional selection. Rectangles come
// from the last Layout() and travel with their entries until the next one, which is what hit
// tests use.
class UserListModel {
public:
    struct Entry {
        QString name;
        QString key;  // lower-case name: the sort key
        qint16 level = 0;
        UserRow row;
    };
    enum class Step { Previous, Next };

    UserListModel();

    // Inserts the entry after every entry whose key sorts before or equal to its own, which is
    // where re-sorting the whole list would put it. An empty name adds nothing.
    void AddUser(const QString& nickName, qint16 level);
    // Removes the first entry with exactly this name; selection stays on the same entry, or is
    // cleared when that entry was selected.
    void RemoveUser(const QString& nickName);
    void UpdateUser(const QString& nickName, qint16 level);
    void Clear();
    // Drops entries blanked by BlankUser and keeps the selection on the same entry.
    void FixLeak();
    // Re-sorts all entries with QSort on their lower-case names; names that differ only in
    // case keep their previous order. AddUser keeps the list in this order already.
    void SortList();
    // Blanks the first entry with exactly this name, as RemoveUser's first step does, without
    // compacting: only for tests of FixLeak and SortList.
    void BlankUser(const QString& nickName);

    // Selects the first entry whose row contains the point (content pixels), or clears the
    // selection when none does. Returns true when a different entry became selected.
    bool SelectItem(int x, int y);
    // Moves the selection with wrap-around. Returns false (nothing changes) on an empty list.
    bool MoveSelection(Step step);

    // Rows of textHeight + 2 pixels stacked from y 2 down, each the full width.
    void Layout(int textHeight, int width);
    // The bottom of the last row laid out plus the bottom margin.
    int ContentHeight() const;

    bool UserSelected() const { return selected_ > 0; }
    QString SelectedUser() const { return entries_.at(selected_).name; }
    qint16 SelectedLevel() const { return entries_.at(selected_).level; }
    int SelectedIndex() const { return selected_; }
    // Level of the first entry whose name matches without regard to case; -1 when none does.
    qint16 getUserLevel(const QString& nickName) const;

    int count() const { return static_cast<int>(entries_.size() - 1); }
    // Index 0 is the placeholder; 1..count() are the users.
    const Entry& entry(int index) const { return entries_.at(index); }

    // Ascending quicksort of strList[lower..upper] by character codes, middle element as
    // pivot (not stable).
    static void QSort(QStringList& strList, qsizetype lower, qsizetype upper);
    // Text colour of a level; above 9 uses 9's colour, below 0 uses 0's.
    static QColor LevelColor(int level);

private:
    int indexOfExact(const QString& nickName) const;

    QList<Entry> entries_;
    int selected_ = 0;
    int removedCount_ = 0;
};
