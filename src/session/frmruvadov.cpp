#include "session/frmruvadov.h"

#include "app/appstate.h"
#include "app/misc.h"
#include "platform/tcpchatsocket.h"
#include "protocol/clsquorvix.h"
#include "session/sessionrouter.h"

frmRuvadov::frmRuvadov(IChatSocket* socket, QObject* parent)
    : QObject(parent), wskChat_(socket ? socket : new TcpChatSocket), taskbar_(this) {
    DebugTrace(QStringLiteral("Loading Quorvix-Engine..."));
    wskChat_->setParent(this);
    quorvix_ = new clsQuorvix(wskChat_, this);

    ProgramState& app = App();
    app.Registry = &registry_;
    app.Taskbar = &taskbar_;

    tmrKeepAlive_.setInterval(kKeepAliveInterval);
    connect(&tmrKeepAlive_, &QTimer::timeout, this, &frmRuvadov::KeepAlive);
    tmrKeepAlive_.start();
}

frmRuvadov::~frmRuvadov() {
    ProgramState& app = App();
    if (app.Registry == &registry_) {
        app.Registry = nullptr;
    }
    if (app.Taskbar == &taskbar_) {
        app.Taskbar = nullptr;
    }
    if (app.QuorvixClient == quorvix_) {
        app.QuorvixClient = nullptr;
    }
}

void frmRuvadov::attachWindows(IWindowFactory* factory, ILoginView* login) {
    registry_.setFactory(factory);
    delete router_;
    router_ = new SessionRouter(quorvix_, &registry_, factory, login, this);
}

void frmRuvadov::KeepAlive() {
    quorvix_->SendData(QStringLiteral("Jp"));
    quorvix_->RequestUserCount();
}
