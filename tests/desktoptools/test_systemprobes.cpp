/*
 * Checks the system probes against fixed text, from parsing up to the figures derived from it.
 * Table tests feed raw stat and meminfo text to the two parsers, with old, cut, garbled and binary
 * input among the rows. The CPU and memory probes then run on a scripted source, where the order
 * of the queued samples decides what each query measures. Rounding, the live system and the write
 * preparation of a memory block are covered at the end.
 */
#include "platform/systemprobes.h"

#include <QList>

#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Text fed straight to the probes.
class TextProbe : public ISystemProbe {
public:
    // Each call uses up one queued sample, and an exhausted queue reads as empty text. A test
    // therefore has to queue its samples in the order in which Initialize and the Query calls will
    // take them.
    QByteArray ReadStat() override { return stats.isEmpty() ? QByteArray() : stats.takeFirst(); }
    // Unlike the stat samples this text is not used up, so one test can ask for many figures in a
    // row.
    QByteArray ReadMeminfo() override { return meminfo; }

    QList<QByteArray> stats;
    QByteArray meminfo;
};

// Busy goes into the first field and idle into the fourth, with zeros elsewhere, so the total is
// simply busy + idle. The cpu0 and intr lines after it must not leak into the sum.
QByteArray StatLine(quint64 busy, quint64 idle) {
    return "cpu  " + QByteArray::number(busy) + " 0 0 " + QByteArray::number(idle) +
           " 0 0 0 0 0 0\ncpu0 1 2 3 4\nintr 5\n";
}

// For rows with valid set to false, idle and total are placeholders that the test does not
// compare.
struct StatCase {
    const char* name;
    QByteArray text;
    bool valid;
    quint64 idle;
    quint64 total;
};

// Case names in test listings rather than bytes.
void PrintTo(const StatCase& c, std::ostream* os) {
    *os << c.name;
}

class ProcStatTable : public ::testing::TestWithParam<StatCase> {};

TEST_P(ProcStatTable, ParsesTheAggregateLine) {
    const StatCase& c = GetParam();
    const std::optional<CpuTimes> times = ParseProcStat(c.text);
    // Has to be an ASSERT: going on after a mismatch could dereference an empty optional below.
    ASSERT_EQ(times.has_value(), c.valid);
    if (c.valid) {
        EXPECT_EQ(times->Idle, c.idle);
        EXPECT_EQ(times->Total, c.total);
    }
}

// Idle includes iowait, and the guest fields stay out of the total: "Modern" gives 400 + 5 = 405
// idle and 10 + 20 + 30 + 400 + 5 + 6 + 7 + 8 = 486 in all. In "Overflowing" the first number
// still fits 64 bits, but the sum does not. The binary rows pass an explicit length because their
// leading zero byte would otherwise end the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProcStatTable,
    ::testing::Values(
        // user nice system idle iowait irq softirq steal guest guest_nice
        StatCase{"Modern", "cpu  10 20 30 400 5 6 7 8 100 100\ncpu0 1 1 1 1\n", true, 405, 486},
        StatCase{"OldKernelFourFields", "cpu 1 2 3 4\n", true, 4, 10},
        StatCase{"NotFirstLine", "intr 1\ncpu 1 1 1 1 1\n", true, 2, 5},
        StatCase{"Empty", "", false, 0, 0},
        StatCase{"OnlyPerCpuLines", "cpu0 1 2 3 4\ncpu1 1 2 3 4\n", false, 0, 0},
        StatCase{"CutInTheLine", "cpu  10 20 3", false, 0, 0},
        StatCase{"Garbage", "cpu  ten 20 30 40\n", false, 0, 0},
        StatCase{"NegativeCount", "cpu  -1 2 3 4\n", false, 0, 0},
        StatCase{"Overflowing", "cpu  18446744073709551615 1 1 1\n", false, 0, 0},
        // Split literal: a hex escape would swallow the "c" of "cpu".
        StatCase{"BinaryNoise",
                 QByteArray("\0\xff\x01"
                            "cpu\0",
                            7),
                 false, 0, 0},
        StatCase{"TokenInBinaryNoise", QByteArray("\0\xff\x01\ncpu \x01\x02\x03\x04\n", 13), false,
                 0, 0}),
    [](const auto& row) { return std::string(row.param.name); });

struct MeminfoCase {
    const char* name;
    QByteArray text;
    // In kB as in the text; the parser's result is in bytes, hence the factor 1024 in the test.
    double totalPhysKb, availPhysKb, totalSwapKb, availSwapKb;
};

// Case names in test listings rather than bytes.
void PrintTo(const MeminfoCase& c, std::ostream* os) {
    *os << c.name;
}

