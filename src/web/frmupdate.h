#pragma once

#include "web/updatecheck.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class LoginController;

class QLabel;
class QPushButton;

// The small window of the update check: a status line, "Updaten" (opens the offered
// download address in the browser) and "OK" (closes the window).
class frmUpdate : public QWidget {
    Q_OBJECT
public:
    explicit frmUpdate(QWidget* parent = nullptr);

    // The window of a check, shown and brought to the front: the open one when there is one
    // (one update window at a time), a new one otherwise.
    static frmUpdate* ShowWindow();

    // Runs the check against the given address and shows its outcome. Nothing when the check
    // did not run to its end: one was running in this window already, or the window was
    // closed while the service was asked.
    std::optional<UpdateOutcome::Kind> RunCheck(const QString& url,
                                                const HttpLimits& limits = UpdateFetchLimits());

    QString UpdateURL() const { return updateURL_; }
    bool isChecking() const { return checking_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    static bool isGone(const QPointer<frmUpdate>& self);
    void setStatus(const QString& text);
    void openUpdate();

    QLabel* lblStatus_ = nullptr;
    QPushButton* cmdUpdate_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
    QString updateURL_;
    bool checking_ = false;
    bool closed_ = false;
};

// The whole update check as the login window's link (or the start-up option) runs it: asks
// the update service of the build settings about this version and system and shows the
// answer. True when an update is offered.
bool CheckForUpdate();
// The same against a given request address.
bool CheckForUpdateAt(const QString& url, const HttpLimits& limits = UpdateFetchLimits());
// Answers the login's update requests (its link, the start-up option) with CheckForUpdate.
// The login window sits below the web services and cannot open this window itself.
void OfferUpdateCheck(LoginController& login);
