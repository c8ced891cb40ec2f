#include "platform/webengineview.h"

#include <QWebEnginePage>
#include <QWebEngineView>

WebEngineView::WebEngineView(const QUrl& homePage, QWidget* parent)
    : IWebView(parent), view_(new QWebEngineView(parent)), homePage_(homePage) {
    QWebEnginePage* page = view_->page();
    // The engine reports hovered links where the classic control reported its status text.
    connect(page, &QWebEnginePage::linkHovered, this, &IWebView::statusTextChanged);
    connect(view_, &QWebEngineView::loadProgress, this,
            [this](int progress) { emit progressChanged(progress, 100); });
    connect(view_, &QWebEngineView::loadFinished, this, [this](bool) {
        emit downloadComplete();
        emit documentComplete();
    });
    connect(view_, &QWebEngineView::urlChanged, this,
            [this](const QUrl& url) { emit navigateComplete(url.toString()); });
    connect(view_, &QWebEngineView::titleChanged, this, &IWebView::titleChanged);
}

QWidget* WebEngineView::widget() {
    return view_;
}
void WebEngineView::navigate(const QUrl& url) {
    view_->setUrl(url);
}
void WebEngineView::goBack() {
    view_->back();
}
void WebEngineView::goForward() {
    view_->forward();
}
void WebEngineView::reload() {
    view_->reload();
}
void WebEngineView::goHome() {
    view_->setUrl(homePage_);
}
