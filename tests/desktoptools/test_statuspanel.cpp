#include "support/named.h"
#include "app/appstate.h"
#include "mainwindow/statuspanel.h"
#include "mainwindow/statuspanelmodel.h"

#include <QList>
#include <QTest>

#include <functional>
#include <tuple>

#include <QPainter>

#include <gtest/gtest.h>

namespace {

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);

// The animation on a clock, a time of day and random numbers that the test sets.
class StatusPanelModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        model.Clock = [this] { return now; };
        model.TimeOfDay = [this] { return timeOfDay; };
        model.Random = [this] { return random; };
        model.Inputs = [this] { return inputs; };
        model.Memory = [this] { return memory; };
    }

    QRgb pixel(int x, int y) const { return model.image().pixel(x, y); }
    bool anyPixel(QRgb colour, const QRect& area) const {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (pixel(x, y) == colour) {
                    return true;
                }
            }
        }
        return false;
    }
    // Steps until the scene changes; returns how many steps that took.
    int stepsInScene(int limit = 1000) {
        const qint16 scene = model.state().Scene;
        int steps = 0;
        while (model.state().Scene == scene && steps < limit) {
            model.Step();
            ++steps;
        }
        return steps;
    }
    void enterScene1() {
        model.Step();  // scene 0
        ASSERT_EQ(model.state().Scene, 1);
    }
    void runOutScene(int seconds) {
        now += seconds + 0.5;
        model.Step();
    }

    StatusPanelModel model;
    double now = 1000;
    QTime timeOfDay{3, 0, 0};
    double random = 0.5;
    StatusPanelInputs inputs;
    MemoryShares memory;
};

TEST_F(StatusPanelModelTest, StartStepDrawsNothingAndOpensTheWave) {
    model.Step();
    EXPECT_EQ(model.state().Scene, 1);
    EXPECT_EQ(model.state().Level, 1);
    EXPECT_TRUE(model.state().Rising);
    EXPECT_EQ(model.state().SceneStart, now);
    EXPECT_FALSE(anyPixel(kRed, model.image().rect()));
}

TEST_F(StatusPanelModelTest, WaveShowsTheUsersOnline) {
    inputs.OnlineUserCount = 12;
    enterScene1();
    model.Step();
    EXPECT_EQ(model.userText(), QStringLiteral("12 User"));
    EXPECT_EQ(pixel(0, 38), kRed);                                 // sin 0
    EXPECT_EQ(pixel(45, 38 + 20), kRed);                           // sin 45° × 57.3 / 2 = 20.3
    EXPECT_TRUE(anyPixel(qRgb(0, 255, 0), QRect(3, 61, 70, 17)));  // the green user text
    EXPECT_EQ(model.state().Angle, 1);
    model.Step();
    EXPECT_EQ(pixel(1, 39), kRed);  // one degree on: sin 2° × 57.3 / 2 = 0.9998
}

// The user text is the font's own drawing (crisp, unsmoothed pixels): drawing it again over the
// picture changes nothing, also after the count (and so the text) changed.
TEST_F(StatusPanelModelTest, UserTextIsTheFontsOwnDrawing) {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(11);
    font.setStyleStrategy(QFont::NoAntialias);
    enterScene1();
    for (const qint32 count : {12, 4711, 3}) {
        inputs.OnlineUserCount = count;
        model.Step();
        QImage again = model.image();
        QPainter p(&again);
        p.setFont(font);
        p.setPen(QColor(0, 255, 0));
        p.drawText(QPoint(3, 61 + p.fontMetrics().ascent()), model.userText());
        p.end();
        EXPECT_EQ(again, model.image()) << count;
    }
}

TEST_F(StatusPanelModelTest, WaveRunsOutOver77StepsAndItsTextFades) {
    enterScene1();
    now += 30;
    model.Step();
    EXPECT_EQ(model.state().Scene, 1) << "30 s are not yet over 30";
    runOutScene(0);
    ASSERT_EQ(model.state().Scene, 2);
    EXPECT_EQ(model.state().Count, 77);
    model.Step();
    EXPECT_EQ(model.textColorValue(), 65280u - 300u);
    EXPECT_EQ(model.state().Count, 76);
    EXPECT_EQ(stepsInScene(), 76);
    EXPECT_EQ(model.state().Scene, 3);
    EXPECT_EQ(model.textColorValue(), 65280u - 77u * 300u);
}

