#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QWidget;

// An embedded web page view as the browser window, the advertising strip and the whois profile
// use it: navigation and the notifications they react to. The desktop implementation is a
// WebEngine view; tests use a fake.
class IWebView : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QWidget* widget() = 0;
    virtual void navigate(const QUrl& url) = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual void reload() = 0;
    virtual void goHome() = 0;
    // Lets pages from local files show frames from the web. Only for a view that shows nothing
    // but pages the program wrote itself (the advertising strip's frame page); a browser the
    // user steers keeps the engine's rule that local files stay apart from the web.
    virtual void allowWebFramesInLocalPages() {}

signals:
    void statusTextChanged(const QString& text);
    void progressChanged(int progress, int maximum);
    void downloadComplete();
    void navigateComplete(const QString& address);
    void documentComplete();
    void titleChanged(const QString& title);
};
