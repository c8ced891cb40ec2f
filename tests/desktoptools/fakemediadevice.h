#pragma once

#include "platform/mediadevice.h"

#include <QMap>
#include <QStringList>

// A media device without sound: songs have the lengths the test gives them, the test moves the
// position, and every call is recorded in the device's command words.
class FakeMediaDevice : public IMediaDevice {
public:
    void Close() override {
        log << QStringLiteral("close");
        open_.clear();
        opened_ = false;
        position = 0;
    }
    void Open(const QString& path) override {
        log << QStringLiteral("open ") + path;
        open_ = path;
        opened_ = true;
        position = 0;
    }
    // lengthKnown = false: a back end still loading the song.
    double Length() override { return lengthKnown ? lengths.value(open_, 0) : 0; }
    double Position() override { return position; }
    void Play(bool repeat) override {
        log << (repeat ? QStringLiteral("play repeat") : QStringLiteral("play"));
        position = 0;
    }
    void Pause() override { log << QStringLiteral("pause"); }
    void Resume() override { log << QStringLiteral("resume"); }
    bool Failed() override { return opened_ && !lengths.contains(open_); }

    QString openSong() const { return open_; }
    // Plays the open song to its end.
    void finish() { position = Length(); }

    QMap<QString, double> lengths;  // songs that can be played, by path
    double position = 0;
    bool lengthKnown = true;
    QStringList log;

private:
    QString open_;
    bool opened_ = false;
};
