#pragma once

#include "session/windowinterfaces.h"

#include <QWidget>

class QMdiSubWindow;
struct SessionContext;

// Base of every child window of the frame: placement and focus through its MDI frame, the tab
// on its session's task bar added on load and removed on unload. Subclasses call loadChild()
// once they have their caption, and put their own unload work into unloadChild().
//
// Unloading runs once, whichever way the window goes: closed (closeEvent), or deleted without
// being closed (its frame going away). A window whose unloadChild() does work calls unload()
// from the destructor of its most-derived class, where every part of it still exists; a base
// class destructor could reach only its own part, so MdiChild's destructor calls no virtual
// function and only takes away a tab that nobody took away before.
class MdiChild : public QWidget, public virtual IChildWindow {
    Q_OBJECT
public:
    // session: the login session the window belongs to; it outlives the window.
    explicit MdiChild(SessionContext& session, QWidget* parent = nullptr);
    ~MdiChild() override;

    QString caption() const override { return windowTitle(); }
    void focusWindow() override;
    QRect placement() const override;
    void setPlacement(const QRect& rect) override;
    bool isNormalState() const override;

protected:
    SessionContext& session() const { return session_; }
    void loadChild(const QString& iconKey);
    // Removes the tab and runs unloadChild(), the first time only.
    void unload();
    virtual void unloadChild() {}
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* frame() const;

    SessionContext& session_;
    bool loaded_ = false;
};
