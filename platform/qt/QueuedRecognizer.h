#pragma once
// Puts an engine's events on the UI thread. The engine decodes on a thread
// of its own; each event it raises is queued on the UI thread's event loop
// and delivered from there:
// - only while it belongs to the period of listening it was raised in: one
//   raised before a Deactivate, a load or an Activate is dropped, as is one
//   that arrives while not listening (where a reload runs);
// - in the order raised, one handler call per event. A handler that opens a
//   box runs the event loop, and an event that arrives meanwhile is
//   delivered inside that loop: a command said while a box waits for its OK
//   ("hide yourself") runs then, not once the box is answered;
// - with a handler's failure reported under the handler's name, never
//   thrown into the event loop.
#include "Recognizer.h"

#include <atomic>
#include <functional>
#include <string>

class QObject;

namespace qm {

class QueuedRecognizer : public Recognizer {
public:
    // Made on the UI thread; takes over the engine's events.
    explicit QueuedRecognizer(Recognizer& engine);
    ~QueuedRecognizer() override;
    QueuedRecognizer(const QueuedRecognizer&) = delete;
    QueuedRecognizer& operator=(const QueuedRecognizer&) = delete;

    // Each operation starts a new period of listening: events raised before
    // it are dropped when they arrive, as are events that arrive while the
    // recognizer is not listening (between a deactivate or a load and the
    // next activate, which is where a reload runs).
    void Deactivate() override;
    void GrammarFromFile(const std::string& path) override;
    void Activate() override;

    // Called when a handler fails with nothing to catch it, with the
    // handler's name ("DirectSR1_PhraseFinish") and the reason; by default
    // it says so on stderr. Later events are delivered either way.
    std::function<void(const std::string& handler, const std::string& reason)> failed;

private:
    // HANDLER names the event's handler when it fails.
    void post(const char* handler, std::function<void()> deliver);

    Recognizer& engine_;
    QObject* context_;
    std::atomic<unsigned> period_{0};
    bool listening_ = false; // UI thread only
};

} // namespace qm
