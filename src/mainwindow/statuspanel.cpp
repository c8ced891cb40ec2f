#include "mainwindow/statuspanel.h"

#include <QMouseEvent>
#include <QWindow>
#include <QPainter>

#include <cstring>

StatusPanel::StatusPanel(QWidget* parent, std::unique_ptr<ISystemProbe> source)
    : QWidget(parent),
      source_(source ? std::move(source) : std::make_unique<ProcSystemProbe>()),
      CpuProbe(*source_),
      memory_(*source_) {
    setAccessibleName(QStringLiteral("Statusanzeige"));
    setAccessibleDescription(
        QStringLiteral("Benutzerzahl, Uhr und Auslastung; Klick hält die Animation an"));
    setFixedSize(StatusPanelModel::kSize, StatusPanelModel::kSize);
    setAttribute(Qt::WA_OpaquePaintEvent);

    model_.Inputs = [this] {
        StatusPanelInputs inputs;
        inputs.OnlineUserCount = userCount_ ? userCount_() : 0;
        inputs.CpuUsage = cpuUsage_;
        return inputs;
    };
    model_.Memory = [this] { return MemorySharesOf(memory_.Read()); };

    shown_ = model_.image().copy();
    StepClock = [this] { return stepClock_.elapsed(); };
    tmrAni_.setObjectName(QStringLiteral("tmrAni"));
    tmrCpuUsage_.setObjectName(QStringLiteral("tmrCpuUsage"));
    tmrAni_.setInterval(kFrameInterval);
    tmrCpuUsage_.setInterval(kCpuInterval);
    connect(&tmrAni_, &QTimer::timeout, this, &StatusPanel::AnimationTick);
    connect(&tmrCpuUsage_, &QTimer::timeout, this, &StatusPanel::SampleCpu);
    startAnimation();
}

StatusPanel::~StatusPanel() {
    if (watched_ && watched_ != this) {
        watched_->removeEventFilter(this);
    }
}

// The CPU figure is only ever drawn by the animation: it is sampled while the animation runs.
void StatusPanel::startAnimation() {
    stepClock_.start();
    stepsTaken_ = StepClock() / kAniInterval;
    tmrAni_.start();
    if (!tmrCpuUsage_.isActive()) {
        // A fresh reference, so that the first figure covers one interval, not the time away.
        CpuProbe.Initialize();
        tmrCpuUsage_.start();
    }
}

void StatusPanel::stopAnimation() {
    tmrAni_.stop();
    tmrCpuUsage_.stop();
}

// The steps due since the last tick; the last of them may draw. A timer that woke late makes up
// for the steps it missed, so the scenes keep their timings.
void StatusPanel::AnimationTick() {
    const qint64 due = StepClock() / kAniInterval - stepsTaken_;
    if (due <= 0) {
        return;
    }
    stepsTaken_ += due;
    const qint64 steps = qMin<qint64>(due, kMaxCatchUpSteps);
    for (qint64 i = 1; i < steps; ++i) {
        model_.Step(false);
    }
    AnimationStep();
}

// The animation's state moves on at every step, as its timings require, but a picture is
// drawn only where it can be seen and at most at the frame rate: the steps in between would be
// painted over before anyone saw them. An unchanged picture (the clock between its seconds) is
// not sent to the screen again.
void StatusPanel::AnimationStep() {
    // A timer tick that comes a little early still draws its frame.
    const bool draw = canBeSeen() && (!frameClock_.isValid() ||
                                      frameClock_.hasExpired(kFrameInterval - kAniInterval));
    model_.Step(draw);
    if (!draw) {
        return;
    }
    frameClock_.start();
    // Copied into the picture kept for the screen, not shared with it: the model's next step
    // would otherwise have to copy its image before drawing into it.
    const QImage& next = model_.image();
    if (next != shown_) {
        std::memcpy(shown_.bits(), next.constBits(), static_cast<size_t>(next.sizeInBytes()));
        // Drawn now, in the timer's own wake-up: a scheduled update would wake the loop again.
        repaint();
    }
}

bool StatusPanel::canBeSeen() const {
    if (!isVisible()) {
        return false;
    }
    const QWidget* top = window();
    const QWindow* handle = top->windowHandle();
    return !top->isMinimized() && handle && handle->isExposed();
}

void StatusPanel::SampleCpu() {
    cpuUsage_ = qint16(qBound(-32768, CpuProbe.Query(), 32767));
}

void StatusPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, shown_);
}

void StatusPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    watchWindow();
    if (!window()->isMinimized()) {
        resumeSeen();
    }
}

void StatusPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    pauseUnseen();
}

void StatusPanel::watchWindow() {
    QWidget* top = window();
    if (top != watched_) {
        if (watched_) {
            watched_->removeEventFilter(this);
        }
        watched_ = top;
        watched_->installEventFilter(this);
    }
}

bool StatusPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watched_ && event->type() == QEvent::WindowStateChange) {
        if (watched_->isMinimized()) {
            pauseUnseen();
        } else if (isVisible()) {
            resumeSeen();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void StatusPanel::pauseUnseen() {
    if (tmrAni_.isActive()) {
        stopAnimation();
        paused_ = true;
        pausedAt_ = model_.Clock();
    }
}

void StatusPanel::resumeSeen() {
    if (!paused_) {
        return;
    }
    paused_ = false;
    const double missed = (model_.Clock() - pausedAt_) * 1000.0 / kAniInterval;
    const int steps = int(qBound(0.0, missed, double(kMaxCatchUpSteps)));
    for (int i = 0; i < steps; ++i) {
        model_.Step(false);
    }
    frameClock_.invalidate();
    startAnimation();
}

void StatusPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (tmrAni_.isActive()) {
        stopAnimation();
    } else {
        startAnimation();
    }
    emit Clicked();
}
