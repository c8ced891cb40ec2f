#pragma once

#include "widgets/mdichild.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class IWebView;
class clsQuorvix;

// What is known about one other user: the live data of the server's whois answer and the
// user's profile page. One window per nickname, held in the window registry.
class frmWhois : public MdiChild, public IWhoisWindow {
    Q_OBJECT
public:
    // view: the profile page's view; the window takes it over.
    frmWhois(SessionContext& session, IWebView* view, QWidget* parent = nullptr);
    ~frmWhois() override;

    // Called once by the window factory, after the window has been placed in the frame.
    void Init(const QString& User);

    // IWhoisWindow.
    void RefreshData(bool RefreshProfile = true) override;
    void ShowData(const WhoisData& info) override;
    void UserIsOffline() override;

    QString MyUser() const { return myUser_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void unloadChild() override;

private:
    void buildControls();
    QLabel* valueLabel(const QString& caption, int row);
    QCheckBox* displayBox(const QString& caption, int row);
    void applyLayout();
    void joinSelectedChannel();

    clsQuorvix& client_;
    IWebView* webBrowser_;
    QString myUser_;
    QLabel* lblNickname_ = nullptr;
    QLabel* lblIP_ = nullptr;
    QLabel* lblIdle_ = nullptr;
    QLabel* lblClient_ = nullptr;
    QLabel* lblServerlevel_ = nullptr;
    QCheckBox* chkRegistered_ = nullptr;
    QCheckBox* chkAway_ = nullptr;
    QCheckBox* chkIgnored_ = nullptr;
    QCheckBox* chkIgnoresYou_ = nullptr;
    QCheckBox* chkOnline_ = nullptr;
    QGroupBox* fraChannels_ = nullptr;
    QListWidget* lstChannels_ = nullptr;
    QPushButton* cmdRefresh_ = nullptr;
};
