#pragma once
// The recognizer on live audio, the same on both desktops. The capture's
// thread only queues what it records; a thread of the engine's own decodes
// it, so a long decision never holds up the window; what the decoder
// decides, and what befalls the microphone, reaches the window's thread
// through the desktop's post hook, and is told to the user there, once.
//
//   capture thread --audio, lost, found--> queue --> decoding thread
//   decoding thread --events, failures--> post hook --> window's thread
//
// The operations (Deactivate, GrammarFromFile, Activate) run on the window's
// thread, and its events are raised there, in order, never during them; an
// event raised before the last operation is dropped.
#include "AudioCapture.h"
#include "Recognizer.h"
#include "StreamRecognizer.h"
#include "UnheardPhrases.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qm {

class LiveEngine : public Recognizer {
public:
    // Runs a call on the window's thread, later, from any thread: Qt queues
    // it on the event loop, Win32 posts it to a window of that thread. A call
    // that never arrives is carried by the next one.
    using Post = std::function<void(std::function<void()>)>;
    // Tells the user something, in a message box: on the window's thread.
    using Tell = std::function<void(const std::string& text)>;

    static constexpr std::size_t kSamplesPerSecond = 16000;
    // How far decoding may fall behind the microphone before the speech in
    // between is dropped. A decision costs about 0.2 s of CPU in the debug
    // build on a busy 2-core machine and a close call decodes up to 8 times:
    // 1.6 s; a grammar reload holds the decoder meanwhile. 5 s rides out
    // three such calls and costs 160 kB. Past it, the open stretch is
    // abandoned, never spliced onto audio recorded seconds later.
    static constexpr std::size_t kMaxQueuedSamples = 5 * kSamplesPerSecond;

    // maxWords: the longest phrase the decoder hears, for the message
    // about phrases left out of a grammar.
    LiveEngine(std::unique_ptr<StreamRecognizer> decoder, std::unique_ptr<AudioCapture> capture, Post post, Tell tell,
               int maxWords);
    ~LiveEngine() override;
    LiveEngine(const LiveEngine&) = delete;
    LiveEngine& operator=(const LiveEngine&) = delete;

    // Not listening lets the microphone go, so that the desktop's recording
    // indicator goes off while the program is disabled; once the running
    // work is done, as a reload activates again at once.
    void Deactivate() override;
    void GrammarFromFile(const std::string& path) override;
    // Opens the microphone. With none there, the capture seeks it every
    // second and listening starts as soon as one is connected.
    void Activate() override;

private:
    // What the capture handed over, in its order.
    struct Queued {
        enum class Kind { Audio, Overran, Lost, Found } kind;
        std::vector<std::int16_t> pcm;
        std::string reason;
    };
    struct Inbox;

    // Capture thread.
    void queueAudio(std::vector<std::int16_t> pcm);
    void queueNotice(Queued notice);
    // Decoding thread.
    void decodeLoop();
    void decode(const Queued& item);
    // Any thread: runs call on the window's thread, in order.
    void toWindow(std::function<void()> call);
    void wakeWindow();
    static void runInbox(const std::weak_ptr<Inbox>& inbox);
    // With queueLock_ held, on any thread.
    void dropQueuedAudio();
    // Window's thread.
    void tellFailure(const std::string& why);
    void microphoneLost(const std::string& reason);
    void microphoneFound();
    void microphone(bool present, const std::string& reason);
    void raise(const char* handler, const std::function<void()>& event);

    std::unique_ptr<StreamRecognizer> decoder_;
    std::unique_ptr<AudioCapture> capture_;
    Post post_;
    Tell tell_;

    std::mutex decoderLock_; // the decoder is used by one thread at a time

    std::mutex queueLock_; // guards the three below
    std::condition_variable queued_;
    std::deque<Queued> queue_;
    std::size_t queuedSamples_ = 0;
    bool quit_ = false;

    std::shared_ptr<Inbox> inbox_;
    // Raised when the operation that begins a new period of listening holds
    // the decoder: an event the decoder raised before it arrives stale.
    std::atomic<unsigned> period_{0};

    // Window's thread only.
    bool listening_ = false;
    bool active_ = false;
    bool toldFailure_ = false; // since the last activation
    bool tellingOfLoss_ = false;
    bool toldMissing_ = false; // until a microphone is found
    bool tellingUnheard_ = false;
    bool microphonePresent_ = true;
    UnheardPhrasesNotice unheard_;

    std::thread decoding_; // last: starts once the rest is made
};

} // namespace qm
