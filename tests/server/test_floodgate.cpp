// The flood rule on a given clock: P passes, N drops with the notice, D drops silently,
// C cuts the sender off.
#include "floodgate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

char letter(FloodGate::Verdict verdict) {
    switch (verdict) {
        case FloodGate::Verdict::Pass: return 'P';
        case FloodGate::Verdict::DropWithNotice: return 'N';
        case FloodGate::Verdict::Drop: return 'D';
        case FloodGate::Verdict::CutOff: return 'C';
    }
    return '?';
}

TEST(ServerFloodGate, VerdictsOverOneSecondWindows) {
    const struct {
        const char* name;
        int rate;
        std::vector<qint64> times;  // ms of each line
        std::string expected;
    } cases[] = {
        {"within the rate", 3, {0, 10, 20}, "PPP"},
        {"one notice a window", 3, {0, 0, 0, 0, 0, 999}, "PPPNDD"},
        {"a new window counts afresh", 3, {0, 0, 0, 0, 1000, 1000, 1000, 1000}, "PPPNPPPN"},
        // The window starts with its first line, not on a fixed second.
        {"windows are not sliding", 2, {0, 600, 1000, 1100, 1200}, "PPPPN"},
        {"twenty times the rate cuts off", 1, std::vector<qint64>(21, 5),
         "PN" + std::string(18, 'D') + "C"},
    };
    for (const auto& c : cases) {
        FloodGate gate(c.rate);
        std::string verdicts;
        for (const qint64 t : c.times) {
            verdicts += letter(gate.admit(t));
        }
        EXPECT_EQ(verdicts, c.expected) << c.name;
    }
}

}  // namespace
