#pragma once

#include "lang/modmlang.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QToolBar;

// Which controls a language pack can reach, by the names a pack uses; see the table in
// langcontrols.cpp.
struct LangControl {
    enum Property { Caption = 1, ToolTip = 2 };
    const char* window;  // the pack's section key
    const char* name;    // the control's name in the pack; "name(i)" for array elements
    int properties;
    const char* what;  // our widget, in words
    // Finds the widget in the window; nullptr in the table: the child named like the control.
    QObject* (*find)(QWidget* window);
};

const QList<LangControl>& LangControlTable();
// A label placed by hand that takes the size of its text (the MP3 player's) carries this
// property, so that a pack's longer caption is shown whole.
inline constexpr char kFitsText[] = "fitsText";
QObject* FindLangControl(QWidget* window, const QString& windowName, const QString& name);

// A window of ours as a pack sees it. Accessible names that followed a caption follow the new
// caption; label texts from a pack are shown as plain text.
class LangWidgetTarget : public ILangTarget {
public:
    LangWidgetTarget(QWidget* window, QString windowName);

    QString langWindowName() const override { return windowName_; }
    void setLangCaption(const QString& caption) override;
    void setLangControlCaption(const QString& control, const QString& text) override;
    void setLangControlToolTip(const QString& control, const QString& text) override;
    void langApplied() override;

    // The texts a control shows for the table's properties (for tests and the pack checker).
    static QString caption(QObject* object);
    static QString toolTip(QObject* object);

private:
    void fitToolBar(QToolBar* bar);

    QPointer<QWidget> window_;
    QString windowName_;
    QPointer<QToolBar> barToFit_;
};
