#pragma once
// Where the desktop's slow requests run: a player command, a session end.
// Their peers (a media player, the session manager, logind) may take up to a
// second to answer, or never answer; the window's thread must not wait for
// them, or every window freezes meanwhile. So each request runs on a thread
// of the queue's own, after every request handed in before it (a command said
// twice reaches the player twice, in order), and what it answered is handed
// back to the window's thread as an event of its own, in the same order.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace qm {

// Hands a function to the window's thread, to run there from its event loop
// after the events already waiting: the desktop's own way of posting (a
// queued call, a posted message). Called from the queue's thread; it must
// stay callable until the queue is destroyed.
using PostToWindow = std::function<void(std::function<void()> event)>;

class RequestQueue {
public:
    // What the window's thread does with a request's answer.
    using Answer = std::function<void()>;
    // Runs on the queue's thread, talks to the peer, returns the answer.
    using Request = std::function<Answer()>;

    // With no way to post, each request and then its answer run at once on
    // the caller's thread, before run() returns: for a desktop whose calls
    // cannot block for long, and for tests that drive the program step by step.
    explicit RequestQueue(PostToWindow post = {});
    // Waits for the request under way; those not yet begun are dropped, and
    // no answer is delivered after this.
    ~RequestQueue();
    RequestQueue(const RequestQueue&) = delete;
    RequestQueue& operator=(const RequestQueue&) = delete;

    // Called on the window's thread.
    void run(Request request);
    // As the destructor, for an owner that must stop answers before it tears
    // down what they use. Later requests are dropped.
    void stop();

    // Called on the window's thread, with the reason, when a request or its
    // answer failed with an error: the request is lost, the queue goes on.
    // By default it says so on stderr.
    std::function<void(const std::string& reason)> failed;

private:
    void work();
    void answer(Answer a);

    PostToWindow post_;
    // Read and written on the window's thread only: answers posted before
    // stop() check it when they arrive.
    std::shared_ptr<bool> open_ = std::make_shared<bool>(true);
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Request> waiting_; // guarded by mutex_
    bool stopping_ = false;       // guarded by mutex_
    std::thread worker_;
};

} // namespace qm
