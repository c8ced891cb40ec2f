#include "platform/webengineview.h"

#include "platform/webenginestart.h"

#include <QOpenGLWidget>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// A page view draws through OpenGL. The first one to render inside a window that was shown
// without OpenGL makes Qt create that window anew, and the new window forgets that it was
// maximised. A hidden OpenGL child, there before the window is first shown, has the window
// made for OpenGL from the start.
// Page views drawn in software (see webenginestart.cpp) need no such window.
void prepareWindowForPageViews(QWidget* window) {
    const QString name = QStringLiteral("pageViewSurface");
    if (!window || !PageViewsUseOpenGL() || window->testAttribute(Qt::WA_WState_Created) ||
        window->findChild<QOpenGLWidget*>(name, Qt::FindDirectChildrenOnly)) {
        return;
    }
    auto* surface = new QOpenGLWidget(window);
    surface->setObjectName(name);
    surface->setAttribute(Qt::WA_DontShowOnScreen);
    surface->hide();
}

}  // namespace

WebEngineView::WebEngineView(const QUrl& homePage, QWidget* parent)
    : IWebView(parent), view_(new QWebEngineView(parent)), homePage_(homePage) {
    if (parent) {
        prepareWindowForPageViews(parent->window());
    }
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
