#pragma once
// The window's thread in tests: the test's own thread, which runs what other
// threads post to it only when the test says so. Waits only guard a broken
// build against hanging; no test measures time.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace qm::test {

class FakeWindowThread {
public:
    void post(std::function<void()> call)
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            posted_.push_back(std::move(call));
        }
        arrived_.notify_all();
    }

    // A post hook for code that takes one.
    std::function<void(std::function<void()>)> poster()
    {
        return [this](std::function<void()> call) { post(std::move(call)); };
    }

    // Runs the next posted call once one comes; false when none came in time.
    bool runNext(std::chrono::seconds guard = std::chrono::seconds(30))
    {
        std::function<void()> call;
        {
            std::unique_lock<std::mutex> lock(m_);
            if (!arrived_.wait_for(lock, guard, [this] { return !posted_.empty(); }))
                return false;
            call = std::move(posted_.front());
            posted_.pop_front();
        }
        call();
        return true;
    }

    // Runs the posted calls, all that have come at each turn, until done()
    // holds; false after a minute without.
    bool pumpUntil(const std::function<bool()>& done)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!done()) {
            std::deque<std::function<void()>> batch;
            {
                std::unique_lock<std::mutex> lock(m_);
                if (!arrived_.wait_until(lock, giveUp, [this] { return !posted_.empty(); }))
                    return false;
                batch.swap(posted_);
            }
            for (auto& call : batch)
                call();
        }
        return true;
    }

private:
    std::mutex m_;
    std::condition_variable arrived_;
    std::deque<std::function<void()>> posted_;
};

} // namespace qm::test
