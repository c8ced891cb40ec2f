#pragma once

#include <QtGlobal>

// The flood rule of one connection: lines are counted in windows of one second. Above the
// allowed rate a line is dropped, and the first dropped line of a window earns the sender
// one notice; far above it the sender is not chatting but attacking and is cut off. The
// clock is given by the caller, so the rule can be checked without waiting.
class FloodGate {
public:
    enum class Verdict { Pass, DropWithNotice, Drop, CutOff };

    static constexpr qint64 kWindowMs = 1000;
    static constexpr int kAbuseFactor = 20;  // times the rate within one window

    explicit FloodGate(int linesPerSecond, qint64 startMs = 0)
        : linesPerSecond_(linesPerSecond), windowStartMs_(startMs) {}

    Verdict admit(qint64 nowMs);

private:
    int linesPerSecond_;
    qint64 windowStartMs_;
    int linesInWindow_ = 0;
    bool noticeSent_ = false;
};
