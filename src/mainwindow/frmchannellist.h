#pragma once

#include "widgets/mdichild.h"
#include "mainwindow/roomlistrules.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class ctlUserList;
class clsQuorvix;

// "Raumliste": the rooms of the last room list answer and the users of the room last looked
// at. The session router loads it, shows it and fills it from its session's room list and
// room user list; the window itself only asks the server and joins.
class frmChannelList : public MdiChild, public IRoomListWindow {
    Q_OBJECT
public:
    explicit frmChannelList(SessionContext& session, QWidget* parent = nullptr);
    ~frmChannelList() override;

    // Called once by the window factory, after the window has been placed in the frame.
    void Init();

    // IRoomListWindow.
    bool isShown() const override;
    void showWindow() override;
    void DisplayChannels() override;
    void DisplayChannelUsers() override;
    ctlUserList* userList() const { return uliUsers_; }
    QLabel* usersLabel() const { return lblUsers_; }
    QComboBox* channelBox() const { return cboChannel_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void applyLayout();
    void onChannelClicked();
    void joinNamedChannel();
    QWidget* outerFrame() const;

    clsQuorvix& client_;
    QTreeWidget* lviChannels_ = nullptr;
    QLabel* lblUsers_ = nullptr;
    ctlUserList* uliUsers_ = nullptr;
    QLabel* lblEnterName_ = nullptr;
    QComboBox* cboChannel_ = nullptr;
    QPushButton* cmdRefresh_ = nullptr;
    QPushButton* cmdJoin_ = nullptr;
};
