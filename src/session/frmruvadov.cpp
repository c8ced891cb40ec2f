#include "session/frmruvadov.h"

#include "app/misc.h"
#include "platform/tcpchatsocket.h"
#include "protocol/clsquorvix.h"
#include "session/sessionrouter.h"

frmRuvadov::frmRuvadov(IChatSocket* socket, QObject* parent)
    : QObject(parent), wskChat_(socket ? socket : new TcpChatSocket) {
    DebugTrace(QStringLiteral("Loading Quorvix-Engine..."));
    wskChat_->setParent(this);
    quorvix_ = new clsQuorvix(wskChat_, this);
    session_ = std::make_unique<SessionContext>(*quorvix_);

    tmrKeepAlive_.setObjectName(QStringLiteral("tmrKeepAlive"));
    tmrKeepAlive_.setInterval(kKeepAliveInterval);
    connect(&tmrKeepAlive_, &QTimer::timeout, this, &frmRuvadov::KeepAlive);
    tmrKeepAlive_.start();
}

// The router and the protocol client are children of this object and go after the body of
// this destructor; what they still signal must not reach the windows' context any more.
frmRuvadov::~frmRuvadov() {
    delete router_;
    router_ = nullptr;
}

void frmRuvadov::attachWindows(IWindowFactory* factory, ILoginView* login) {
    session_->registry.setFactory(factory);
    delete router_;
    router_ = new SessionRouter(*session_, factory, login, this);
}

void frmRuvadov::KeepAlive() {
    quorvix_->SendData(QStringLiteral("Jp"));
    quorvix_->RequestUserCount();
}
