/*
 * Plays one local file at a time through QMediaPlayer and lets the caller poll for position,
 * length and failure. Open creates the player if needed and sets the source, and Play starts it
 * from the beginning. The player's signals record the end and errors in ended_ and failed_, which
 * the polling methods read.
 */
#include "platform/qtmediadevice.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

QtMediaDevice::QtMediaDevice(QObject* parent) : QObject(parent) {}

QtMediaDevice::~QtMediaDevice() {
    if (player_) {
        player_->stop();
    }
}

void QtMediaDevice::ensurePlayer() {
    if (player_) {
        return;
    }
    player_ = new QMediaPlayer(this);
    output_ = new QAudioOutput(this);
    player_->setAudioOutput(output_);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                if (status == QMediaPlayer::EndOfMedia) {
                    ended_ = true;
                } else if (status == QMediaPlayer::InvalidMedia) {
                    failed_ = true;
                }
            });
    connect(player_, &QMediaPlayer::errorOccurred, this, [this] { failed_ = true; });
}

void QtMediaDevice::Close() {
    ended_ = false;
    failed_ = false;
    if (player_) {
        player_->stop();
        player_->setSource(QUrl());
    }
}

void QtMediaDevice::Open(const QString& path) {
    ensurePlayer();
    // Cleared before setSource, because a failure reported while the source is being set would
    // otherwise be wiped out.
    ended_ = false;
    failed_ = false;
    if (path.isEmpty()) {
        failed_ = true;
        return;
    }
    // fromLocalFile: whatever the playlist holds stays a file name, never a scheme or a command.
    player_->setSource(QUrl::fromLocalFile(path));
}

double QtMediaDevice::Length() {
    return player_ ? double(qMax<qint64>(player_->duration(), 0)) : 0.0;
}

double QtMediaDevice::Position() {
    if (!player_) {
        return 0.0;
    }
    // Once the end is recorded, Position equals Length whatever position the player itself
    // reports.
    return ended_ ? Length() : double(qMax<qint64>(player_->position(), 0));
}

void QtMediaDevice::Play(bool repeat) {
    if (!player_) {
        return;
    }
    ended_ = false;
    player_->setLoops(repeat ? QMediaPlayer::Infinite : 1);
    player_->setPosition(0);
    player_->play();
}

void QtMediaDevice::Pause() {
    if (player_) {
        player_->pause();
    }
}

void QtMediaDevice::Resume() {
    // play would start a finished track over, so an ended one stays silent until Play clears
    // ended_.
    if (player_ && !ended_) {
        player_->play();
    }
}

bool QtMediaDevice::Failed() {
    return failed_;
}
