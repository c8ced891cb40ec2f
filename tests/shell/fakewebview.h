#pragma once

#include "platform/webview.h"

#include <QList>
#include <QStringList>
#include <QWidget>

// A page view that only records where it was sent; tests raise its notifications themselves.
class FakeWebView : public IWebView {
public:
    explicit FakeWebView(QWidget* parent) : IWebView(parent), widget_(new QWidget(parent)) {
        all().append(this);
    }
    ~FakeWebView() override { all().removeOne(this); }

    QWidget* widget() override { return widget_; }
    void navigate(const QUrl& url) override {
        calls << QStringLiteral("navigate ") + url.toString();
    }
    void goBack() override { calls << QStringLiteral("back"); }
    void goForward() override { calls << QStringLiteral("forward"); }
    void reload() override { calls << QStringLiteral("reload"); }
    void goHome() override { calls << QStringLiteral("home"); }

    QStringList calls;

    // Every fake alive, in creation order.
    static QList<FakeWebView*>& all() {
        static QList<FakeWebView*> views;
        return views;
    }

private:
    QWidget* widget_;
};
