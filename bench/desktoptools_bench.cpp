// The status panel steps every 10 ms on the user-interface thread, so one step of its heaviest
// scene (noise: 78 × 78 single pixels) must stay far below that; the bar recomputes its hover
// state on every mouse move.
#include "mainwindow/quickbuttonsmodel.h"
#include "mainwindow/statuspanelmodel.h"
#include "platform/systemprobes.h"

#include <QGuiApplication>
#include <QTime>

#include <benchmark/benchmark.h>

namespace {

void SetScene(StatusPanelModel& model, qint16 scene) {
    model.state().Scene = scene;
    model.state().SceneStart = model.Clock();
    model.state().Level = 50;
    model.state().Rising = true;
    model.state().Count = 77;
}

void BM_StatusPanelStep(benchmark::State& state) {
    StatusPanelModel model;
    model.Memory = [] { return MemoryShares{0.6, 0.5, 0.1}; };
    model.Inputs = [] { return StatusPanelInputs{1234, 42}; };
    const auto scene = qint16(state.range(0));
    for (auto _ : state) {
        SetScene(model, scene);
        model.Step();
        benchmark::DoNotOptimize(model.image().constBits());
    }
}
// 1 wave, 3 noise, 4 clock, 6 gauges.
BENCHMARK(BM_StatusPanelStep)->Arg(1)->Arg(3)->Arg(4)->Arg(6)->Unit(benchmark::kMicrosecond);

void BM_StatusPanelGaugesWithRealMemory(benchmark::State& state) {
    ProcSystemProbe proc;
    MemoryProbe memory(proc);
    StatusPanelModel model;
    model.Memory = [&memory] { return MemorySharesOf(memory.Read()); };
    for (auto _ : state) {
        SetScene(model, 6);
        model.Step();
    }
}
BENCHMARK(BM_StatusPanelGaugesWithRealMemory)->Unit(benchmark::kMicrosecond);

void BM_CpuProbeQuery(benchmark::State& state) {
    ProcSystemProbe proc;
    CpuUsageProbe probe(proc);
    probe.Initialize();
    for (auto _ : state) {
        benchmark::DoNotOptimize(probe.Query());
    }
}
BENCHMARK(BM_CpuProbeQuery)->Unit(benchmark::kMicrosecond);

void BM_QuickButtonsMouseMove(benchmark::State& state) {
    QuickButtonsModel model;
    model.Start(QSize(1700, 24));  // no file: the built-in set
    int x = 0;
    for (auto _ : state) {
        model.MouseMove(QPoint(x, 10));
        x = (x + 7) % 1700;
    }
}
BENCHMARK(BM_QuickButtonsMouseMove)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Text in the panel needs fonts; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