TEST_F(StatusPanelModelTest, NoiseRisesAndFallsIn201StepsWithinItsLevel) {
    model.state().Scene = 3;
    model.state().Level = 1;
    model.state().Rising = true;
    random = 0.999;
    model.Step();
    // L = 1: greys 0 or 1 only.
    EXPECT_EQ(pixel(10, 10), qRgb(1, 1, 1));
    EXPECT_EQ(stepsInScene(), 200);
    EXPECT_EQ(model.state().Scene, 4);
    EXPECT_EQ(model.state().SceneStart, now);
}

TEST_F(StatusPanelModelTest, NoiseSharesOneGreyPerFourRows) {
    model.state().Scene = 3;
    model.state().Level = 100;
    model.state().Rising = true;
    int draw = 0;
    model.Random = [&draw] { return (draw++ % 20) / 20.0; };
    model.Step();
    EXPECT_EQ(pixel(0, 0), pixel(0, 3));
    EXPECT_NE(pixel(0, 3), pixel(0, 4));
    EXPECT_EQ(pixel(0, 4), qRgb(5, 5, 5));  // 0.05 × 100
}

TEST_F(StatusPanelModelTest, ClockAtThreeOClock) {
    double hour = 0, minute = 0, second = 0;
    StatusPanelModel::HandAngles(QTime(3, 0, 0), hour, minute, second);
    EXPECT_EQ(StatusPanelModel::HandEnd(hour, 20), QPoint(58, 38));
    EXPECT_EQ(StatusPanelModel::HandEnd(minute, 27), QPoint(38, 11));
    EXPECT_EQ(StatusPanelModel::HandEnd(second, 33), QPoint(38, 5));

    model.state().Scene = 4;
    model.state().SceneStart = now;
    model.Step();
    EXPECT_EQ(pixel(50, 38), qRgb(0, 255, 0));    // hour hand
    EXPECT_EQ(pixel(38, 20), qRgb(255, 255, 0));  // second hand over the minute hand
    EXPECT_EQ(pixel(38, 1), kRed);                // top of the circle
    EXPECT_EQ(pixel(38, 75), kRed);               // bottom of the circle
}

TEST_F(StatusPanelModelTest, HalfPastNineHands) {
    double hour = 0, minute = 0, second = 0;
    StatusPanelModel::HandAngles(QTime(21, 30, 45), hour, minute, second);
    // 9:30 lies between 9 and 10: 285° on the dial.
    EXPECT_EQ(StatusPanelModel::HandEnd(hour, 20), QPoint(19, 33));
    EXPECT_EQ(StatusPanelModel::HandEnd(minute, 27), QPoint(38, 65));
    EXPECT_EQ(StatusPanelModel::HandEnd(second, 33), QPoint(5, 38));
}

TEST(StatusPanelBars, WidthFromValueAndJitter) {
    struct {
        double value;
        int jitter;
        int width;
    } cases[] = {
        {1.0, -1, 76}, {1.0, 0, 77},  {1.0, 1, 77},  // 78 cut to 77
        {0.5, 0, 39},  {0.0, -1, -1}, {-0.01, -1, -2}, {0.0, 1, 1}, {qQNaN(), 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StatusPanelModel::BarWidth(c.value, c.jitter), c.width)
            << c.value << " " << c.jitter;
    }
}

TEST_F(StatusPanelModelTest, GaugesDrawFourBarsFromTheFigures) {
    model.state().Scene = 6;
    model.state().SceneStart = now;
    memory.Used = 1.0;
    memory.PhysUsed = 0.5;
    memory.SwapUsed = 0;
    inputs.CpuUsage = -1;  // a failed probe
    random = 0.999;        // jitter +1
    model.Step();
    EXPECT_EQ(pixel(77, 5), kBlue);
    EXPECT_EQ(pixel(77, 15), kBlue);
    EXPECT_EQ(pixel(78, 10), kBlack);
    EXPECT_EQ(pixel(40, 20), kBlue);  // 0.5 × 77 + 1 = 39.5 → 40
    EXPECT_EQ(pixel(41, 30), kBlack);
    EXPECT_EQ(pixel(1, 45), kBlue);  // swap 0: only the jitter's stub
    EXPECT_EQ(pixel(2, 45), kBlack);
    EXPECT_FALSE(anyPixel(kBlue, QRect(1, 50, 77, 11)));
    EXPECT_EQ(model.state().Scene, 6);
}

