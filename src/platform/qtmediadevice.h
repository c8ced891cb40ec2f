#pragma once

#include "platform/mediadevice.h"

#include <QObject>

class QAudioOutput;
class QMediaPlayer;

// Qt Multimedia as the MP3 player's device. The player and the audio output are made on the
// first Open, so a main window whose player stays off never loads the media back end.
class QtMediaDevice : public QObject, public IMediaDevice {
public:
    explicit QtMediaDevice(QObject* parent = nullptr);
    ~QtMediaDevice() override;

    void Close() override;
    void Open(const QString& path) override;
    double Length() override;
    double Position() override;
    void Play(bool repeat) override;
    void Pause() override;
    void Resume() override;
    bool Failed() override;

private:
    void ensurePlayer();

    QMediaPlayer* player_ = nullptr;
    QAudioOutput* output_ = nullptr;
    bool ended_ = false;
    bool failed_ = false;
};
