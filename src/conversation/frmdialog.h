#pragma once

#include "conversation/talkinterpreter.h"
#include "widgets/mdichild.h"

#include <QTimer>

class IConversationHost;
class Transcript;
class TranscriptView;
class TalkLine;
class clsQuorvix;

// The window of one private conversation: transcript and talk line, with the partner's offline
// and away marks in the caption. Closing it sends nothing.
class frmDialog : public MdiChild, public IDialogWindow, public IDialogTalkTarget {
    Q_OBJECT
public:
    static constexpr int kAutoSaveInterval = 20000;

    // host: new browser windows for link clicks (may be null).
    frmDialog(clsQuorvix& client, IConversationHost* host, QWidget* parent = nullptr);
    ~frmDialog() override;

    // Called once by the window factory, after the window has been placed in the frame.
    void Init(const QString& User);

    // IDialogWindow.
    void AddUserMessage(const QString& User, const QString& Text) override;
    void AddWarningMessage(const QString& Text) override;
    void AddImportantMessage(const QString& User, const QString& Message) override;
    void SetUserState(bool Offline, bool Away) override;

    // IDialogTalkTarget.
    QString MyUser() const override { return myUser_; }

    void ProcessTalkMessage(const QString& strInput);
    // Saves the whole transcript to its log file now and waits for the write (the timer's
    // saves write in the background; unloading the window saves once more with this).
    void AutoSaveLog();

    bool IsOffline() const { return isOffline_; }
    bool IsAway() const { return isAway_; }
    QString LOGFileName() const { return logFileName_; }
    QString logFilePath() const;
    Transcript* transcript() const { return transcript_; }
    TranscriptView* transcriptView() const { return rtbBox_; }
    TalkLine* talkLine() const { return cboTalk_; }
    const QTimer& autoSaveTimer() const { return tmrAutoSaveLog_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void unloadChild() override;

private:
    void autoSaveInBackground();
    void applyLayout();
    void refreshCaption();

    clsQuorvix& client_;
    IConversationHost* host_;
    DialogTalkInterpreter interpreter_;
    Transcript* transcript_ = nullptr;
    TranscriptView* rtbBox_ = nullptr;
    TalkLine* cboTalk_ = nullptr;
    QTimer tmrAutoSaveLog_;

    QString myUser_;
    bool isOffline_ = false;
    bool isAway_ = false;
    QString logFileName_;
};