TEST_F(StatusPanelModelTest, FullCycleReturnsToTheWave) {
    enterScene1();
    runOutScene(30);
    EXPECT_EQ(model.state().Scene, 2);
    stepsInScene();
    EXPECT_EQ(model.state().Scene, 3);
    stepsInScene();
    EXPECT_EQ(model.state().Scene, 4);
    runOutScene(80);
    EXPECT_EQ(model.state().Scene, 5);
    model.Step();
    EXPECT_EQ(model.textColorValue(), StatusPanelModel::kGreen);
    stepsInScene();
    EXPECT_EQ(model.state().Scene, 6);
    runOutScene(15);
    EXPECT_EQ(model.state().Scene, 7);
    const double sceneSevenStart = model.state().SceneStart;
    model.Step();
    EXPECT_EQ(model.state().Scene, 1);
    EXPECT_EQ(model.state().SceneStart, sceneSevenStart);
}

TEST_F(StatusPanelModelTest, TimedSceneWhoseLimitPassedWhileStoppedEndsAtTheNextStep) {
    enterScene1();
    now += 3600;  // the timer was off for an hour
    model.Step();
    EXPECT_EQ(model.state().Scene, 2);
}

// Steps that are not drawn (the panel cannot be seen) move the state on exactly as drawn ones
// do, through every scene, and leave the picture alone.
TEST_F(StatusPanelModelTest, UndrawnStepsMoveTheStateOnAlike) {
    StatusPanelModel quiet;
    quiet.Clock = model.Clock;
    quiet.TimeOfDay = model.TimeOfDay;
    quiet.Random = model.Random;
    quiet.Inputs = model.Inputs;
    quiet.Memory = model.Memory;
    const QImage blank = quiet.image();
    for (int step = 0; step < 1200; ++step) {
        if (step % 150 == 149) {
            now += 40;  // ends whichever timed scene is running
        }
        model.Step();
        quiet.Step(false);
        const StatusPanelState& a = model.state();
        const StatusPanelState& b = quiet.state();
        ASSERT_EQ(std::tie(a.Scene, a.Angle, a.SceneStart, a.Level, a.Rising, a.Count),
                  std::tie(b.Scene, b.Angle, b.SceneStart, b.Level, b.Rising, b.Count))
            << "step " << step;
        ASSERT_EQ(model.textColorValue(), quiet.textColorValue()) << "step " << step;
    }
    EXPECT_EQ(quiet.image(), blank);
}

class StatusPanelWidgetTest : public ::testing::Test {
protected:
    void SetUp() override { ResetProgramState(); }
    void TearDown() override { ResetProgramState(); }
};

TEST_F(StatusPanelWidgetTest, ShowsTheUserCountItIsGiven) {
    StatusPanel panel;
    panel.setUserCount([] { return 4711; });
    panel.AnimationStep();
    panel.AnimationStep();
    EXPECT_EQ(panel.model().userText(), QStringLiteral("4711 User"));
    EXPECT_EQ(panel.size(), QSize(81, 81));
    EXPECT_EQ(StatusPanel::kAniInterval, 10);
    EXPECT_EQ(named<QTimer>(&panel, "tmrCpuUsage")->interval(), 500);
}

// The timer wakes once per frame, not once per step: each tick makes every 10 ms step due since
// the last one, whenever it comes, and nothing is made twice.
TEST_F(StatusPanelWidgetTest, EachTickMakesTheStepsDueSinceTheLast) {
    StatusPanel panel;
    EXPECT_EQ(named<QTimer>(&panel, "tmrAni")->interval(), StatusPanel::kFrameInterval);
    qint64 now = 0;
    panel.StepClock = [&now] { return now; };
    const struct {
        qint64 at;
        int steps;  // made so far
    } ticks[] = {
        {0, 0},     // nothing due yet
        {9, 0},     // early tick
        {40, 4},    // on time
        {95, 9},    // late: the missed steps are made up for
        {99, 9},    // the rest of a step carries over
        {100, 10},  // and counts at the next
    };
    for (const auto& tick : ticks) {
        now = tick.at;
        panel.AnimationTick();
        // The first step sets the wave scene up; each one after it moves the wave on by one.
        EXPECT_EQ(int(panel.model().state().Angle), qMax(0, tick.steps - 1))
            << "at " << tick.at << " ms";
    }
}

// A panel that cannot be seen draws nothing; its animation moves on all the same.
TEST_F(StatusPanelWidgetTest, DrawsOnlyWhenItCanBeSeen) {
    StatusPanel panel;
    const QImage blank = panel.model().image();
    for (int i = 0; i < 51; ++i) {
        panel.AnimationStep();
    }
    EXPECT_EQ(panel.model().state().Angle, 50);
    EXPECT_EQ(panel.model().image(), blank);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    panel.AnimationStep();
    EXPECT_EQ(panel.model().state().Angle, 51);
    EXPECT_NE(panel.model().image(), blank);
}

