/*
 * Plays the songs of an INI playlist in an endless round through a media device. Starting reads
 * the list, opens the first song and starts a timer; each tick then asks whether the current song
 * has ended or failed and, if so, moves on. Switching off or unloading stops the timer and closes
 * the device. Views follow along through two signals, while the title is also shared through
 * App().CurrentSongTitle.
 */
#include "mainwindow/mp3playermodel.h"

#include "app/appstate.h"
#include "app/settings.h"
#include "platform/mediadevice.h"

Mp3PlayerModel::Mp3PlayerModel(IMediaDevice& device, QObject* parent)
    : QObject(parent), device_(device) {
    tmrMP3Player_.setInterval(kPollInterval);
    connect(&tmrMP3Player_, &QTimer::timeout, this, &Mp3PlayerModel::Tick);
}

Mp3PlayerModel::~Mp3PlayerModel() = default;

// The limit is tested on the digits before the sign is applied: " -12abc" gives -12, while
// "2147483648" and "-2147483648" both give 0. Testing after each digit also keeps a long run of
// digits from overflowing value.
qint64 IniNumber(const QString& text) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
        value = value * 10 + (t[i].unicode() - '0');
        if (value > 2147483647LL) {
            return 0;
        }
    }
    return negative ? -value : value;
}

void Mp3PlayerModel::setLabel(const QString& text) {
    label_ = text;
    emit LabelChanged(text);
}

void Mp3PlayerModel::setSpeaker(bool on) {
    speakerOn_ = on;
    emit SpeakerChanged(on);
}

void Mp3PlayerModel::Load() {
    StopPlayer();
    setLabel(kOffText);
    const QString autostart = ReadIniString(App().MP3PlayerIniPath, QStringLiteral("Settings"),
                                            QStringLiteral("Autostart"), QStringLiteral("0"));
    if (IniNumber(autostart) == 1) {
        SpeakerOffClicked();
    }
}

void Mp3PlayerModel::Unload() {
    tmrMP3Player_.stop();
    StopPlayer();
}

void Mp3PlayerModel::SpeakerOffClicked() {
    StartPlayer();
    setSpeaker(true);
}

void Mp3PlayerModel::SpeakerOnClicked() {
    // The file list stays filled, so a timer left running could take the closed device for a
    // finished song and start the next.
    tmrMP3Player_.stop();
    StopPlayer();
    setLabel(kOffText);
    setSpeaker(false);
}

void Mp3PlayerModel::LabelClicked() {
    if (App().CurrentSongTitle.isEmpty()) {
        return;
    }
    TogglePause();
    // Built anew from the bare title, so repeated clicks never pile up suffixes.
    setLabel(IsPaused() ? App().CurrentSongTitle + kPauseSuffix : App().CurrentSongTitle);
}

void Mp3PlayerModel::OpenSong(const QString& path) {
    device_.Close();
    device_.Open(path);
    songLength_ = device_.Length();
}

void Mp3PlayerModel::PlaySong(bool repeat) {
    device_.Play(repeat);
    paused_ = false;
}

void Mp3PlayerModel::PauseSong() {
    device_.Pause();
    paused_ = true;
}

void Mp3PlayerModel::ResumeSong() {
    device_.Resume();
    paused_ = false;
}

void Mp3PlayerModel::TogglePause() {
    if (paused_) {
        ResumeSong();
    } else {
        PauseSong();
    }
}

void Mp3PlayerModel::StopPlayer() {
    device_.Close();
    App().CurrentSongTitle.clear();
}

double Mp3PlayerModel::GetSongPosition() {
    // The device may learn the length only after the song was opened.
    if (songLength_ <= 0) {
        songLength_ = device_.Length();
    }
    if (songLength_ > 0) {
        songPosition_ = device_.Position();
    }
    return songPosition_;
}

bool Mp3PlayerModel::IsSongFinished() {
    if (device_.Failed()) {
        return true;
    }
    const double position = GetSongPosition();
    // While the length is unknown it is 0, and so is a new song's position; without the first test
    // 0 == 0 would end the song at once.
    return songLength_ > 0 && position == songLength_;
}

void Mp3PlayerModel::StartPlayer() {
    setLabel(kLoadingText);
    files_.clear();
    titles_.clear();
    current_ = 0;
    failedInRow_ = 0;
    const QString& ini = App().MP3PlayerIniPath;
    const QString section = QStringLiteral("Playlist");
    const qint64 songs = qMin<qint64>(
        IniNumber(ReadIniString(ini, section, QStringLiteral("Songs"), QStringLiteral("0"))),
        kMaxSongs);
    if (songs <= 0) {
        setLabel(kEmptyText);
        tmrMP3Player_.stop();
        return;
    }
    for (qint64 i = 1; i <= songs; ++i) {
        files_ << ReadIniString(ini, section, QStringLiteral("File%1").arg(i), QString());
        // Keys count from 1 but the lists from 0, so File1 lands at index 0. Each pass adds to
        // both lists, which keeps them parallel.
        titles_ << ReadIniString(ini, section, QStringLiteral("Title%1").arg(i), QString());
    }
    playIndex(1);
    tmrMP3Player_.start();
}

void Mp3PlayerModel::PlayNextSong() {
    playIndex(current_ + 1 > songCount() ? 1 : current_ + 1);
}

// index counts from 1 and must lie within 1 to songCount(), so an empty list must not get here.
void Mp3PlayerModel::playIndex(int index) {
    current_ = index;
    const QString& title = titles_.at(index - 1);
    App().CurrentSongTitle = title;
    setLabel(title);
    // GetSongPosition returns this value while the new length is unknown, so the old song's
    // position must go.
    songPosition_ = 0;
    OpenSong(files_.at(index - 1));
    PlaySong(false);
}

void Mp3PlayerModel::Tick() {
    if (songCount() == 0 || !IsSongFinished()) {
        return;
    }
    // With 3 unplayable songs the count goes 1, 2, 3 and the third stops the timer; a song that
    // ends normally sets it back to 0.
    failedInRow_ = device_.Failed() ? failedInRow_ + 1 : 0;
    if (failedInRow_ >= songCount()) {
        // Not one song of the list can be played: stop polling instead of reopening forever.
        tmrMP3Player_.stop();
        return;
    }
    PlayNextSong();
}
