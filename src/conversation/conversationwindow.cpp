#include "conversation/conversationwindow.h"

#include "app/appstate.h"
#include "app/useroptions.h"
#include "conversation/conversationhost.h"
#include "conversation/talkline.h"
#include "conversation/textlog.h"
#include "conversation/transcript.h"
#include "conversation/transcriptview.h"
#include "widgets/icons.h"
#include "session/sessioncontext.h"

#include <QCoreApplication>
#include <QDateTime>

ConversationWindow::~ConversationWindow() = default;

ConversationWindow::ConversationWindow(SessionContext& session, IConversationHost* host,
                                       ConversationKind kind, QWidget* parent)
    : MdiChild(session, parent),
      client_(session.QuorvixClient),
      host_(host),
      kind_(std::move(kind)) {
    setWindowTitle(kind_.caption);
    setAccessibleName(kind_.caption);
    setWindowIcon(VqxIcon(kind_.iconKey));
    setFont(UiFont(8.25));

    // Owned and named like the window's other parts, so that tools looking through the window
    // find it.
    tmrAutoSaveLog_.setParent(this);
    tmrAutoSaveLog_.setObjectName(QStringLiteral("tmrAutoSaveLog"));
    tmrAutoSaveLog_.setInterval(kAutoSaveInterval);
    connect(&tmrAutoSaveLog_, &QTimer::timeout, this, &ConversationWindow::autoSaveInBackground);
    tmrAutoSaveLog_.start();
    // A program ended from outside (session end) still keeps the last lines.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &ConversationWindow::AutoSaveLog);
    }
}

void ConversationWindow::buildConversation(const QRect& transcriptPlace,
                                           const QRect& talkLinePlace) {
    transcript_ = new Transcript(this);
    rtbBox_ = new TranscriptView(transcript_, this);
    rtbBox_->installFindKeys(this);
    rtbBox_->setAccessibleName(QStringLiteral("Gesprächsverlauf"));
    rtbBox_->setGeometry(transcriptPlace);
    cboTalk_ = new TalkLine(this);
    if (host_) {
        cboTalk_->setSpellChecker(host_->spellChecker());
    }
    cboTalk_->setGeometry(talkLinePlace);

    connect(cboTalk_, &TalkLine::talkMessage, this, &ConversationWindow::ProcessTalkMessage);
    // The hidden find bar held the focus; without this it would fall to the next control.
    connect(rtbBox_, &TranscriptView::findBarClosed, cboTalk_,
            [this] { cboTalk_->setFocus(Qt::OtherFocusReason); });
    // A link's left click opens it in a new browser window.
    connect(rtbBox_, &TranscriptView::linkClicked, this, [this](const QString& word) {
        if (host_) {
            host_->openBrowser(word);
        }
    });
}

void ConversationWindow::openConversation(const QString& key) {
    key_ = key;
    setWindowTitle(key);
    setAccessibleName(key);
    focusWindow();
    cboTalk_->setFocus();
    loadChild(kind_.iconKey);
    logFileName_ = logpaths::LogFileName(QDateTime::currentDateTime());
    logpaths::CreateLogFolder(App().ProgramFolder, kind_.log, key);
    updateTextLog();
}

void ConversationWindow::applyUserOptions() {
    if (host_) {
        cboTalk_->setSpellChecker(host_->spellChecker());
    }
    updateTextLog();
}

// While the user's option is on, every line the transcript gets also goes to the text log.
// Switched off, the log file closes with what it holds.
void ConversationWindow::updateTextLog() {
    const bool on = !key_.isEmpty() && kind_.textLogsOn();
    if (on && !textLog_) {
        textLog_ = std::make_unique<TextLog>(App().ProgramFolder, kind_.log, key_);
        textLogFeed_ = connect(transcript_, &Transcript::lineAppended, this, [this] {
            textLog_->append(QDateTime::currentDateTime(), transcript_->lastLineText());
        });
    } else if (!on && textLog_) {
        disconnect(textLogFeed_);
        textLog_.reset();
    }
}

// ---- Log ----

QString ConversationWindow::logFilePath() const {
    return logpaths::LogFilePath(App().ProgramFolder, kind_.log, key_, logFileName_);
}

void ConversationWindow::AutoSaveLog() {
    if (!logFileName_.isEmpty()) {
        transcript_->saveLog(logFilePath());
    }
}

// The timer's save writes on a worker thread, so a long transcript never stalls the window.
void ConversationWindow::autoSaveInBackground() {
    if (!logFileName_.isEmpty()) {
        transcript_->saveLogInBackground(logFilePath());
    }
}

// ---- Unload ----

void ConversationWindow::unloadChild() {
    tmrAutoSaveLog_.stop();
    // The lines since the last autosave would be lost with the window.
    AutoSaveLog();
    leaveConversation();
}
