#include "platform/webengineview.h"

#include "platform/webenginestart.h"

#include <QOpenGLWidget>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <functional>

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

// The engine has no notification for frames inside a page; their documents tell the page
// through the console (see FrameReportScript), which only this page object hears.
class FrameReportingPage : public QWebEnginePage {
public:
    FrameReportingPage(QString token, std::function<void(const QString&)> onFrame, QObject* parent)
        : QWebEnginePage(parent), token_(std::move(token)), onFrame_(std::move(onFrame)) {}

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceID) override {
        const QString address = FrameReportAddress(token_, message);
        if (!address.isEmpty()) {
            onFrame_(address);
            return;
        }
        QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceID);
    }

private:
    QString token_;
    std::function<void(const QString&)> onFrame_;
};

}  // namespace

WebEngineView::WebEngineView(const QUrl& homePage, QWidget* parent)
    : IWebView(parent), view_(new QWebEngineView(parent)), homePage_(homePage) {
    if (parent) {
        prepareWindowForPageViews(parent->window());
    }
    reportFrames();
    QWebEnginePage* page = view_->page();
    connect(page, &QWebEnginePage::linkHovered, this,
            [this](const QString& link) { emit statusTextChanged(status_.linkHovered(link)); });
    connect(view_, &QWebEngineView::loadStarted, this,
            [this] { emit statusTextChanged(status_.loadStarted(view_->url())); });
    connect(view_, &QWebEngineView::loadProgress, this,
            [this](int progress) { emit progressChanged(progress, 100); });
    connect(view_, &QWebEngineView::loadFinished, this, [this](bool ok) {
        emit statusTextChanged(status_.loadFinished(ok));
        emit downloadComplete();
        emit documentComplete();
    });
    connect(view_, &QWebEngineView::urlChanged, this,
            [this](const QUrl& url) { emit navigateComplete(url.toString()); });
    connect(view_, &QWebEngineView::titleChanged, this, &IWebView::titleChanged);
}

void WebEngineView::allowWebFramesInLocalPages() {
    view_->page()->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls,
                                            true);
}

// Gives the view a page that hears the frame reports, with the script that sends them.
void WebEngineView::reportFrames() {
    const QString token = NewFrameReportToken();
    // The page lives with the view widget, which may outlast this object.
    const QPointer<WebEngineView> self(this);
    auto* page = new FrameReportingPage(
        token,
        [self](const QString& address) {
            if (self) emit self->navigateComplete(address);
        },
        view_);
    QWebEngineScript script;
    script.setName(QStringLiteral("vqx-frame-report"));
    script.setSourceCode(FrameReportScript(token));
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    page->scripts().insert(script);
    view_->setPage(page);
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
