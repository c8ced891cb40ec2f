/*
 * Turns /proc/stat and /proc/meminfo into CPU load and memory figures. ProcSystemProbe reads the
 * texts, the parsers turn them into counters, and the probes work out percentages. CPU load comes
 * from the difference between two samples: Query compares a new one with the reference left by
 * Initialize or by the last successful Query. Two helpers at the end give free heap back to the
 * system and prepare memory pages for writing.
 */
#include "platform/systemprobes.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <cmath>
#include <limits>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// A decimal count without sign; anything else is not a count.
std::optional<quint64> ParseCount(const QByteArray& field) {
    if (field.isEmpty()) {
        return std::nullopt;
    }
    // toULongLong alone would also accept blanks around the number and a plus sign, so the digits
    // are checked first; its ok flag then catches values too large for 64 bits.
    for (const char c : field) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    bool ok = false;
    const quint64 value = field.toULongLong(&ok);
    return ok ? std::optional<quint64>(value) : std::nullopt;
}

// Sums that cannot wrap: a garbage file could hold counts near the type's limit.
bool AddChecked(quint64& sum, quint64 value) {
    // Compares with the room that is left, because sum + value could already have wrapped before a
    // test.
    if (value > std::numeric_limits<quint64>::max() - sum) {
        return false;
    }
    sum += value;
    return true;
}

}  // namespace

std::optional<CpuTimes> ParseProcStat(const QByteArray& text) {
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Only the line for the whole machine matches; "cpu0" and its like are skipped. simplified
        // has already reduced the two blanks after "cpu" to one.
        if (fields.value(0) != "cpu") {
            continue;
        }
        // user nice system idle are always there; iowait irq softirq steal on newer kernels.
        if (fields.size() < 5) {
            return std::nullopt;
        }
        CpuTimes times;
        // The label and eight counters. The guest times that may follow are already contained in
        // user and nice and would be counted twice.
        const qsizetype counted = qMin<qsizetype>(fields.size(), 9);
        for (qsizetype i = 1; i < counted; ++i) {
            const std::optional<quint64> value = ParseCount(fields.at(i));
            if (!value || !AddChecked(times.Total, *value)) {
                return std::nullopt;
            }
            // Idle time is idle plus iowait: "cpu 10 0 5 80 5" gives Total 100 and Idle 85. The
            // result needs no check, since Idle adds up a part of what Total has just held without
            // overflow.
            if (i == 4 || i == 5) {
                AddChecked(times.Idle, *value);
            }
        }
        return times;
    }
    return std::nullopt;
}

MemoryStatus ParseProcMeminfo(const QByteArray& text) {
    // The -1 marks MemAvailable as not seen, which differs from a reported 0.
    double memTotal = 0, memAvailable = -1, memFree = 0, buffers = 0, cached = 0;
    double swapTotal = 0, swapFree = 0;
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            continue;
        }
        const QByteArray name = line.left(colon).trimmed();
        const QList<QByteArray> rest = line.mid(colon + 1).simplified().split(' ');
        const std::optional<quint64> kb = ParseCount(rest.value(0));
        if (!kb || (rest.size() > 1 && rest.at(1) != "kB")) {
            continue;
        }
        const double bytes = double(*kb) * 1024.0;
        if (name == "MemTotal") {
            memTotal = bytes;
        } else if (name == "MemAvailable") {
            memAvailable = bytes;
        } else if (name == "MemFree") {
            memFree = bytes;
        } else if (name == "Buffers") {
            buffers = bytes;
        } else if (name == "Cached") {
            cached = bytes;
        } else if (name == "SwapTotal") {
            swapTotal = bytes;
        } else if (name == "SwapFree") {
            swapFree = bytes;
        }
    }
    MemoryStatus status;
    status.TotalPhys = memTotal;
    // Kernels without MemAvailable get an estimate from free memory, buffers and cache. The limit
    // keeps the available amount from exceeding the total, so the used part cannot become
    // negative.
    status.AvailPhys =
        qMin(memTotal, memAvailable >= 0 ? memAvailable : memFree + buffers + cached);
    status.TotalPageFile = swapTotal;
    status.AvailPageFile = qMin(swapTotal, swapFree);
    return status;
}

// Read with the system calls themselves: the CPU figure is sampled twice a second for as long
// as the program runs, and a file object costs several more calls each time.
QByteArray ProcSystemProbe::ReadSmallFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return QByteArray();
    }
    // Files under /proc report a size of 0, so the buffer has a fixed limit instead of the file's
    // size.
    QByteArray text(kMaxRead, Qt::Uninitialized);
    qsizetype size = 0;
    while (size < kMaxRead) {
        const ssize_t got = ::read(fd, text.data() + size, static_cast<size_t>(kMaxRead - size));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // End of file or an error other than an interruption: whatever has been read so far is
        // returned.
        if (got <= 0) {
            break;
        }
        size += got;
    }
    ::close(fd);
    text.truncate(size);
    return text;
}

