#pragma once

#include "platform/systemprobes.h"

#include <QFont>
#include <QImage>
#include <QTime>

#include <functional>

// State of the status panel's animation; all zero when the main window loads.
struct StatusPanelState {
    qint16 Scene = 0;
    qint16 Angle = 0;
    double SceneStart = 0;
    qint16 Level = 0;
    bool Rising = false;
    qint16 Count = 0;
};

// What the gauges and the wave show at one step.
struct StatusPanelInputs {
    qint32 OnlineUserCount = 0;
    qint16 CpuUsage = 0;
};

// The animation of the black 81 × 81 panel, one step at a time, drawn on its own image. The
// clock, the time of day, the random numbers and the figures come from outside so that every
// scene can be stepped through in a test.
class StatusPanelModel {
public:
    static constexpr int kSize = 81;
    static constexpr double kPi = 3.14159265359;
    static constexpr double DegToRad = kPi / 180.0;
    static constexpr double RadToDeg = 180.0 / kPi;
    static constexpr quint32 kGreen = 65280;  // RGB(0,255,0) as red + 256 × green + 65536 × blue

    StatusPanelModel();

    std::function<double()> Clock;     // seconds, never wrapping
    std::function<QTime()> TimeOfDay;  // the clock scene's time
    std::function<double()> Random;    // [0, 1)
    std::function<StatusPanelInputs()> Inputs;
    // Read only while the gauges show.
    std::function<MemoryShares()> Memory;

    // One step of the animation. Without draw the state moves on exactly as with it, and the
    // image is left alone: every scene paints the whole picture again at its next drawn step.
    void Step(bool draw = true);

    const StatusPanelState& state() const { return state_; }
    StatusPanelState& state() { return state_; }
    const QImage& image() const { return image_; }
    quint32 textColorValue() const { return textColor_; }
    // The user text of the wave scenes, as it was last printed.
    QString userText() const;

    // The end point of a clock hand from the centre, rounded to whole pixels.
    static QPoint HandEnd(double angle, int length);
    // The three hands' angles (radians) for a time of day: hour, minute, second.
    static void HandAngles(const QTime& time, double& hour, double& minute, double& second);
    // A gauge's bar width: value × 77 + jitter, rounded, at most 77.
    static int BarWidth(double value, int jitter);

private:
    void startScene(qint16 scene);
    double elapsed() const;
    void clear();
    void drawWave(int lastX);
    void advanceWave();
    void waveRunOutStep(bool draw);
    void printUserText();
    void noiseStep(qint16 nextScene, bool resetText, bool draw);
    void drawClock();
    void drawGauges();
    void drawBar(int top, double value);
    static QColor fromValue(quint32 value);

    StatusPanelState state_;
    QImage image_;
    quint32 textColor_ = kGreen;
    QFont font_;
    // The pixels of the user count's text (the font draws without smoothing), found once per
    // text: each picture then only colours them.
    QString userText_;
    QList<QPoint> userTextPixels_;
    StatusPanelInputs inputs_;
};
