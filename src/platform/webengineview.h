#pragma once

#include "platform/webview.h"
#include "platform/webviewreports.h"

class QWebEngineView;

// IWebView on a QWebEngineView. Going home opens the page given at construction.
class WebEngineView : public IWebView {
    Q_OBJECT
public:
    WebEngineView(const QUrl& homePage, QWidget* parent);

    QWidget* widget() override;
    void navigate(const QUrl& url) override;
    void goBack() override;
    void goForward() override;
    void reload() override;
    void goHome() override;
    void allowWebFramesInLocalPages() override;

private:
    void reportFrames();

    QWebEngineView* view_;
    QUrl homePage_;
    WebStatusText status_;
};
