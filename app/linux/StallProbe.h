#pragma once
// A measure of how long the window's thread was kept from its event loop, for
// bench/gui/stall.sh. With QM_STALL_PROBE set in the environment a 10 ms
// timer ticks on the window's thread; every gap between two ticks of 30 ms or
// more is written to stderr as
//     quillmere: stall <gap ms> ms until <unix time in ms>
// and the longest gap of the whole run as "quillmere: longest stall <ms> ms"
// when the program ends. Without the variable nothing is made.
#include <memory>

class QTimer;

namespace qm {

class StallProbe {
public:
    StallProbe();
    ~StallProbe();
    StallProbe(const StallProbe&) = delete;
    StallProbe& operator=(const StallProbe&) = delete;

private:
    void tick();

    std::unique_ptr<QTimer> timer_;
    long long last_ = 0;    // ms on the monotonic clock of the last tick
    long long longest_ = 0; // ms
};

} // namespace qm
