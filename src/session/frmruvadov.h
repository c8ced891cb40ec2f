#pragma once

#include "session/sessioncontext.h"

#include <QObject>
#include <QTimer>

#include <memory>

class IChatSocket;
class clsQuorvix;
class SessionRouter;

// The hidden session form: owns the chat socket, the protocol client and the keep-alive timer,
// and holds the session's context (window registry, task bar, ...) for the whole run. "frm" is
// its established name; it never had anything to show, so here it is a plain QObject.
class frmRuvadov : public QObject {
    Q_OBJECT
public:
    static constexpr int kKeepAliveInterval = 30000;

    // socket: the chat connection (owned from here on); nullptr = a TCP socket.
    explicit frmRuvadov(IChatSocket* socket = nullptr, QObject* parent = nullptr);
    ~frmRuvadov() override;

    // Starts routing events to the windows; until then events are raised and not handled.
    void attachWindows(IWindowFactory* factory, ILoginView* login);

    clsQuorvix* Quorvix() const { return quorvix_; }
    SessionContext& session() { return *session_; }
    WindowRegistry& registry() { return session_->registry; }
    TaskbarModel& taskbar() { return session_->taskbar; }
    // Null until attachWindows().
    SessionRouter* router() const { return router_; }

    // One keep-alive: "Jp", then the user-count request (both dropped while disconnected).
    void KeepAlive();

private:
    IChatSocket* wskChat_;
    clsQuorvix* quorvix_;
    std::unique_ptr<SessionContext> session_;
    QTimer tmrKeepAlive_{this};
    SessionRouter* router_ = nullptr;
};