class MeminfoTable : public ::testing::TestWithParam<MeminfoCase> {};

TEST_P(MeminfoTable, ReadsTheFourFigures) {
    const MeminfoCase& c = GetParam();
    const MemoryStatus s = ParseProcMeminfo(c.text);
    EXPECT_DOUBLE_EQ(s.TotalPhys, c.totalPhysKb * 1024);
    EXPECT_DOUBLE_EQ(s.AvailPhys, c.availPhysKb * 1024);
    EXPECT_DOUBLE_EQ(s.TotalPageFile, c.totalSwapKb * 1024);
    EXPECT_DOUBLE_EQ(s.AvailPageFile, c.availSwapKb * 1024);
}

// Without MemAvailable the available memory is free + buffers + cached, here 100 + 20 + 30 = 150.
// A figure that is missing, negative, not a number or not in kB reads as 0, and an available
// amount is capped at its total.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeminfoTable,
    ::testing::Values(
        MeminfoCase{"Modern",
                    "MemTotal:       2048000 kB\nMemFree:  100 kB\nMemAvailable:   1024000 kB\n"
                    "Buffers: 5 kB\nSwapTotal: 4096 kB\nSwapFree: 1024 kB\n",
                    2048000, 1024000, 4096, 1024},
        MeminfoCase{"OldKernelWithoutAvailable",
                    "MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 20 kB\nCached: 30 kB\n", 1000,
                    150, 0, 0},
        MeminfoCase{"NoSwap", "MemTotal: 1000 kB\nMemAvailable: 500 kB\nSwapTotal: 0 kB\n", 1000,
                    500, 0, 0},
        MeminfoCase{"Empty", "", 0, 0, 0, 0},
        MeminfoCase{"CutMidLine", "MemTotal: 1000 kB\nMemAvail", 1000, 0, 0, 0},
        MeminfoCase{"GarbageValues", "MemTotal: lots kB\nMemAvailable: -5 kB\nSwapTotal: 9 MB\n", 0,
                    0, 0, 0},
        MeminfoCase{"AvailableAboveTotalIsCut",
                    "MemTotal: 100 kB\nMemAvailable: 900 kB\nSwapTotal: 10 kB\nSwapFree: 50 kB\n",
                    100, 100, 10, 10}),
    [](const auto& row) { return std::string(row.param.name); });

// The idle time is summed over all processors, so it is set against time × processors: 500 of 2 ×
// 1000 is a quarter idle, which makes a load of 75.
TEST(CpuLoadPercent, BusyShareRoundedFromIdleAndTime) {
    struct {
        qint64 idle, time;
        int processors;
        qint32 load;
    } cases[] = {
        {1000, 1000, 1, 0},    // idle all the time
        {0, 1000, 1, 100},     // never idle
        {500, 1000, 2, 75},    // two processors, one half idle
        {333, 1000, 1, 67},    // 66.7 rounds up
        {3335, 10000, 1, 67},  // ratio kept to four decimals: 0.3335 → 66.65 → 67
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CpuLoadPercent(c.idle, c.time, c.processors), c.load)
            << c.idle << "/" << c.time << " on " << c.processors;
    }
}

TEST(CpuUsageProbe, LoadBetweenTwoSamples) {
    TextProbe text;
    // Initialize takes the first sample. The last result also shows that a good query moves the
    // reference on: measured from the first sample it would be 75 busy of 200 ticks, not 0.
    text.stats = {StatLine(100, 100), StatLine(175, 125), StatLine(175, 225)};
    CpuUsageProbe probe(text);
    probe.Initialize();
    EXPECT_EQ(probe.Query(), 75);  // 75 busy of 100 ticks
    EXPECT_EQ(probe.Query(), 0);   // only idle since
}

TEST(CpuUsageProbe, UnusableSamplesReadAsFailureAndKeepTheReference) {
    TextProbe text;
    text.stats = {StatLine(100, 100), "garbage", StatLine(100, 100), StatLine(50, 50),
                  StatLine(150, 150)};
    CpuUsageProbe probe(text);
    probe.Initialize();
    EXPECT_EQ(probe.Query(), -1);  // unreadable
    EXPECT_EQ(probe.Query(), -1);  // the clock did not move on
    EXPECT_EQ(probe.Query(), -1);  // counters went back
    EXPECT_EQ(probe.Query(), 50);  // against the first sample still
}

TEST(CpuUsageProbe, WithoutAFirstSampleMeasuresSinceBoot) {
    TextProbe text;
    // The empty first sample leaves the reference at zero, so the query sees the whole counters:
    // 30 busy of 100 ticks.
    text.stats = {"", StatLine(30, 70)};
    CpuUsageProbe probe(text);
    probe.Initialize();
    EXPECT_EQ(probe.Query(), 30);
}