// Out of sight (hidden, or its window minimised) the animation timer sleeps; back on the
// screen the missed steps are made up for. An animation the user stopped stays stopped.
TEST_F(StatusPanelWidgetTest, SleepsOutOfSightAndCatchesUp) {
    QWidget top;
    auto* panel = new StatusPanel(&top);
    double now = 100;
    panel->model().Clock = [&now] { return now; };
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    panel->AnimationStep();  // into the wave
    const QTimer& timer = *named<QTimer>(panel, "tmrAni");
    ASSERT_TRUE(timer.isActive());
    const auto angle = [panel] { return int(panel->model().state().Angle); };
    const int start = angle();

    const struct {
        const char* way;
        std::function<void()> away;
        std::function<void()> back;
    } ways[] = {
        {"panel hidden", [&] { panel->hide(); }, [&] { panel->show(); }},
        {"window minimised", [&] { top.setWindowState(Qt::WindowMinimized); },
         [&] { top.setWindowState(Qt::WindowNoState); }},
    };
    int expected = start;
    for (const auto& w : ways) {
        w.away();
        EXPECT_FALSE(timer.isActive()) << w.way;
        now += 0.5;
        w.back();
        EXPECT_TRUE(timer.isActive()) << w.way;
        expected += 50;
        EXPECT_EQ(angle(), expected) << w.way;
    }

    QTest::mouseClick(panel, Qt::LeftButton);
    ASSERT_FALSE(timer.isActive());
    panel->hide();
    now += 0.5;
    panel->show();
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(angle(), expected);
}

TEST_F(StatusPanelWidgetTest, ClickStopsAndRestartsTheAnimation) {
    StatusPanel panel;
    panel.show();
    ASSERT_TRUE(named<QTimer>(&panel, "tmrAni")->isActive());
    QTest::mouseClick(&panel, Qt::LeftButton);
    EXPECT_FALSE(named<QTimer>(&panel, "tmrAni")->isActive());
    EXPECT_FALSE(named<QTimer>(&panel, "tmrCpuUsage")->isActive()) << "nothing draws its figure";
    for (const QTimer* timer : panel.findChildren<QTimer*>()) {
        EXPECT_FALSE(timer->isActive()) << timer->objectName().toStdString();
    }
    QTest::mouseClick(&panel, Qt::LeftButton);
    EXPECT_TRUE(named<QTimer>(&panel, "tmrAni")->isActive());
    EXPECT_TRUE(named<QTimer>(&panel, "tmrCpuUsage")->isActive());
}

// The CPU figure is sampled only while the running animation can show it.
TEST_F(StatusPanelWidgetTest, CpuSamplingSleepsOutOfSight) {
    QWidget top;
    auto* panel = new StatusPanel(&top);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    EXPECT_TRUE(named<QTimer>(panel, "tmrCpuUsage")->isActive());
    top.setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(named<QTimer>(panel, "tmrCpuUsage")->isActive());
    top.setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(named<QTimer>(panel, "tmrCpuUsage")->isActive());
    panel->hide();
    EXPECT_FALSE(named<QTimer>(panel, "tmrCpuUsage")->isActive());
    panel->show();
    EXPECT_TRUE(named<QTimer>(panel, "tmrCpuUsage")->isActive());
    QTest::mouseClick(panel, Qt::LeftButton);  // stopped by the user: hiding and showing
    panel->hide();                             // leave it stopped
    panel->show();
    EXPECT_FALSE(named<QTimer>(panel, "tmrCpuUsage")->isActive());
    EXPECT_FALSE(named<QTimer>(panel, "tmrAni")->isActive());
}

// Samples that the test sets, for the CPU figure that the gauges show.
class ScriptedProbe : public ISystemProbe {
public:
    QByteArray ReadStat() override { return stats.isEmpty() ? QByteArray() : stats.takeFirst(); }
    QByteArray ReadMeminfo() override { return QByteArray(); }
    QList<QByteArray> stats;
};

TEST_F(StatusPanelWidgetTest, CpuSampleFeedsTheGauge) {
    auto probe = std::make_unique<ScriptedProbe>();
    probe->stats = {"cpu 0 0 0 0\n", "cpu 60 0 0 40\n", "nonsense"};
    StatusPanel panel(nullptr, std::move(probe));
    panel.SampleCpu();
    EXPECT_EQ(panel.CpuUsage(), 60);
    panel.SampleCpu();
    EXPECT_EQ(panel.CpuUsage(), -1);
}

}  // namespace
