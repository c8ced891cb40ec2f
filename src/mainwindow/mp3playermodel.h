#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

class IMediaDevice;

// The MP3 player behind the main window's player line: the playlist of MP3Player.ini, one song
// at a time through a media device, the label text and the speaker state. The song title goes
// to App().CurrentSongTitle, which the frame hands to the talk lines ("%nowplaying%", "/np").
class Mp3PlayerModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollInterval = 10;
    // A hostile playlist cannot make the player hold millions of entries.
    static constexpr int kMaxSongs = 10000;

    static inline const QString kOffText =
        QStringLiteral("MP3-Player deaktiviert. Zum Starten auf Lautsprecher klicken.");
    static inline const QString kLoadingText = QStringLiteral("Playlist wird geladen...");
    static inline const QString kEmptyText = QStringLiteral("Playlist ist leer.");
    static inline const QString kPauseSuffix = QStringLiteral(" [PAUSE]");

    // device: not owned; it must outlive the model.
    explicit Mp3PlayerModel(IMediaDevice& device, QObject* parent = nullptr);
    ~Mp3PlayerModel() override;

    // What the main window does when it loads: player off, label reset, "Autostart" honoured.
    void Load();
    // What it does when it unloads.
    void Unload();

    // The three places a user clicks.
    void SpeakerOffClicked();
    void SpeakerOnClicked();
    void LabelClicked();

    void OpenSong(const QString& path);
    void PlaySong(bool repeat);
    void PauseSong();
    void ResumeSong();
    bool IsPaused() const { return paused_; }
    void TogglePause();
    void StopPlayer();
    double GetSongLength() const { return songLength_; }
    double GetSongPosition();
    bool IsSongFinished();
    void StartPlayer();
    void PlayNextSong();

    // One tick of tmrMP3Player; tests call it instead of waiting.
    void Tick();

    QString labelText() const { return label_; }
    bool speakerOn() const { return speakerOn_; }
    const QTimer& timer() const { return tmrMP3Player_; }
    int songCount() const { return int(files_.size()); }

signals:
    void LabelChanged(const QString& text);
    void SpeakerChanged(bool on);

private:
    void setLabel(const QString& text);
    void setSpeaker(bool on);
    void playIndex(int index);

    IMediaDevice& device_;
    QTimer tmrMP3Player_;
    QStringList files_;
    QStringList titles_;
    int current_ = 0;
    double songLength_ = 0;
    double songPosition_ = 0;
    bool paused_ = false;
    // Songs in a row that could not be played; a whole playlist of them stops the advance.
    int failedInRow_ = 0;
    QString label_ = kOffText;
    bool speakerOn_ = false;
};

// Numbers in the INI files: leading blanks, an optional sign and the leading digits, as the
// classic Val reads them; no digits (or a value beyond 32 bits) reads as 0.
qint64 IniNumber(const QString& text);
