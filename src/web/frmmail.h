/*
 * Declares a child window that lists mails of two mailboxes, shows one mail and deletes mails,
 * fetching pages over HTTP. The inbox and outbox paths share their helpers: a Mailbox value tells
 * refreshList and openMail which list is meant. An open mail is remembered as a mailbox name plus
 * a number. Browser pages are opened through a function handed in at construction.
 */
#pragma once

#include "widgets/mdichild.h"
#include "web/clsqxwiclient.h"
#include "web/maillogic.h"

#include <functional>

class clsQXWIClient;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QTreeWidget;

// The mail window: inbox and outbox lists, one mail in the view, delete. Writing and answering
// happen on the service's own pages in a browser window.
class frmMail : public MdiChild {
    Q_OBJECT
public:
    using BrowserOpener = std::function<void(const QString& url)>;

    // The two trailing defaults let a caller leave out parent and limits; the limits then come
    // from WebInterfaceLimits().
    frmMail(SessionContext& session, const MailServer& server, BrowserOpener openBrowser,
            QWidget* parent = nullptr, const HttpLimits& limits = WebInterfaceLimits());

    // Task-bar tab, then both lists. The window may be gone when this returns (closed while
    // a page was fetched).
    void LoadWindow();
    void RefreshInbox();
    void RefreshOutbox();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // One set of list widgets, handed back together so that a single builder can serve both
    // mailboxes, whose widgets are kept in separate members below.
    struct ListFrame {
        QFrame* frame;
        QTreeWidget* list;
        QPushButton* delSel;
        QPushButton* refresh;
    };
    ListFrame buildListFrame(const QString& name, const QString& partyColumn,
                             const QString& partyKey);
    void buildViewFrame();
    QLabel* addLabel(const QString& text, int left, int top,
                     const QString& description = QString());
    void layoutControls();

    void refreshList(Mailbox box);
    void openMail(Mailbox box);
    void deleteMail();
    void onTabChanged(int index);
    void selectTab(const QString& key);
    void showFailure();
    void openInBrowser(const QString& url);
    QString sessionId() const;
    bool fetch(clsQXWIClient& client, const QString& url);

    MailServer server_;
    BrowserOpener openBrowser_;
    HttpLimits limits_;
    QString currentMailbox_;
    // Belongs with currentMailbox_: the number starts at 0 and the name empty.
    qint32 currentMailId_ = 0;

    // The widget pointers start as null, so none may be used before its control is built.
    QWidget* tabArea_ = nullptr;
    QTabBar* tabMails_ = nullptr;
    QFrame* fraInbox_ = nullptr;
    QFrame* fraOutbox_ = nullptr;
    QFrame* fraView_ = nullptr;
    QTreeWidget* lviInbox_ = nullptr;
    QTreeWidget* lviOutbox_ = nullptr;
    QPushButton* cmdInDelSel_ = nullptr;
    QPushButton* cmdInRefresh_ = nullptr;
    QPushButton* cmdOutDelSel_ = nullptr;
    QPushButton* cmdOutRefresh_ = nullptr;
    QLabel* lblFromTo_ = nullptr;
    QLabel* lblDate_ = nullptr;
    QLabel* lblSubject_ = nullptr;
    QLabel* lblNickName_ = nullptr;
    QLabel* lblDatum_ = nullptr;
    QLabel* lblBetreff_ = nullptr;
    QPlainTextEdit* txtViewMsg_ = nullptr;
    QPushButton* cmdDelete_ = nullptr;
    QPushButton* cmdReply_ = nullptr;
};
