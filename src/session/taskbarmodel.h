#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class IChildWindow;

// The task bar: one tab per child window, matched by the window's id (never by caption), and
// the rate limit of tab selections. The main window's tab strip draws this model.
class TaskbarModel : public QObject {
    Q_OBJECT
public:
    struct Tab {
        quint64 windowId = 0;
        QString caption;  // window caption + 50 blanks
        QString toolTip;  // window caption
        QString iconKey;
        // Something arrived that concerns the user while the window was not the active one.
        bool marked = false;
    };

    // Seconds since midnight; tests pass their own clock.
    using Clock = std::function<int()>;

    explicit TaskbarModel(QObject* parent = nullptr);

    void setClock(Clock clock) { clock_ = std::move(clock); }

    void AddTaskbarTab(IChildWindow* window, const QString& iconKey);
    void UpdateTaskbarTab(IChildWindow* window, const QString& iconKey);
    void RemoveTaskbarTab(IChildWindow* window);
    void SelectTaskbarTab(IChildWindow* window);
    // Marks the window's tab until the window is activated (a tab that is selected stays
    // unmarked).
    void MarkTaskbarTab(IChildWindow* window);
    // A click on a tab: gives the tab's window the focus; an unknown window does nothing.
    void tabClicked(int index);

    const QList<Tab>& tabs() const { return tabs_; }
    // Every child window with a tab, in the order the tabs were added.
    const QList<IChildWindow*>& TaskbarWindows() const { return windows_; }
    int selectedIndex() const { return selected_; }
    int indexOf(const IChildWindow* window) const;

    static QString TabCaption(const QString& windowCaption);
    static const QStringList& IconKeys();

signals:
    void tabInserted(int index);
    void tabRemoved(int index);
    void tabChanged(int index);
    void selectionChanged(int index);

private:
    void select(int index);
    void setMarked(int index, bool marked);
    bool takeSelectionToken();

    IChildWindow* windowOf(quint64 id) const;

    QList<Tab> tabs_;
    QList<IChildWindow*> windows_;
    int selected_ = -1;
    Clock clock_;
    int lastSecond_ = -1;
    int selectionsThisSecond_ = 0;
};
