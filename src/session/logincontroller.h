#pragma once

#include "platform/tlspolicy.h"
#include "session/windowinterfaces.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class clsQuorvix;

struct ServerEntry {
    QString caption;
    QString host;
    qint32 port = 0;
    bool tls = false;  // the user's own entries may speak TLS; the fixed ones never do
    bool operator==(const ServerEntry& other) const {
        return caption == other.caption && host == other.host && port == other.port &&
               tls == other.tls;
    }
};

// The login window without its widgets: the server list, the stored nicknames and passwords,
// and the control states of "ready", "logging in" and "hidden". The widget draws state() and
// forwards the user's input here; the session router changes it through ILoginView.
class LoginController : public QObject, public ILoginView {
    Q_OBJECT
public:
    enum class Control { None, OK, CancelLogin };

    struct State {
        bool visible = false;
        bool inputsEnabled = true;  // cboNickName, txtPassWord, cboServer, cmdOK
        bool cancelLoginVisible = false;
        bool progressVisible = false;
        int progressValue = 0;
        int progressMax = 100;
        QString status;
        QString nickName;
        QString passWord;
        int serverIndex = 0;
    };

    explicit LoginController(clsQuorvix* client, QObject* parent = nullptr);
    // The client may outlive this controller; it must not keep judging by its policy.
    ~LoginController() override;

    static QList<ServerEntry> ServerList();
    static QString RegisterAddress();

    const QList<ServerEntry>& servers() const { return servers_; }
    // Replaces the loaded server list (a test points the window at its own peer).
    void setServers(const QList<ServerEntry>& servers);
    const QStringList& savedNickNames() const { return savedNickNames_; }
    const State& state() const { return state_; }

    // Window load: server list, saved nicknames, the last nickname and its password.
    void Load();

    // Input from the widget.
    void nickNameEdited(const QString& text);  // typing or choosing from the list
    void passWordEdited(const QString& text);
    void serverChosen(int index);
    // Preselects the entry with that caption; false (and nothing changes) when none has it.
    bool preselectServer(const QString& caption);
    void OKClicked();
    void CancelLoginClicked();
    void RegisterClicked();
    void UpdateClicked();
    // The stored start options of the shown nickname: programs started along, the update
    // check, the automatic login. Called once when the window has opened at program start.
    void RunStartOptions();
    // What "Auf Clientupdates prüfen" runs; unset, the update link's own action.
    void setUpdateCheck(std::function<void()> check) { updateCheck_ = std::move(check); }
    // Starts the programs of the start list (tests record instead).
    void setProgramLauncher(std::function<bool(const QString&)> launch) {
        launch_ = std::move(launch);
    }
    // "&Beenden" (or Esc) and closing the window both end the program.
    void QuitClicked();
    void Unloaded();

    // ILoginView.
    void showWindow() override;
    void hideWindow() override;
    void EnableControls(bool enable) override;
    void setStatus(const QString& text) override;
    void setProgress(int value, int maximum) override;
    void setProgressVisible(bool visible) override;
    void focusOK() override;
    void askAboutCertificate(const CertificateFacts& facts) override;
    // How encrypted logins judge certificates (tests add their own authority).
    TlsPolicy& tlsPolicy() { return tls_; }

signals:
    void stateChanged();
    void focusRequested(LoginController::Control control);
    void listsChanged();
    // The program must end now.
    void quitRequested();
    // The user asks whether a newer version exists (the program's entry answers with
    // CheckForUpdate).
    void updateCheckRequested();

private:
    void changed();
    void reloadServers();

    clsQuorvix* client_;
    QList<ServerEntry> servers_;
    QStringList savedNickNames_;
    State state_;
    std::function<void()> updateCheck_;
    std::function<bool(const QString&)> launch_;
    bool autoLoginTried_ = false;
    TlsPolicy tls_;
    bool serversSet_ = false;
};
