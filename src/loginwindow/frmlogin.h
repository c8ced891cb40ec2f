/*
 * Declares a login widget that works through a LoginController it is given: the controller can be
 * read back through controller(), and the child controls are held as pointers that start out null.
 */
#pragma once

#include "session/logincontroller.h"

#include <QWidget>

// Only pointers to these classes appear here, so declaring them is enough.
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The login window: draws the controller's state and hands every input to it.
class frmLogin : public QWidget {
    Q_OBJECT
public:
    explicit frmLogin(LoginController* controller, QWidget* parent = nullptr);

    LoginController* controller() const { return controller_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Sees another object's events only after being installed on it; returning true keeps the
    // event from that object.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildBanner();
    void buildFrame();
    QLabel* linkLabel(const QString& text, const QRect& place);
    void render();
    void fillLists();
    void onFocusRequested(LoginController::Control control);

    LoginController* controller_;
    bool centred_ = false;
    QGroupBox* fraLogin_ = nullptr;
    QComboBox* cboNickName_ = nullptr;
    QLineEdit* txtPassWord_ = nullptr;
    QComboBox* cboServer_ = nullptr;
    QLabel* lblRegister_ = nullptr;
    QLabel* lblUpdate_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    QProgressBar* barLogin_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
    QPushButton* cmdCancelLogin_ = nullptr;
};
