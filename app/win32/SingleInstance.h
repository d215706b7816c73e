#pragma once
// One program per store folder. The store folder's own lock (StoreOwner)
// decides which start runs; a later start finds the first one's main window,
// asks it to come forward, and ends. Where no lock file can be made in the
// store folder, a named mutex named after the folder decides instead.
#include "StoreLock.h"
#include "Win32Handles.h"
#include "WindowSet.h"

#include <windows.h>

#include <memory>
#include <string>

namespace qm {

class SingleInstance {
public:
    explicit SingleInstance(const std::string& storeDirectory);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True for the store's one program.
    bool first() const { return first_; }

    // From a later start: waits for the first one's main window (it may still
    // be starting), lets it take the foreground and asks it to come forward.
    // False when no such window answers in time.
    bool bringFirstForward();

    // The fallback mutex's name, from the store folder's path.
    static std::string MutexName(const std::string& storeDirectory);

private:
    std::unique_ptr<StoreOwner> owner_;
    OwnedHandle mutex_;
    bool first_ = true;
};

// The message a later start sends to the main window.
UINT BringForwardMessage();

// On the first program's main window: shows it, restored and in the
// foreground, when msg is the request. True when it was.
bool HandleBringForward(WindowSet& set, UINT msg, LRESULT& result);

} // namespace qm
