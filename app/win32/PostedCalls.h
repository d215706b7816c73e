#pragma once
// Calls run later on the thread that made this, through its message loop:
// the post hook of the live engine on Windows. A message-only window of that
// thread takes each call as a posted message and runs it.
#include <windows.h>

#include <functional>

namespace qm {

class PostedCalls {
public:
    // On the thread the calls are to run on, which runs a message loop.
    PostedCalls();
    // Calls not yet run are dropped.
    ~PostedCalls();
    PostedCalls(const PostedCalls&) = delete;
    PostedCalls& operator=(const PostedCalls&) = delete;

    // From any thread, while this lives. A call that cannot be posted (the
    // thread's queue is full) is dropped.
    void post(std::function<void()> call) const;

private:
    HWND window_ = nullptr;
};

} // namespace qm
