#include "StallProbe.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

namespace qm {

namespace {

// Ticks every 10 ms, so a gap is the stall plus at most one interval.
constexpr int kIntervalMs = 10;
// Gaps below this are the timer's own jitter on a loaded machine; they are
// counted in the longest, not written one by one.
constexpr long long kReportedGapMs = 30;

long long monotonicMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return clock.elapsed();
}

} // namespace

StallProbe::StallProbe()
{
    if (qEnvironmentVariableIsEmpty("QM_STALL_PROBE"))
        return;
    timer_ = std::make_unique<QTimer>();
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(kIntervalMs);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { tick(); });
    last_ = monotonicMs();
    timer_->start();
}

StallProbe::~StallProbe()
{
    if (!timer_)
        return;
    std::fprintf(stderr, "quillmere: longest stall %lld ms\n", longest_);
    std::fflush(stderr);
}

void StallProbe::tick()
{
    const long long now = monotonicMs();
    const long long gap = now - last_;
    last_ = now;
    if (gap > longest_)
        longest_ = gap;
    if (gap >= kReportedGapMs) {
        std::fprintf(stderr, "quillmere: stall %lld ms until %lld\n", gap, QDateTime::currentMSecsSinceEpoch());
        std::fflush(stderr);
    }
}

} // namespace qm
