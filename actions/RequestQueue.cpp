/*
 * Runs each request either at once on the caller's thread, when no post function was given, or on
 * one worker thread started by the first request, which takes them in order and posts each answer
 * back through post_. The shared open_ flag, copied into every posted event, lets stop() silence
 * answers already on their way, and failed hears of any exception from a request or an answer.
 */
#include "RequestQueue.h"

#include <cstdio>
#include <exception>
#include <string>
#include <utility>

namespace qm {

RequestQueue::RequestQueue(PostToWindow post) : post_(std::move(post))
{
    failed = [](const std::string& reason) {
        std::fprintf(stderr, "quillmere: a player or session request failed: %s\n", reason.c_str());
    };
    // The thread starts with the first request: most runs never send one.
}

RequestQueue::~RequestQueue() { stop(); }

void RequestQueue::stop()
{
    *open_ = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        // Requests not yet begun are dropped here, so join waits for the one under way at most.
        waiting_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

void RequestQueue::answer(Answer a)
{
    if (!*open_ || !a)
        return;
    try {
        a();
    } catch (const std::exception& e) {
        if (failed)
            failed(e.what());
    }
}

void RequestQueue::run(Request request)
{
    if (!*open_)
        return;
    if (!post_) {
        Answer a;
        try {
            a = request();
        } catch (const std::exception& e) {
            if (failed)
                failed(e.what());
            return;
        }
        answer(std::move(a));
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        waiting_.push_back(std::move(request));
    }
    wake_.notify_one();
    // Only the first request starts the thread; later ones just wake it.
    if (!worker_.joinable())
        worker_ = std::thread([this] { work(); });
}

void RequestQueue::work()
{
    for (;;) {
        Request request;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            if (stopping_)
                return;
            request = std::move(waiting_.front());
            waiting_.pop_front();
        }
        // Each answer, or the error that took its place, is posted in the
        // order of the requests.
        Answer a;
        try {
            a = request();
        } catch (const std::exception& e) {
            // An error becomes an answer of its own, so it reaches the window's thread in the
            // request's place in the order.
            a = [this, reason = std::string(e.what())] {
                if (failed)
                    failed(reason);
            };
        }
        // The event holds its own copy of open_, which outlives the queue, so an event arriving
        // after stop() or destruction sees false and never touches this.
        post_([this, open = open_, a = std::move(a)]() mutable {
            if (*open)
                answer(std::move(a));
        });
    }
}

} // namespace qm
