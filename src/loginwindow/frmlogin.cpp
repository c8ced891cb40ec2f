/*
 * Shows the login window and passes what the user does to a LoginController, which holds the
 * state. The constructor builds the widgets at fixed places, connects them and then fills them.
 * Input travels by signals, the event filter and the key handler to the controller; its
 * stateChanged comes back to render, which copies the state into the widgets, and its listsChanged
 * to fillLists. Both slots block the combo boxes' signals while writing, so that showing a value
 * is not reported back as an edit.
 */
#include "loginwindow/frmlogin.h"

#include "widgets/icons.h"
#include "platform/twips.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>

namespace {

QLabel* label(const QString& text, const QRect& place, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(place);
    // No name of its own: a screen reader reads the text the label shows, as it changes.
    return l;
}

}  // namespace

// The controller is used within the constructor and kept as a plain pointer without ownership, so
// it must not be null and must outlive the window.
frmLogin::frmLogin(LoginController* controller, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      controller_(controller) {
    setWindowTitle(QStringLiteral("VelmoraQX - Login"));
    setAccessibleName(QStringLiteral("VelmoraQX - Login"));
    setWindowIcon(VqxIcon(QStringLiteral("channel-off")));
    setFont(UiFont(9));
    // The frame ends 6495 twips down; the window keeps a margin below it.
    setFixedSize(367, 441);
    buildBanner();
    buildFrame();

    connect(controller_, &LoginController::stateChanged, this, &frmLogin::render);
    connect(controller_, &LoginController::listsChanged, this, &frmLogin::fillLists);
    connect(controller_, &LoginController::focusRequested, this, &frmLogin::onFocusRequested);
    // The lists come first: render selects a server only when its index lies below the number of
    // entries.
    fillLists();
    render();
    cboNickName_->setFocus();
}

void frmLogin::buildBanner() {
    auto* image1 = new QLabel(this);
    image1->setGeometry(twips::rect(120, 120, 5250, 2700));
    image1->setPixmap(LoginBanner(image1->size(), devicePixelRatioF()));
    image1->setAccessibleName(QStringLiteral("VelmoraQX"));
    // Made after the picture and with the same parent, so it is stacked above it; the transparent
    // background lets the picture show through.
    auto* label4 = label(QStringLiteral("Alpha-Version 0.5.0 (Ambrel II)"),
                         twips::rect(240, 2280, 5055, 375), this);
    label4->setFont(UiFont(14.25));
    label4->setAlignment(Qt::AlignCenter);
    label4->setStyleSheet(QStringLiteral("color: #ffff00; background: transparent;"));
}

// A QLabel has no clicked signal, so eventFilter watches the label for the mouse. fraLogin_ must
// exist by now, as it becomes the parent.
QLabel* frmLogin::linkLabel(const QString& text, const QRect& place) {
    QLabel* l = label(text, place, fraLogin_);
    QFont font = l->font();
    font.setUnderline(true);
    l->setFont(font);
    l->setStyleSheet(QStringLiteral("color: #000080;"));
    l->setAlignment(Qt::AlignCenter);
    l->setCursor(Qt::PointingHandCursor);
    l->installEventFilter(this);
    return l;
}

void frmLogin::buildFrame() {
    fraLogin_ = new QGroupBox(QStringLiteral("Quorvix-Login"), this);
    fraLogin_->setGeometry(twips::rect(120, 2880, 5295, 3615));
    fraLogin_->setFont(UiFont(9, true));
    fraLogin_->setAccessibleName(QStringLiteral("Quorvix-Login"));
    // The frame's bold caption font must not reach its controls.
    const QFont plain = UiFont(9);

    label(QStringLiteral("Nickname:"), twips::rect(240, 360, 1695, 255), fraLogin_)->setFont(plain);
    cboNickName_ = new QComboBox(fraLogin_);
    cboNickName_->setObjectName(QStringLiteral("cboNickName"));
    cboNickName_->setEditable(true);
    cboNickName_->setInsertPolicy(QComboBox::NoInsert);
    // Saved nicknames are offered in the list only; completing a typed one would log in as
    // somebody else.
    cboNickName_->setCompleter(nullptr);
    cboNickName_->setGeometry(twips::rect(2040, 330, 3015, 360));
    cboNickName_->setAccessibleName(QStringLiteral("Nickname"));

    label(QStringLiteral("Passwort:"), twips::rect(240, 840, 1695, 255), fraLogin_)->setFont(plain);
    txtPassWord_ = new QLineEdit(fraLogin_);
    txtPassWord_->setObjectName(QStringLiteral("txtPassWord"));
    txtPassWord_->setEchoMode(QLineEdit::Password);
    txtPassWord_->setGeometry(twips::rect(2040, 810, 3015, 345));
    txtPassWord_->setAccessibleName(QStringLiteral("Passwort"));

    label(QStringLiteral("Chatserver:"), twips::rect(240, 1320, 1695, 255), fraLogin_)
        ->setFont(plain);
    cboServer_ = new QComboBox(fraLogin_);
    cboServer_->setObjectName(QStringLiteral("cboServer"));
    cboServer_->setGeometry(twips::rect(2040, 1290, 3015, 360));
    cboServer_->setAccessibleName(QStringLiteral("Chatserver"));

    lblRegister_ =
        linkLabel(QStringLiteral("Wenn Sie sich registrieren möchten, klicken Sie hier."),
                  twips::rect(240, 1920, 4815, 255));
    lblRegister_->setObjectName(QStringLiteral("lblRegister"));
    lblUpdate_ = linkLabel(QStringLiteral("Klicken Sie hier, um nach Updates zu sehen."),
                           twips::rect(240, 2280, 4815, 255));
    lblUpdate_->setObjectName(QStringLiteral("lblUpdate"));
    // The status text and the bar take up the same rectangle; render raises the bar, so the text
    // is seen when the bar is hidden.
    lblStatus_ = label(QString(), twips::rect(120, 2760, 5055, 255), fraLogin_);
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    lblStatus_->setAlignment(Qt::AlignCenter);
    barLogin_ = new QProgressBar(fraLogin_);
    barLogin_->setObjectName(QStringLiteral("barLogin"));
    barLogin_->setGeometry(twips::rect(120, 2760, 5055, 255));
    barLogin_->setTextVisible(false);
    barLogin_->setAccessibleName(QStringLiteral("Loginfortschritt"));

    cmdCancel_ = new QPushButton(QStringLiteral("&Beenden"), fraLogin_);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel_->setGeometry(twips::rect(120, 3120, 1695, 375));
    cmdOK_ = new QPushButton(QStringLiteral("&OK"), fraLogin_);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdOK_->setGeometry(twips::rect(3480, 3120, 1695, 375));
    cmdOK_->setDefault(true);
    // Shares the rectangle of cmdOK_ and covers it while render shows and raises it.
    cmdCancelLogin_ = new QPushButton(QStringLiteral("Abbrechen"), fraLogin_);
    cmdCancelLogin_->setObjectName(QStringLiteral("cmdCancelLogin"));
    cmdCancelLogin_->setGeometry(twips::rect(3480, 3120, 1695, 375));
    // findChildren also reaches into the combo boxes, so their inner widgets get the plain font as
    // well. The two links keep the underlined font from linkLabel.
    for (QWidget* w : fraLogin_->findChildren<QWidget*>()) {
        w->setFont(lblRegister_ == w || lblUpdate_ == w ? w->font() : plain);
    }
    for (QPushButton* b : {cmdCancel_, cmdOK_, cmdCancelLogin_}) {
        b->setAccessibleName(b->text().remove(QLatin1Char('&')));
    }

    LoginController* c = controller_;
    connect(cboNickName_, &QComboBox::editTextChanged, c, &LoginController::nickNameEdited);
    connect(cboNickName_, &QComboBox::textActivated, c, &LoginController::nickNameEdited);
    // textEdited reports typing but not setText, so render can write the password without a signal
    // blocker. editTextChanged and currentIndexChanged fire for both, which is why the combo boxes
    // need one.
    connect(txtPassWord_, &QLineEdit::textEdited, c, &LoginController::passWordEdited);
    connect(cboServer_, &QComboBox::currentIndexChanged, c, &LoginController::serverChosen);
    connect(cmdOK_, &QPushButton::clicked, c, &LoginController::OKClicked);
    connect(cmdCancelLogin_, &QPushButton::clicked, c, &LoginController::CancelLoginClicked);
    connect(cmdCancel_, &QPushButton::clicked, c, &LoginController::QuitClicked);
}

void frmLogin::fillLists() {
    // Without the blockers, clear would tell the controller that the nickname is empty and the
    // server index is -1. It also empties the edit field, so the typed name is kept and put back.
    const QSignalBlocker blockNick(cboNickName_);
    const QSignalBlocker blockServer(cboServer_);
    const QString text = cboNickName_->currentText();
    cboNickName_->clear();
    cboNickName_->addItems(controller_->savedNickNames());
    cboNickName_->setEditText(text);
    cboServer_->clear();
    for (const ServerEntry& server : controller_->servers()) {
        cboServer_->addItem(server.caption);
    }
}

void frmLogin::render() {
    const LoginController::State& s = controller_->state();
    {
        const QSignalBlocker blockNick(cboNickName_);
        const QSignalBlocker blockServer(cboServer_);
        // Set only when different: writing the same text again while the user types would move the
        // cursor to the end.
        if (cboNickName_->currentText() != s.nickName) {
            cboNickName_->setEditText(s.nickName);
        }
        if (cboServer_->currentIndex() != s.serverIndex && s.serverIndex < cboServer_->count()) {
            cboServer_->setCurrentIndex(s.serverIndex);
        }
    }
    if (txtPassWord_->text() != s.passWord) {
        txtPassWord_->setText(s.passWord);
    }
    for (QWidget* w : {static_cast<QWidget*>(cboNickName_), static_cast<QWidget*>(txtPassWord_),
                       static_cast<QWidget*>(cboServer_), static_cast<QWidget*>(cmdOK_)}) {
        w->setEnabled(s.inputsEnabled);
    }
    cmdCancelLogin_->setVisible(s.cancelLoginVisible);
    cmdCancelLogin_->raise();
    lblStatus_->setText(s.status);
    // A maximum of 0 would turn the bar into a busy indicator, hence at least 1. The maximum is
    // set first because the value is bound to it: 7 of 5 shows as 5.
    barLogin_->setMaximum(qMax(s.progressMax, 1));
    barLogin_->setValue(qBound(0, s.progressValue, barLogin_->maximum()));
    barLogin_->setVisible(s.progressVisible);
    barLogin_->raise();

    // Acts on a change only, so a repeated state does not pull the window to the front again.
    if (s.visible && !isVisible()) {
        // Centred just once; later the window is not moved from where the user left it. On a free
        // area of 1920 by 1080 at the origin the centres are (959, 539) and (183, 220), which puts
        // it at (776, 319).
        if (!centred_) {
            centred_ = true;
            if (const QScreen* screen = QGuiApplication::primaryScreen()) {
                move(screen->availableGeometry().center() - rect().center());
            }
        }
        show();
        raise();
        activateWindow();
    } else if (!s.visible && isVisible()) {
        // hide sends no close event, so the controller gets no Unloaded for a change that came
        // from its own state.
        hide();
    }
}

void frmLogin::onFocusRequested(LoginController::Control control) {
    if (control == LoginController::Control::OK && cmdOK_->isVisible()) {
        cmdOK_->setFocus();
    } else if (control == LoginController::Control::CancelLogin) {
        cmdCancelLogin_->setFocus();
    }
}

bool frmLogin::eventFilter(QObject* watched, QEvent* event) {
    // The type is tested first, as the cast holds for mouse events only. Returning true ends the
    // handling of a click on a link.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == lblRegister_) {
            controller_->RegisterClicked();
            return true;
        }
        if (watched == lblUpdate_) {
            controller_->UpdateClicked();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Gets the keys that the focused child left unused. The window is a QWidget, not a QDialog, so
// setDefault alone does not make Enter press OK, and Escape has no meaning of its own.
void frmLogin::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        controller_->QuitClicked();
        return;
    }
    // While cmdCancelLogin_ is shown, Enter must not press the OK button that it covers.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && cmdOK_->isEnabled() &&
        !cmdCancelLogin_->isVisible()) {
        cmdOK_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Closing the window reports Unloaded, whereas Escape and cmdCancel_ go through QuitClicked.
void frmLogin::closeEvent(QCloseEvent* event) {
    controller_->Unloaded();
    event->accept();
}
