#pragma once

#include <QObject>
#include <QTimer>

// Stops the text caret blinking after a while without input, as desktop toolkits do, and lets
// it blink again at the next key or click. A blinking caret would otherwise wake the program
// and the display server twice a second for as long as it runs.
class CaretBlinkTimeout : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultTimeoutMs = 10000;

    explicit CaretBlinkTimeout(int timeoutMs = kDefaultTimeoutMs, QObject* parent = nullptr);
    ~CaretBlinkTimeout() override;

    bool isBlinking() const { return !stopped_; }
    // The timer's work, callable without waiting for it.
    void stopBlinking();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resumeBlinking();

    QTimer tmrQuiet_{this};
    int flashTime_ = 0;
    bool stopped_ = false;
};
