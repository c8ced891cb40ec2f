#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

// CPU and memory figures of the status panel, read from the kernel's /proc text files. The
// parsing is separate from the reading so that any text (cut, garbage) can be fed to it.

// Cumulative CPU time of all processors together, in the kernel's clock ticks.
struct CpuTimes {
    quint64 Idle = 0;   // idle + iowait
    quint64 Total = 0;  // every state the kernel counts, guests excluded (already in user)
};

// The aggregate "cpu" line of /proc/stat; nothing when the line is missing or malformed.
std::optional<CpuTimes> ParseProcStat(const QByteArray& text);

// Byte counts as the status panel wants them; swap stands in for the page file.
struct MemoryStatus {
    double TotalPhys = 0;
    double AvailPhys = 0;
    double TotalPageFile = 0;
    double AvailPageFile = 0;
};

// /proc/meminfo: MemTotal, MemAvailable (older kernels: MemFree + Buffers + Cached), SwapTotal,
// SwapFree. Missing or garbage lines leave their figure at 0; availability never exceeds the
// total.
MemoryStatus ParseProcMeminfo(const QByteArray& text);

// Where the text comes from; tests hand in their own.
class ISystemProbe {
public:
    virtual ~ISystemProbe() = default;
    virtual QByteArray ReadStat() = 0;
    virtual QByteArray ReadMeminfo() = 0;
};

class ProcSystemProbe : public ISystemProbe {
public:
    QByteArray ReadStat() override;
    QByteArray ReadMeminfo() override;

    // /proc files report a size of 0, so they are read in pieces up to this much.
    static constexpr qint64 kMaxRead = 64 * 1024;
    static QByteArray ReadSmallFile(const QString& path);
};

// The load, from the idle time and the elapsed time since the last sample: the busy share in
// percent, rounded to the nearest whole number. The idle ratio is kept to four decimals first.
qint32 CpuLoadPercent(qint64 deltaIdle, qint64 deltaTime, int processors);

// The CPU load probe: Initialize takes the first sample, Query the next one and returns the load
// since the sample before, or -1 when no usable sample could be read.
class CpuUsageProbe {
public:
    explicit CpuUsageProbe(ISystemProbe& source) : source_(source) {}

    void Initialize();
    qint32 Query();

private:
    ISystemProbe& source_;
    CpuTimes last_;
};

// Megabytes rounded to two decimals.
double BytesToMegabytes(double bytes);

// The memory probes; each call reads a fresh status.
class MemoryProbe {
public:
    explicit MemoryProbe(ISystemProbe& source) : source_(source) {}

    MemoryStatus Read() const { return ParseProcMeminfo(source_.ReadMeminfo()); }

    double GetAvailPhysMB() const { return BytesToMegabytes(Read().AvailPhys); }
    double GetTotalPhysMB() const { return BytesToMegabytes(Read().TotalPhys); }
    double GetAvailPageFileMB() const { return BytesToMegabytes(Read().AvailPageFile); }
    double GetTotalPageFileMB() const { return BytesToMegabytes(Read().TotalPageFile); }
    double GetAvailMemoryMB() const { return GetAvailPageFileMB() + GetAvailPhysMB(); }
    double GetTotalMemoryMB() const { return GetTotalPageFileMB() + GetTotalPhysMB(); }
    // 100 when nothing is known: an empty gauge rather than a division by zero.
    qint32 GetFreeMemoryPercent() const;

private:
    ISystemProbe& source_;
};

// The three gauge values of one memory status, each 0 … 1; a total of 0 (no swap configured,
// unreadable file) gives 0.
struct MemoryShares {
    double Used = 0;      // physical memory and swap together
    double PhysUsed = 0;  // physical memory
    double SwapUsed = 0;  // swap
};
MemoryShares MemorySharesOf(const MemoryStatus& status);

// Hands memory the heap holds free back to the system. After a large block (a saved log's
// text) is let go of, the allocator would otherwise keep the pages for the process.
void ReleaseFreeHeap();

// Asks the system for the pages of a block that is about to be filled, all at once: touching
// them one by one costs a page fault each, several microseconds apiece in a virtual machine.
// Only whole pages inside the block are asked for; where the system cannot, nothing happens.
void PrepareForWriting(void* data, size_t size);
