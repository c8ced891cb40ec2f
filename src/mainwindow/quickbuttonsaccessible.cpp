// Screen-reader view of the quick-button bar: the bar is a tool bar; child 0 is the slot menu
// button, children 1 … n the quick buttons, named by caption and described by the text they
// send. Pressing one through the accessibility interface acts like a click.
#include "mainwindow/ctlquickbuttons.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QMenu>
#include <QPointer>

#include <mutex>

namespace {

class QuickButtonAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // number 0 is the menu button.
    QuickButtonAccessible(ctlQuickButtons* bar, int number) : bar_(bar), number_(number) {}

    bool isValid() const override {
        return bar_ && number_ >= 0 && number_ <= bar_->model().buttons().size();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return bar_ ? bar_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return bar_ ? QAccessible::queryAccessibleInterface(bar_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!isValid()) {
            return QString();
        }
        if (number_ == 0) {
            return t == QAccessible::Name ? QStringLiteral("Buttonleiste wählen") : QString();
        }
        const ButtonEntry& b = bar_->model().buttons().at(number_ - 1);
        switch (t) {
            case QAccessible::Name: return b.Caption;
            case QAccessible::Description: return b.Text;
            default: return QString();
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) {
            return QRect();
        }
        const QRect local = localRect();
        return QRect(bar_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override {
        return number_ == 0 ? QAccessible::ButtonMenu : QAccessible::PushButton;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.hasPopup = number_ == 0;
        const QRect r = localRect();
        s.invisible = !bar_->isVisible() || r.left() >= bar_->width();
        s.pressed = bar_->model().Pressed() && r.contains(bar_->model().MousePoint());
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override {
        return number_ == 0 ? QStringList{showMenuAction()} : QStringList{pressAction()};
    }
    void doAction(const QString& name) override {
        if (!isValid()) {
            return;
        }
        if (number_ == 0 && name == showMenuAction()) {
            const QRect r = bar_->model().MenuButtonRect();
            bar_->mnuChoose()->popup(bar_->mapToGlobal(r.bottomLeft()));
        } else if (number_ > 0 && name == pressAction()) {
            bar_->model().ActivateButton(number_);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int number() const { return number_; }

private:
    QRect localRect() const {
        return number_ == 0 ? bar_->model().MenuButtonRect()
                            : bar_->model().buttons().at(number_ - 1).rect();
    }

    QPointer<ctlQuickButtons> bar_;
    int number_;
};

class QuickButtonsAccessible : public QAccessibleWidget {
public:
    explicit QuickButtonsAccessible(ctlQuickButtons* bar)
        : QAccessibleWidget(bar, QAccessible::ToolBar) {}
    ~QuickButtonsAccessible() override {
        for (const QAccessible::Id id : std::as_const(children_)) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    int childCount() const override { return int(bar()->model().buttons().size()) + 1; }

    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        const auto it = children_.constFind(index);
        if (it != children_.constEnd()) {
            return QAccessible::accessibleInterface(it.value());
        }
        auto* button = new QuickButtonAccessible(bar(), index);
        children_.insert(index, QAccessible::registerAccessibleInterface(button));
        return button;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* button = dynamic_cast<const QuickButtonAccessible*>(child);
        return button && button->isValid() ? button->number() : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint local = bar()->mapFromGlobal(QPoint(x, y));
        if (QuickButtonsModel::InRect(bar()->model().MenuButtonRect(), local)) {
            return child(0);
        }
        const int number = bar()->model().ButtonAt(local);
        return number ? child(number) : nullptr;
    }

private:
    ctlQuickButtons* bar() const { return static_cast<ctlQuickButtons*>(widget()); }

    mutable QHash<int, QAccessible::Id> children_;
};

QAccessibleInterface* quickButtonsFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("ctlQuickButtons") && object && object->isWidgetType()) {
        return new QuickButtonsAccessible(static_cast<ctlQuickButtons*>(object));
    }
    return nullptr;
}

}  // namespace

void InstallQuickButtonsAccessibility() {
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(quickButtonsFactory); });
}