QByteArray ProcSystemProbe::ReadStat() {
    return ReadSmallFile(QStringLiteral("/proc/stat"));
}

QByteArray ProcSystemProbe::ReadMeminfo() {
    return ReadSmallFile(QStringLiteral("/proc/meminfo"));
}

qint32 CpuLoadPercent(qint64 deltaIdle, qint64 deltaTime, int processors) {
    // With 150 idle ticks out of 200 on one processor the ratio is 0.75 and the load 25. Without
    // elapsed time the idle difference itself serves as the ratio, which avoids a division by
    // zero.
    double ratio = deltaTime != 0 ? double(deltaIdle) / double(deltaTime) : double(deltaIdle);
    ratio = std::round(ratio * 10000.0) / 10000.0;
    const double load = std::floor(100.0 - ratio * 100.0 / qMax(processors, 1) + 0.5);
    // Limited while still a double, because converting a value outside the integer's range is
    // undefined.
    return qint32(qBound(-2147483648.0, load, 2147483647.0));
}

void CpuUsageProbe::Initialize() {
    // When the first reading fails, last_ keeps its value.
    if (const std::optional<CpuTimes> first = ParseProcStat(source_.ReadStat())) {
        last_ = *first;
    }
}

qint32 CpuUsageProbe::Query() {
    const std::optional<CpuTimes> now = ParseProcStat(source_.ReadStat());
    // A sample whose clock did not move on (or went back) tells nothing: treated as a failed
    // query, and the old reference is kept.
    if (!now || now->Total <= last_.Total || now->Idle < last_.Idle) {
        return -1;
    }
    // The check above rules out a negative difference, so the unsigned subtraction cannot wrap;
    // the limit makes the result fit the signed type.
    const qint64 deltaIdle = qint64(qMin<quint64>(now->Idle - last_.Idle, INT64_MAX));
    const qint64 deltaTime = qint64(qMin<quint64>(now->Total - last_.Total, INT64_MAX));
    last_ = *now;
    // /proc/stat sums all processors into both figures, so the ratio is already per machine.
    return qBound(0, CpuLoadPercent(deltaIdle, deltaTime, 1), 100);
}

double BytesToMegabytes(double bytes) {
    // Rounds to two decimals: 1234567 bytes give 1.18.
    return std::round(bytes / 1024.0 / 1024.0 * 100.0) / 100.0;
}

qint32 MemoryProbe::GetFreeMemoryPercent() const {
    const double total = GetTotalMemoryMB();
    // An unknown total counts as everything free, and the division below never sees a zero.
    if (!(total > 0)) {
        return 100;
    }
    return qint32(std::lround(GetAvailMemoryMB() / total * 100.0));
}

MemoryShares MemorySharesOf(const MemoryStatus& s) {
    auto share = [](double total, double avail) {
        // A machine without swap has a total of 0 and shows a used share of 0.
        return total > 0 ? qBound(0.0, (total - avail) / total, 1.0) : 0.0;
    };
    MemoryShares shares;
    const double totalMB = BytesToMegabytes(s.TotalPhys) + BytesToMegabytes(s.TotalPageFile);
    const double availMB = BytesToMegabytes(s.AvailPhys) + BytesToMegabytes(s.AvailPageFile);
    // Rounded to whole percent, so Used moves in steps of 0.01. With 5000 of 8000 MB of memory and
    // all 2000 MB of swap available, 70 percent is free and Used is 0.3, while PhysUsed is the
    // unrounded 0.375.
    const double freePercent = totalMB > 0 ? std::round(availMB / totalMB * 100.0) : 100.0;
    shares.Used = qBound(0.0, (100.0 - freePercent) / 100.0, 1.0);
    shares.PhysUsed = share(BytesToMegabytes(s.TotalPhys), BytesToMegabytes(s.AvailPhys));
    shares.SwapUsed = share(BytesToMegabytes(s.TotalPageFile), BytesToMegabytes(s.AvailPageFile));
    return shares;
}

void ReleaseFreeHeap() {
#ifdef __GLIBC__
    // Hands unused heap memory back to the system; with another C library the function does
    // nothing.
    malloc_trim(0);
#endif
}

void PrepareForWriting(void* data, size_t size) {
#ifdef MADV_POPULATE_WRITE
    static const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // The start is rounded up and the end down, so only whole pages inside the buffer are touched.
    // With 4096-byte pages, 10000 bytes at address 5000 give the range 8192 to 12288, one page.
    const auto begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<uintptr_t>(data) + size) & ~(page - 1);
    // A buffer that holds no whole page gives an end at or before the start, and the length would
    // wrap to a huge number.
    if (end > begin) {
        // The result is ignored because this only brings page faults forward: where the kernel
        // refuses the request, the pages are still supplied at the first write.
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
    }
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}