TEST(MemoryProbe, FiguresInMegabytes) {
    TextProbe text;
    text.meminfo =
        "MemTotal: 2097152 kB\nMemAvailable: 524288 kB\n"
        "SwapTotal: 1048576 kB\nSwapFree: 1048576 kB\n";
    MemoryProbe memory(text);
    EXPECT_DOUBLE_EQ(memory.GetTotalPhysMB(), 2048);
    EXPECT_DOUBLE_EQ(memory.GetAvailPhysMB(), 512);
    EXPECT_DOUBLE_EQ(memory.GetTotalPageFileMB(), 1024);
    EXPECT_DOUBLE_EQ(memory.GetAvailPageFileMB(), 1024);
    // Physical memory and swap together: 2048 + 1024 in total, 512 + 1024 available.
    EXPECT_DOUBLE_EQ(memory.GetTotalMemoryMB(), 3072);
    EXPECT_DOUBLE_EQ(memory.GetAvailMemoryMB(), 1536);
    EXPECT_EQ(memory.GetFreeMemoryPercent(), 50);

    // Shares are the used part from 0 to 1, not the free one: physical memory has 512 of 2048
    // left, so 0.75 is used.
    const MemoryShares shares = MemorySharesOf(memory.Read());
    EXPECT_DOUBLE_EQ(shares.Used, 0.5);
    EXPECT_DOUBLE_EQ(shares.PhysUsed, 0.75);
    EXPECT_DOUBLE_EQ(shares.SwapUsed, 0);
}

// With every total at 0 a plain division would be 0 / 0. Free memory then counts as 100 percent,
// which agrees with used shares of 0.
TEST(MemoryProbe, NothingKnownGivesEmptyGaugesNotNaN) {
    TextProbe text;
    text.meminfo = "no such figures\n";
    MemoryProbe memory(text);
    EXPECT_EQ(memory.GetFreeMemoryPercent(), 100);
    const MemoryShares shares = MemorySharesOf(memory.Read());
    EXPECT_EQ(shares.Used, 0);
    EXPECT_EQ(shares.PhysUsed, 0);
    EXPECT_EQ(shares.SwapUsed, 0);
}

TEST(BytesToMegabytes, RoundsToTwoDecimals) {
    EXPECT_DOUBLE_EQ(BytesToMegabytes(1048576), 1.0);
    EXPECT_DOUBLE_EQ(BytesToMegabytes(1048576 * 1.234567), 1.23);
    // Slightly above the half, since 2.005 has no exact binary form and could round either way.
    EXPECT_DOUBLE_EQ(BytesToMegabytes(1048576 * 2.005001), 2.01);
    EXPECT_DOUBLE_EQ(BytesToMegabytes(0), 0);
}

// Needs a host with a real /proc. The figures differ from run to run, so only their being readable
// and above zero is checked.
TEST(ProcSystemProbe, ReadsTheRunningSystem) {
    ProcSystemProbe proc;
    EXPECT_TRUE(ParseProcStat(proc.ReadStat()).has_value());
    EXPECT_GT(ParseProcMeminfo(proc.ReadMeminfo()).TotalPhys, 0);
}

// Whatever the block's alignment and size, its bytes stay as they were, fresh or written.
TEST(PrepareForWriting, LeavesEveryByteAsItWas) {
    // Large enough for the furthest range below: offset 65536 plus size 65541 ends at 131077,
    // within 196731 bytes.
    std::vector<char> block(3 * 65536 + 123);
    for (size_t i = 0; i < block.size(); ++i) {
        // The step of 7 runs through all 256 byte values before repeating, so a cleared stretch
        // would show up in the comparison.
        block[i] = static_cast<char>(i * 7);
    }
    const std::vector<char> before = block;
    // Offsets 1 and 4095 give odd start addresses next to the even ones, and size 0 must be
    // accepted as well.
    for (const size_t offset : {size_t(0), size_t(1), size_t(4095), size_t(65536)}) {
        for (const size_t size : {size_t(0), size_t(1), size_t(4096), size_t(65536 + 5)}) {
            PrepareForWriting(block.data() + offset, size);
        }
    }
    EXPECT_EQ(block, before);
    // make_unique zeroes the array, so as many zeros as there are bytes means that none has
    // changed.
    auto fresh = std::make_unique<char[]>(1 << 20);
    PrepareForWriting(fresh.get(), 1 << 20);
    EXPECT_EQ(std::count(fresh.get(), fresh.get() + (1 << 20), 0), 1 << 20);
}

}  // namespace
