/*
 * Switches the application-wide cursor flash time to 0 after a quiet spell and back to the saved
 * value on input. An application event filter restarts a one-shot timer at each key press, mouse
 * press or input method event.
 */
#include "mainwindow/caretblink.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

CaretBlinkTimeout::CaretBlinkTimeout(int timeoutMs, QObject* parent)
    : QObject(parent), flashTime_(QGuiApplication::styleHints()->cursorFlashTime()) {
    tmrQuiet_.setObjectName(QStringLiteral("tmrCaretBlink"));
    tmrQuiet_.setSingleShot(true);
    tmrQuiet_.setInterval(timeoutMs);
    connect(&tmrQuiet_, &QTimer::timeout, this, &CaretBlinkTimeout::stopBlinking);
    // With a flash time of 0 or less there is nothing to stop, so neither filter nor timer starts.
    if (flashTime_ > 0) {
        qApp->installEventFilter(this);
        tmrQuiet_.start();
    }
}

CaretBlinkTimeout::~CaretBlinkTimeout() {
    // The flash time is global and would stay at 0 after this object is gone.
    resumeBlinking();
}

// Text boxes follow the flash time as it changes: at 0 their caret stands still.
void CaretBlinkTimeout::stopBlinking() {
    if (!stopped_ && flashTime_ > 0) {
        stopped_ = true;
        QGuiApplication::styleHints()->setCursorFlashTime(0);
    }
}

void CaretBlinkTimeout::resumeBlinking() {
    if (stopped_) {
        stopped_ = false;
        QGuiApplication::styleHints()->setCursorFlashTime(flashTime_);
    }
}

bool CaretBlinkTimeout::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::InputMethod:
            resumeBlinking();
            tmrQuiet_.start();
            break;
        default: break;
    }
    return QObject::eventFilter(watched, event);
}
