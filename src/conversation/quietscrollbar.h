#pragma once

#include <QRect>
#include <QScrollBar>

class QTimer;

// A scroll bar that lets changes of its range or value go unpainted while its picture stays as
// it was. A transcript's bar takes a new range with every picture of a busy room, but once the
// handle is at its smallest and at the end it no longer moves; each of those repaints still
// cost a styled gradient fill, which the raster engine even hands to worker threads.
class QuietScrollBar : public QScrollBar {
    Q_OBJECT

public:
    explicit QuietScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Picture {
        QRect handle;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Picture& other) const {
            return handle == other.handle && atMinimum == other.atMinimum &&
                   atMaximum == other.atMaximum;
        }
    };
    Picture picture() const;
    void repaintIfChanged();

    Picture shown_;
    bool painted_ = false;
    // Range and value change one after the other (a new range, then the value back at its
    // end); the picture is compared once they are both done.
    QTimer* settleTimer_;
};
