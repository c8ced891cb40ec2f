#pragma once

#include <QString>

// One open song at a time, as the MP3 player drives it: open by path, play from the start,
// pause, resume, close, and length and position in milliseconds. Errors are never reported
// back; a song that cannot be played says so through Failed().
class IMediaDevice {
public:
    virtual ~IMediaDevice() = default;

    virtual void Close() = 0;
    // The path is a local file name and nothing else: it is never run or looked up as a URL.
    virtual void Open(const QString& path) = 0;
    // 0 while unknown; a back end that loads in the background learns it after Open returned.
    virtual double Length() = 0;
    // Equals Length() once the song has played to its end.
    virtual double Position() = 0;
    virtual void Play(bool repeat) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // The open song cannot be played (missing file, unknown format).
    virtual bool Failed() = 0;
};
