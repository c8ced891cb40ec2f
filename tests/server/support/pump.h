#pragma once

#include <functional>

// Runs the event loop (the server under test lives on this thread) until `done` holds or the
// time is up. Returns whether `done` became true.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs);
// Runs the event loop for a fixed short time, for checks that something does NOT happen.
void pumpFor(int ms);

// Generous bounds: a loaded two-core machine running tests in parallel must still pass.
inline constexpr int kWaitMs = 10000;
