#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
struct SessionContext;

// picPanel: the collapsible panel on the right of the frame with the session's online friends
// (add and remove by name, a double click opens a dialog) and the session log. Collapsed, only
// its button (cmdResize) is left.
class SidePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 150;

    // session: the login session whose friends and commands the panel shows and sends.
    SidePanel(SessionContext& session, QWidget* parent);

    void PanelResized();
    void ShowPanelContent(bool display);
    void TogglePanel();
    void setFriends(const QStringList& nicknames);
    void AddLogEntry(const QString& text);

    QLabel* friendsLabel() const { return lblFriends_; }
    QLabel* logLabel() const { return lblLog_; }
    QListWidget* friendsList() const { return lstFriends_; }
    QListWidget* logList() const { return lstLog_; }
    QLineEdit* friendBox() const { return txtFriend_; }
    QPushButton* addFriendButton() const { return cmdAddFriend_; }
    QPushButton* removeFriendButton() const { return cmdRemoveFriend_; }
    QPushButton* panelButton() const { return cmdResize_; }

private:
    void onFriendDoubleClicked(const QString& nickname);
    void sendFriendCommand(bool add);

    SessionContext& session_;
    QLabel* lblFriends_ = nullptr;
    QListWidget* lstFriends_ = nullptr;
    QLineEdit* txtFriend_ = nullptr;
    QPushButton* cmdAddFriend_ = nullptr;
    QPushButton* cmdRemoveFriend_ = nullptr;
    QLabel* lblLog_ = nullptr;
    QListWidget* lstLog_ = nullptr;
    QPushButton* cmdResize_ = nullptr;
};
