#include "mainwindow/statuspanel.h"

#include "app/appstate.h"

#include <QMouseEvent>
#include <QPainter>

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
        inputs.OnlineUserCount = App().OnlineUserCount;
        inputs.CpuUsage = cpuUsage_;
        return inputs;
    };
    model_.Memory = [this] { return MemorySharesOf(memory_.Read()); };

    CpuProbe.Initialize();
    tmrAni_.setInterval(kAniInterval);
    tmrCpuUsage_.setInterval(kCpuInterval);
    connect(&tmrAni_, &QTimer::timeout, this, &StatusPanel::AnimationStep);
    connect(&tmrCpuUsage_, &QTimer::timeout, this, &StatusPanel::SampleCpu);
    tmrAni_.start();
    tmrCpuUsage_.start();
}

StatusPanel::~StatusPanel() = default;

void StatusPanel::AnimationStep() {
    model_.Step();
    update();
}

void StatusPanel::SampleCpu() {
    cpuUsage_ = qint16(qBound(-32768, CpuProbe.Query(), 32767));
}

void StatusPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, model_.image());
}

void StatusPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (tmrAni_.isActive()) {
        tmrAni_.stop();
    } else {
        tmrAni_.start();
    }
    emit Clicked();
}
