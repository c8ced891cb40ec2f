/*
 * Steps an animation through a ring of scenes on an off-screen image: a wave with the user count,
 * its run-out, noise, a clock, noise again and gauges. Step fetches the inputs once, then the
 * current scene paints if asked and moves the shared state on. Wave, clock and gauges end by
 * Clock, run-out and noise after a fixed number of steps. The text colour carries over between
 * scenes.
 */
#include "mainwindow/statuspanelmodel.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QPainter>
#include <QRandomGenerator>

#include <cmath>

namespace {

constexpr int kWaveWidth = 77;  // the drawing area is 0 … 77 in both directions
constexpr int kCentre = 38;

QFont PanelFont() {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(11);
    // Crisp pixels in the panel's own colours, as the small square was designed.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

}  // namespace

// Each source gets a working default because the steps call them unchecked, and an empty
// std::function throws. Clock's lambda shares ownership of the timer, which so outlives the
// constructor.
StatusPanelModel::StatusPanelModel()
    : image_(kSize, kSize, QImage::Format_RGB32), font_(PanelFont()) {
    image_.fill(Qt::black);
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    Clock = [timer] { return double(timer->nsecsElapsed()) / 1e9; };
    TimeOfDay = [] { return QTime::currentTime(); };
    Random = [] { return QRandomGenerator::global()->generateDouble(); };
    Inputs = [] { return StatusPanelInputs(); };
    Memory = [] { return MemoryShares(); };
}

QColor StatusPanelModel::fromValue(quint32 value) {
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

double StatusPanelModel::elapsed() const {
    return Clock() - state_.SceneStart;
}

// Angle is left alone, so the wave later goes on from where it stopped.
void StatusPanelModel::startScene(qint16 scene) {
    state_.SceneStart = Clock();
    state_.Level = 1;
    state_.Rising = true;
    state_.Count = 77;
    state_.Scene = scene;
}

QString StatusPanelModel::userText() const {
    return QString::number(inputs_.OnlineUserCount) + QStringLiteral(" User");
}

void StatusPanelModel::Step(bool draw) {
    inputs_ = Inputs();
    switch (state_.Scene) {
        case 0:
            state_.SceneStart = Clock();
            state_.Level = 1;
            state_.Rising = true;
            state_.Scene = 1;
            textColor_ = kGreen;
            break;
        case 1:
            // The step that finds the time up only changes the scene and paints nothing, so the
            // last picture stays.
            if (elapsed() > 30) {
                startScene(2);
                break;
            }
            if (draw) {
                clear();
                drawWave(kWaveWidth);
                printUserText();
            }
            advanceWave();
            break;
        case 2: waveRunOutStep(draw); break;
        case 3: noiseStep(4, false, draw); break;
        case 4:
            if (elapsed() > 80) {
                startScene(5);
                break;
            }
            if (draw) {
                drawClock();
            }
            break;
        case 5: noiseStep(6, true, draw); break;
        case 6:
            if (elapsed() > 15) {
                startScene(7);
                break;
            }
            if (draw) {
                drawGauges();
            }
            break;
        // Scene 7 ends up here. SceneStart was set when the gauges ended, so the wave's 30 seconds
        // are already running.
        default: state_.Scene = 1; break;
    }
}

// Count runs from 77 to 0, so the wave loses a column on the right at each of 77 steps. The colour
// is one packed number: 65280 - 300 = 64980 gives red 212 and green 253, and 42180 is left at the
// end.
void StatusPanelModel::waveRunOutStep(bool draw) {
    if (draw) {
        clear();
        drawWave(state_.Count);
    }
    advanceWave();
    // Fades towards dark: the value only falls, and never below black.
    textColor_ = textColor_ > 300 ? textColor_ - 300 : 0;
    if (draw) {
        printUserText();
    }
    if (--state_.Count <= 0) {
        startScene(3);
    }
}

void StatusPanelModel::clear() {
    image_.fill(Qt::black);
}

// The curve swings about 28.65 pixels either side of row 38: 90 degrees gives 66.65, so row 67,
// and 270 degrees gives row 9.
void StatusPanelModel::drawWave(int lastX) {
    const QRgb red = qRgb(255, 0, 0);
    for (int x = 0; x <= lastX; ++x) {
        const double y = std::sin((x + state_.Angle) * DegToRad) * RadToDeg / 2 + kCentre;
        const int py = int(std::lround(y));
        if (image_.valid(x, py)) {
            image_.setPixel(x, py, red);
        }
    }
}

void StatusPanelModel::advanceWave() {
    state_.Angle = qint16((state_.Angle + 1) % 360);
}

// Lit pixels are collected from a white-on-black rendering, so a change of colour needs no new
// one. The mask has the image's size, which keeps the points in range for setPixel.
void StatusPanelModel::printUserText() {
    const QString text = userText();
    if (text != userText_ || userTextPixels_.isEmpty()) {
        userText_ = text;
        QImage mask(image_.size(), QImage::Format_RGB32);
        mask.fill(Qt::black);
        {
            QPainter p(&mask);
            p.setFont(font_);
            p.setPen(Qt::white);
            p.drawText(QPoint(3, 61 + p.fontMetrics().ascent()), text);
        }
        userTextPixels_.clear();
        for (int y = 0; y < mask.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
            for (int x = 0; x < mask.width(); ++x) {
                if (qRed(row[x]) != 0) {
                    userTextPixels_.append(QPoint(x, y));
                }
            }
        }
    }
    const QRgb colour = fromValue(textColor_).rgb();
    for (const QPoint& at : std::as_const(userTextPixels_)) {
        image_.setPixel(at, colour);
    }
}

// Level climbs from 1 to 101 and falls back to 0, which takes 201 steps, drawn or not. It is the
// upper limit of the grey, picked anew for every four pixels down a column. resetText brings back
// green after the run-out, for the gauges' labels and the next wave.
void StatusPanelModel::noiseStep(qint16 nextScene, bool resetText, bool draw) {
    const int level = state_.Level;
    for (int x = 0; draw && x <= kWaveWidth; ++x) {
        QRgb grey = 0;
        for (int y = 0; y <= kWaveWidth; ++y) {
            if (y % 4 == 0) {
                const int g = qBound(0, int(std::lround(Random() * level)), 255);
                grey = qRgb(g, g, g);
            }
            image_.setPixel(x, y, grey);
        }
    }
    if (state_.Rising) {
        ++state_.Level;
        if (state_.Level > 100) {
            state_.Rising = false;
        }
    } else {
        --state_.Level;
    }
    if (resetText) {
        textColor_ = kGreen;
    }
    if (!state_.Rising && state_.Level < 1) {
        state_.SceneStart = Clock();
        state_.Scene = nextScene;
    }
}

// Taking off a quarter turn puts zero at twelve o'clock. For 15:30 the hour hand gets 15 + 450 -
// 90 = 375 degrees, which is 15 past the three; full turns do not matter to HandEnd.
void StatusPanelModel::HandAngles(const QTime& t, double& hour, double& minute, double& second) {
    hour = (t.minute() / 2.0 + t.hour() * 30) * kPi / 180 - kPi / 2;
    minute = t.minute() * kPi / 30 - kPi / 2;
    second = t.second() * kPi / 30 - kPi / 2;
}

QPoint StatusPanelModel::HandEnd(double angle, int length) {
    return QPoint(int(std::lround(kCentre + std::cos(angle) * length)),
                  int(std::lround(kCentre + std::sin(angle) * length)));
}

void StatusPanelModel::drawClock() {
    const QTime now = TimeOfDay();
    clear();
    double hour = 0, minute = 0, second = 0;
    HandAngles(now, hour, minute, second);
    QPainter p(&image_);
    p.setPen(QColor(255, 0, 0));
    p.drawEllipse(QPoint(kCentre, kCentre), 37, 37);
    const QPoint centre(kCentre, kCentre);
    p.setPen(QColor(0, 255, 0));
    p.drawLine(centre, HandEnd(hour, 20));
    p.setPen(QColor(255, 0, 255));
    p.drawLine(centre, HandEnd(minute, 27));
    p.setPen(QColor(255, 255, 0));
    p.drawLine(centre, HandEnd(second, 33));
}

// The value is bounded before rounding so that a huge one still fits an int. 0.5 with jitter 1
// gives 39.5, so 40; 2.0 gives 154, cut to 77.
int StatusPanelModel::BarWidth(double value, int jitter) {
    if (!std::isfinite(value)) {
        value = 0;
    }
    return qMin(int(std::lround(qBound(-1.0, value, 2.0) * kWaveWidth + jitter)), kWaveWidth);
}

// The jitter is -1, 0 or 1. Value 0 with jitter -1 gives no bar, while width 0 still paints one
// column.
void StatusPanelModel::drawBar(int top, double value) {
    const int jitter = int(std::lround(Random() * 2)) - 1;
    const int width = BarWidth(value, jitter);
    if (width < 0) {
        return;
    }
    const QRgb blue = qRgb(0, 0, 255);
    for (int y = top; y <= top + 10; ++y) {
        for (int x = 0; x <= width; ++x) {
            image_.setPixel(x, y, blue);
        }
    }
}

void StatusPanelModel::drawGauges() {
    const MemoryShares memory = Memory();
    clear();
    drawBar(5, memory.Used);
    drawBar(20, memory.PhysUsed);
    drawBar(35, memory.SwapUsed);
    drawBar(50, inputs_.CpuUsage / 100.0);
    // Labels come after the bars so that they lie on top. drawText takes the baseline, so the
    // ascent is added to line the text up with the bar's top.
    QPainter p(&image_);
    p.setFont(font_);
    p.setPen(fromValue(textColor_));
    const int ascent = p.fontMetrics().ascent();
    p.drawText(QPoint(0, 5 + ascent), QStringLiteral("RAM"));
    p.drawText(QPoint(0, 20 + ascent), QStringLiteral("PHYS"));
    p.drawText(QPoint(0, 35 + ascent), QStringLiteral("SWAP"));
    p.drawText(QPoint(0, 50 + ascent), QStringLiteral("CPU"));
}
