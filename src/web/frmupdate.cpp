/*
 * Runs the update check in a small tool window. CheckForUpdate builds the request address,
 * CheckForUpdateAt finds or creates the window and RunCheck fetches the answer, lets DecideUpdate
 * judge it and sets the status text and buttons. Events can run during the check, so the window
 * may be closed or deleted halfway; RunCheck therefore tests isGone after each such wait before
 * touching a member. The result travels back as an optional kind, empty when the check did not
 * finish.
 */
#include "web/frmupdate.h"

#include "app/appstate.h"
#include "app/misc.h"
#include "app/osdetection.h"
#include "buildsettings.h"
#include "session/logincontroller.h"
#include "widgets/icons.h"
#include "platform/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

QPushButton* button(const QString& text, const QString& toolTip, const QRect& place,
                    QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setGeometry(place);
    b->setToolTip(toolTip);
    b->setAccessibleName(text);
    b->setAccessibleDescription(toolTip);
    // Both buttons start disabled; RunCheck enables them once it has an outcome.
    b->setEnabled(false);
    return b;
}

// Lets the new texts reach the screen before the next step waits.
void letEventsRun() {
    // User input is held back, not discarded: clicks stay queued until events are processed
    // without this flag, so none is handled in the middle of a step.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString osDescription() {
    IPlatformServices* services = App().Services;
    if (!services) {
        return QStringLiteral("???");
    }
    OSDetection detection(*services, App().ProgramFolder);
    return detection.OperatingSystemName();
}

}  // namespace

frmUpdate::frmUpdate(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
    // Closing also deletes the window, which is why RunCheck watches itself through a QPointer.
    // The next attribute keeps the application running even if this was the last window open.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("VelmoraQX Update"));
    setAccessibleName(QStringLiteral("VelmoraQX Update"));
    setWindowIcon(VqxIcon(QStringLiteral("logo")));
    setFont(UiFont(9));
    // A twip is 1/1440 inch; at 96 dots per inch 15 of them make a pixel, so 6780 x 1965 becomes
    // 452 x 131.
    setFixedSize(twips::toPixels(QSize(6780, 1965)));
    buildControls();
}

