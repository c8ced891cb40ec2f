#pragma once

#include <QObject>

class TaskbarModel;

// The program's icon in the desktop's notification area: whether it shows, whether it is
// marked, and whether closing the frame only hides it. The frame's tray icon draws this state.
class TrayModel : public QObject {
    Q_OBJECT
public:
    explicit TrayModel(TaskbarModel& taskbar, QObject* parent = nullptr);

    // The user's two switches ("Allgemein / Start"); both off leaves the frame as it always was.
    void setOptions(bool showIcon, bool closeToTray);
    // False where the desktop offers no notification area: then nothing shows and closing the
    // frame closes it, since a hidden frame could not be brought back.
    void setAvailable(bool available);

    bool visible() const { return showIcon_ && available_; }
    bool closesToTray() const { return visible() && closeToTray_; }
    // A highlighted line or a private message waits unread: a marked task-bar tab, or one that
    // arrived while the frame was not the active window and the frame has not been active since.
    bool marked() const { return unseen_ || markedTabs() > 0; }

    // Something called for the user's attention while the frame was not the active window.
    void attentionWhileAway();
    // The user has looked at the frame.
    void frameActivated();

signals:
    void changed();

private:
    int markedTabs() const;
    void update(bool showIcon, bool closeToTray, bool available, bool unseen);

    TaskbarModel& taskbar_;
    bool showIcon_ = false;
    bool closeToTray_ = false;
    bool available_ = false;
    bool unseen_ = false;
    bool lastMarked_ = false;
};
