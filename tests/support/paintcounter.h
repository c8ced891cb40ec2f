#pragma once

#include <QEvent>
#include <QObject>

// Counts the paint events a widget (or any object) receives once installed as its filter.
class PaintCounter : public QObject {
public:
    PaintCounter() = default;
    explicit PaintCounter(QObject* watched) { watched->installEventFilter(this); }

    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};
