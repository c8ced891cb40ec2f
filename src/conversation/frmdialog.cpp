#include "conversation/frmdialog.h"

#include "app/appstate.h"
#include "session/windowregistry.h"
#include "app/useroptions.h"
#include "conversation/conversationhost.h"
#include "conversation/textlog.h"
#include "conversation/conversationrules.h"
#include "conversation/logpaths.h"
#include "conversation/talkline.h"
#include "conversation/transcript.h"
#include "conversation/transcriptview.h"
#include "widgets/icons.h"
#include "session/taskbarmodel.h"
#include "protocol/clsquorvix.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>

frmDialog::frmDialog(clsQuorvix& client, IConversationHost* host, QWidget* parent)
    : MdiChild(parent), client_(client), host_(host), interpreter_(*this, client) {
    setWindowTitle(QStringLiteral("Dialog"));
    setAccessibleName(QStringLiteral("Dialog"));
    setWindowIcon(VqxIcon(QStringLiteral("dia-off")));
    setFont(UiFont(8.25));

    const DialogLayout design = DialogDesignLayout();
    transcript_ = new Transcript(this);
    rtbBox_ = new TranscriptView(transcript_, this);
    rtbBox_->installFindKeys(this);
    rtbBox_->setAccessibleName(QStringLiteral("Gesprächsverlauf"));
    rtbBox_->setGeometry(design.transcript);
    cboTalk_ = new TalkLine(this);
    if (host_) {
        cboTalk_->setSpellChecker(host_->spellChecker());
    }
    cboTalk_->setGeometry(design.talkLine);
    resize(DialogOpenSize());

    connect(cboTalk_, &TalkLine::talkMessage, this, &frmDialog::ProcessTalkMessage);
    // Only the left button means something here: the link click. No context menu.
    connect(rtbBox_, &TranscriptView::linkClicked, this, [this](const QString& word) {
        if (host_) {
            host_->openBrowser(word);
        }
    });

    tmrAutoSaveLog_.setInterval(kAutoSaveInterval);
    connect(&tmrAutoSaveLog_, &QTimer::timeout, this, &frmDialog::autoSaveInBackground);
    tmrAutoSaveLog_.start();
    // A program ended from outside (session end) still keeps the last lines.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &frmDialog::AutoSaveLog);
    }
}

// A window deleted without being closed (its frame going away) still unregisters: the base
// class can no longer reach this part of the object once it runs.
frmDialog::~frmDialog() {
    QCloseEvent event;
    closeEvent(&event);
}

void frmDialog::Init(const QString& User) {
    myUser_ = User;
    setWindowTitle(User);
    setAccessibleName(User);
    focusWindow();
    cboTalk_->setFocus();
    loadChild(QStringLiteral("dia-off"));
    logFileName_ = logpaths::LogFileName(QDateTime::currentDateTime());
    logpaths::CreateLogFolder(App().ProgramFolder, logpaths::LogKind::Dialog, User);
    AttachTextLog(transcript_, logpaths::LogKind::Dialog, User, &UserOptions::DialogTextLogs);
}

// Any line clears the offline mark; a line from the partner also clears the away mark.
void frmDialog::AddUserMessage(const QString& User, const QString& Text) {
    if (host_ && User != client_.NickName()) {
        host_->attention(this, User + QStringLiteral(" (privat)"), Text);
    }
    if (isOffline_) {
        SetUserState(false, isAway_);
    }
    if (User != client_.NickName() && isAway_) {
        SetUserState(false, false);
    }
    transcript_->AddUserMessage(User, Text);
}

void frmDialog::AddWarningMessage(const QString& Text) {
    transcript_->AddWarningMessage(Text);
}

void frmDialog::AddImportantMessage(const QString& User, const QString& Message) {
    transcript_->AddImportantMessage(User, Message);
}

void frmDialog::SetUserState(bool Offline, bool Away) {
    if (Offline != isOffline_) {
        isOffline_ = Offline;
        refreshCaption();
    }
    if (Away != isAway_) {
        isAway_ = Away;
        refreshCaption();
    }
}

void frmDialog::refreshCaption() {
    const QString caption = DialogCaption(myUser_, isOffline_, isAway_);
    setWindowTitle(caption);
    setAccessibleName(caption);
    // The tab keeps its picture; only its text follows the caption.
    UpdateTaskbarTab(this, QString());
}

void frmDialog::ProcessTalkMessage(const QString& strInput) {
    interpreter_.ProcessTalkMessage(strInput);
}

QString frmDialog::logFilePath() const {
    return logpaths::LogFilePath(App().ProgramFolder, logpaths::LogKind::Dialog, myUser_,
                                 logFileName_);
}

void frmDialog::AutoSaveLog() {
    if (!logFileName_.isEmpty()) {
        transcript_->saveLog(logFilePath());
    }
}

// The timer's save writes on a worker thread, so a long transcript never stalls the window.
void frmDialog::autoSaveInBackground() {
    if (!logFileName_.isEmpty()) {
        transcript_->saveLogInBackground(logFilePath());
    }
}

// The dialog window takes no part in the shared placement of the channel windows.
void frmDialog::resizeEvent(QResizeEvent* event) {
    MdiChild::resizeEvent(event);
    applyLayout();
}

void frmDialog::applyLayout() {
    const DialogLayout layout = ResizeDialog({rtbBox_->geometry(), cboTalk_->geometry()}, size());
    rtbBox_->setGeometry(layout.transcript);
    cboTalk_->setGeometry(layout.talkLine);
}

void frmDialog::unloadChild() {
    tmrAutoSaveLog_.stop();
    // The lines since the last autosave would be lost with the window.
    AutoSaveLog();
    removeDialogWindow(myUser_);
}
