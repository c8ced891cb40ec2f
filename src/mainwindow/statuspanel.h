#pragma once

#include "mainwindow/statuspanelmodel.h"
#include "platform/systemprobes.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// picAni: the black square at the right of the main window's top strip. The animation moves one
// step per 10 ms; tmrAni wakes once per frame and makes the steps due since it last woke (a
// wake-up per step cost more than the drawing). tmrCpuUsage samples the CPU load for it; a click
// stops or restarts both, and a still panel wakes the program no more.
class StatusPanel : public QWidget {
    Q_OBJECT
public:
    // One animation step stands for this many milliseconds.
    static constexpr int kAniInterval = 10;
    static constexpr int kCpuInterval = 500;
    // At most this often a new picture (tmrAni's interval): the steps between frames only move
    // the state on. Each picture costs a trip through the window system however small it is
    // (a wake-up, a repaint and a round trip to the display server): five a second keep the
    // animating panel at about a third of a percent of a CPU.
    static constexpr int kFrameInterval = 200;
    // The most steps made up for after a pause (five minutes' worth).
    static constexpr int kMaxCatchUpSteps = 30000;

    // source: where CPU and memory figures come from; null = the running system.
    explicit StatusPanel(QWidget* parent = nullptr, std::unique_ptr<ISystemProbe> source = {});
    ~StatusPanel() override;

    // The number of users online that the panel shows; 0 until one is set.
    void setUserCount(std::function<qint32()> userCount) { userCount_ = std::move(userCount); }

    StatusPanelModel& model() { return model_; }
    qint16 CpuUsage() const { return cpuUsage_; }

    // The timers' work, callable without waiting for them. AnimationTick makes the steps due on
    // StepClock; AnimationStep makes exactly one.
    void AnimationTick();
    void AnimationStep();
    void SampleCpu();
    // Milliseconds since the animation (re)started; tests pass their own.
    std::function<qint64()> StepClock;

signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // While the panel cannot be seen (hidden, or its window minimised) the animation timer
    // sleeps; back on the screen, the steps missed meanwhile are made up for without drawing,
    // so the scenes keep their timings. A user's stop is left alone.
    void pauseUnseen();
    void resumeSeen();
    void startAnimation();
    void stopAnimation();
    void watchWindow();

    // Shown, not minimised and on the screen.
    bool canBeSeen() const;

    std::unique_ptr<ISystemProbe> source_;
    std::function<qint32()> userCount_;
    CpuUsageProbe CpuProbe;
    MemoryProbe memory_;
    StatusPanelModel model_;
    qint16 cpuUsage_ = 0;
    QTimer tmrAni_{this};
    QTimer tmrCpuUsage_{this};
    QElapsedTimer frameClock_;
    QElapsedTimer stepClock_;
    qint64 stepsTaken_ = 0;  // since the animation (re)started
    QImage shown_;           // the picture on the screen
    bool paused_ = false;
    double pausedAt_ = 0;  // on the model's clock
    QWidget* watched_ = nullptr;
};
