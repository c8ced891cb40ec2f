#pragma once

#include "session/windowinterfaces.h"

#include <QWidget>

class QMdiSubWindow;

// Base of every child window of the frame: placement and focus through its MDI frame, the
// task-bar tab added on load and removed on unload. Subclasses call loadChild() once they have
// their caption, and put their own unload work into unloadChild().
class MdiChild : public QWidget, public virtual IChildWindow {
    Q_OBJECT
public:
    explicit MdiChild(QWidget* parent = nullptr);
    ~MdiChild() override;

    QString caption() const override { return windowTitle(); }
    void focusWindow() override;
    QRect placement() const override;
    void setPlacement(const QRect& rect) override;
    bool isNormalState() const override;

protected:
    void loadChild(const QString& iconKey);
    virtual void unloadChild() {}
    void closeEvent(QCloseEvent* event) override;

private:
    void unload();
    QWidget* frame() const;

    bool loaded_ = false;
};