void frmUpdate::buildControls() {
    auto* picture = new QLabel(this);
    picture->setGeometry(twips::rect(360, 360, 480, 480));
    picture->setPixmap(VqxIcon(QStringLiteral("logo")).pixmap(picture->size()));
    picture->setAccessibleName(QStringLiteral("VelmoraQX"));

    lblStatus_ = new QLabel(this);
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    lblStatus_->setGeometry(twips::rect(1080, 480, 4815, 735));
    lblStatus_->setTextFormat(Qt::PlainText);
    lblStatus_->setWordWrap(true);
    lblStatus_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setStatus(QStringLiteral("VelmoraQX Update wird gestartet..."));

    cmdUpdate_ = button(QStringLiteral("Updaten"), QStringLiteral("Update herunterladen"),
                        twips::rect(1080, 1440, 2295, 375), this);
    cmdUpdate_->setObjectName(QStringLiteral("cmdUpdate"));
    cmdOK_ = button(QStringLiteral("OK"), QStringLiteral("Zurück zu VelmoraQX"),
                    twips::rect(3480, 1440, 2415, 375), this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdOK_->setDefault(true);
    connect(cmdUpdate_, &QPushButton::clicked, this, &frmUpdate::openUpdate);
    connect(cmdOK_, &QPushButton::clicked, this, &QWidget::close);
}

void frmUpdate::setStatus(const QString& text) {
    lblStatus_->setText(text);
    lblStatus_->setAccessibleName(text);
}

// The address comes from the service's answer: only a web address goes to the browser, never
// a local file or a program.
void frmUpdate::openUpdate() {
    if (IsWebAddress(updateURL_)) {
        OpenDocument(updateURL_, true);
    }
}

frmUpdate* frmUpdate::ShowWindow() {
    frmUpdate* window = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // A closed window waits hidden for its deletion.
        auto* open = qobject_cast<frmUpdate*>(widget);
        if (open && open->isVisible()) {
            window = open;
            break;
        }
    }
    if (!window) {
        window = new frmUpdate;
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            // Puts centre on centre within the area the task bar leaves free. With 1920 x 1040
            // free and a window of 452 x 131 this is (959, 519) - (225, 65) = (734, 454).
            window->move(screen->availableGeometry().center() - window->rect().center());
        }
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void frmUpdate::closeEvent(QCloseEvent* event) {
    // Deletion follows later, so for a while the object exists though its window is closed; the
    // flag covers that span, the QPointer the time after.
    closed_ = true;
    QWidget::closeEvent(event);
}

// Closed (and perhaps deleted) while events ran: the check ends without a word.
bool frmUpdate::isGone(const QPointer<frmUpdate>& self) {
    return !self || self->closed_;
}

std::optional<UpdateOutcome::Kind> frmUpdate::RunCheck(const QString& url,
                                                       const HttpLimits& limits) {
    // A second call while the first still waits leaves the display and the running check alone.
    if (checking_) {
        return std::nullopt;
    }
    checking_ = true;
    cmdUpdate_->setEnabled(false);
    cmdOK_->setEnabled(false);
    setStatus(QStringLiteral("Verbinde mit Server..."));
    letEventsRun();
    // Must be taken before the fetch: it turns null by itself when the window is destroyed.
    const QPointer<frmUpdate> self(this);
    const QString answer = FetchUrlText(url, limits);
    // When gone, no member may be written any more, so checking_ stays set. ShowWindow passes over
    // hidden windows and does not hand this one out again.
    if (isGone(self)) {
        return std::nullopt;
    }
    const UpdateOutcome outcome = DecideUpdate(answer);
    if (outcome.kind != UpdateOutcome::Kind::ConnectionFailed) {
        setStatus(QStringLiteral("Überprüfe Updateverfügbarkeit..."));
        letEventsRun();
        if (isGone(self)) {
            return std::nullopt;
        }
    }
    if (outcome.kind == UpdateOutcome::Kind::UpdateOffered) {
        // Until an offer arrives the address is empty and the button that opens it stays disabled.
        updateURL_ = outcome.updateURL;
        cmdUpdate_->setEnabled(true);
    }
    setStatus(outcome.status);
    cmdOK_->setEnabled(true);
    checking_ = false;
    return outcome.kind;
}

bool CheckForUpdate() {
    return CheckForUpdateAt(UpdateRequestURL(QString::fromLatin1(buildsettings::kUpdateHost),
                                             QString::fromLatin1(buildsettings::kVersionText),
                                             buildsettings::kVersionNumber, osDescription()));
}

// The login object is also the context, so the connection ends with it. Call this once per login:
// each call adds a connection, and two would start two checks per request.
void OfferUpdateCheck(LoginController& login) {
    QObject::connect(&login, &LoginController::updateCheckRequested, &login,
                     [] { CheckForUpdate(); });
}

bool CheckForUpdateAt(const QString& url, const HttpLimits& limits) {
    DebugTrace(QStringLiteral("Checking for updates..."));
    frmUpdate* window = frmUpdate::ShowWindow();
    // The window may have been deleted by the time this returns, so the pointer must not be used
    // afterwards.
    const std::optional<UpdateOutcome::Kind> outcome = window->RunCheck(url, limits);
    // A failed connection ends the check before its last step, without the closing line.
    if (outcome && *outcome != UpdateOutcome::Kind::ConnectionFailed) {
        DebugTrace(QStringLiteral("Updatecheck done."));
    }
    // An empty optional is unequal to any kind, so an unfinished check returns false.
    return outcome == UpdateOutcome::Kind::UpdateOffered;
}
