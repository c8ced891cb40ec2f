/*
 * Judges each line by its place in the current window, which the first line after its end
 * replaces.
 */
#include "floodgate.h"

FloodGate::Verdict FloodGate::admit(qint64 nowMs) {
    if (nowMs - windowStartMs_ >= kWindowMs) {
        windowStartMs_ = nowMs;
        linesInWindow_ = 0;
        noticeSent_ = false;
    }
    ++linesInWindow_;
    if (linesInWindow_ <= linesPerSecond_) {
        return Verdict::Pass;
    }
    if (linesInWindow_ > linesPerSecond_ * kAbuseFactor) {
        return Verdict::CutOff;
    }
    if (noticeSent_) {
        return Verdict::Drop;
    }
    noticeSent_ = true;
    return Verdict::DropWithNotice;
}
