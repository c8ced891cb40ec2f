#pragma once

#include "platform/webview.h"

#include <QUrl>
#include <QWidget>

#include <functional>

// picBox: the news panel in the frame's top strip, and over it the advertising web view once
// the advertising server answers, so that an unreachable server leaves the news visible
// instead of an error page.
class NewsPanel : public QWidget {
    Q_OBJECT
public:
    using ViewFactory = std::function<IWebView*(QWidget* parent, const QUrl& homePage)>;

    // views: makes the advertising view; without one no advertising is shown.
    NewsPanel(ViewFactory views, QWidget* parent);

    // Writes the frame page and asks the advertising server whether it is there.
    void loadAds();
    // The advertising view, or nullptr while there is none.

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showAds(const QString& path);

    ViewFactory views_;
    IWebView* webAds_ = nullptr;
};
