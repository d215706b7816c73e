#include "LiveEngine.h"

#include "DesktopServices.h"
#include "EventLog.h"
#include "HandlerFailure.h"
#include "LostMicrophone.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace qm {

// Calls waiting for the window's thread. Shared with the posted calls so that
// one arriving after the engine is gone finds nothing to run.
struct LiveEngine::Inbox {
    std::mutex lock;
    std::deque<std::function<void()>> calls;
};

LiveEngine::LiveEngine(std::unique_ptr<StreamRecognizer> decoder, std::unique_ptr<AudioCapture> capture, Post post,
                       Tell tell, int maxWords)
    : decoder_(std::move(decoder)),
      capture_(std::move(capture)),
      post_(std::move(post)),
      tell_(std::move(tell)),
      inbox_(std::make_shared<Inbox>()),
      unheard_(maxWords)
{
    // Raised on the decoding thread, inside feed() and abandon(), which hold
    // the decoder: the period read there is the one the audio belongs to.
    decoder_->setEvents({
        [this](int32_t a, int32_t b) {
            const unsigned period = period_.load();
            toWindow([this, period, a, b] {
                if (period == period_.load() && listening_ && events_.PhraseStart)
                    raise("DirectSR1_PhraseStart", [&] { events_.PhraseStart(a, b); });
            });
        },
        [this](int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, const std::string& phrase,
               const std::string& a7, int32_t a8) {
            const unsigned period = period_.load();
            toWindow([this, period, a1, a2, a3, a4, a5, phrase, a7, a8] {
                if (period == period_.load() && listening_ && events_.PhraseFinish)
                    raise("DirectSR1_PhraseFinish", [&] { events_.PhraseFinish(a1, a2, a3, a4, a5, phrase, a7, a8); });
            });
        },
    });
    decoding_ = std::thread([this] { decodeLoop(); });
}

LiveEngine::~LiveEngine()
{
    capture_->stop();
    {
        std::lock_guard<std::mutex> lock(queueLock_);
        quit_ = true;
    }
    queued_.notify_one();
    decoding_.join();
    // Calls still on their way to the window's thread find the inbox gone.
    std::lock_guard<std::mutex> lock(inbox_->lock);
    inbox_->calls.clear();
}

void LiveEngine::Deactivate()
{
    {
        std::lock_guard<std::mutex> lock(decoderLock_);
        ++period_;
        decoder_->Deactivate();
    }
    listening_ = false;
    active_ = false;
    {
        std::lock_guard<std::mutex> lock(queueLock_);
        dropQueuedAudio();
    }
    toWindow([this] {
        if (!active_)
            capture_->stop();
    });
}

void LiveEngine::GrammarFromFile(const std::string& path)
{
    std::string text;
    {
        std::lock_guard<std::mutex> lock(decoderLock_);
        ++period_;
        listening_ = false;
        decoder_->GrammarFromFile(path);
        text = unheard_.afterLoad(decoder_->unheardPhrases(), decoder_->unknownWords(), decoder_->longPhrases());
    }
    // The reload's retry may load twice; the user is told once, after the
    // reload: a box opened now would run the event loop mid-reload.
    if (text.empty() || tellingUnheard_)
        return;
    tellingUnheard_ = true;
    toWindow([this, text] {
        tellingUnheard_ = false;
        tell_(text);
    });
}

void LiveEngine::Activate()
{
    {
        std::lock_guard<std::mutex> lock(decoderLock_);
        ++period_;
        decoder_->Activate();
    }
    {
        // Recorded before listening, for another grammar.
        std::lock_guard<std::mutex> lock(queueLock_);
        dropQueuedAudio();
    }
    listening_ = true;
    active_ = true;
    toldFailure_ = false;
    if (capture_->running())
        return;
    const std::string missing = capture_->start([this](std::vector<std::int16_t> pcm) { queueAudio(std::move(pcm)); },
                                                [this](const std::string& reason) {
                                                    queueNotice({Queued::Kind::Lost, {}, reason});
                                                },
                                                [this] {
                                                    queueNotice({Queued::Kind::Found, {}, {}});
                                                });
    if (missing.empty()) {
        microphoneFound();
        return;
    }
    logEvent("not listening: " + missing + "; listening starts when a microphone is connected");
    microphone(false, "no microphone");
    // Said once until a microphone is found: every reload activates again.
    // The box waits for the reload to end, which is running now.
    if (toldMissing_)
        return;
    toldMissing_ = true;
    toWindow([this, missing] { tell_(MissingMicrophoneMessage(missing)); });
}

void LiveEngine::queueAudio(std::vector<std::int16_t> pcm)
{
    {
        std::lock_guard<std::mutex> lock(queueLock_);
        if (queuedSamples_ + pcm.size() > kMaxQueuedSamples) {
            dropQueuedAudio();
            queue_.push_back({Queued::Kind::Overran, {}, {}});
        }
        queuedSamples_ += pcm.size();
        queue_.push_back({Queued::Kind::Audio, std::move(pcm), {}});
    }
    queued_.notify_one();
}

void LiveEngine::queueNotice(Queued notice)
{
    {
        std::lock_guard<std::mutex> lock(queueLock_);
        queue_.push_back(std::move(notice));
    }
    queued_.notify_one();
}

// The notices stay: whether there is a microphone holds whatever was heard.
void LiveEngine::dropQueuedAudio()
{
    queue_.erase(
        std::remove_if(queue_.begin(), queue_.end(), [](const Queued& q) { return q.kind == Queued::Kind::Audio; }),
        queue_.end());
    queuedSamples_ = 0;
}

void LiveEngine::decodeLoop()
{
    for (;;) {
        Queued item;
        {
            std::unique_lock<std::mutex> lock(queueLock_);
            queued_.wait(lock, [this] { return quit_ || !queue_.empty(); });
            if (quit_)
                return;
            item = std::move(queue_.front());
            queue_.pop_front();
            if (item.kind == Queued::Kind::Audio)
                queuedSamples_ -= item.pcm.size();
        }
        decode(item);
        wakeWindow();
    }
}

void LiveEngine::decode(const Queued& item)
{
    switch (item.kind) {
    case Queued::Kind::Audio:
        try {
            std::lock_guard<std::mutex> lock(decoderLock_);
            decoder_->feed(item.pcm.data(), item.pcm.size());
        } catch (const std::exception& e) {
            // The engine goes on with the next audio: the cause may pass.
            const std::string why = e.what();
            logEvent("cannot hear commands: " + why);
            toWindow([this, why] { tellFailure(why); });
        }
        return;
    case Queued::Kind::Overran: {
        logEvent("decoding fell behind the microphone by more than " +
                 std::to_string(kMaxQueuedSamples / kSamplesPerSecond) + " s: the speech meanwhile is dropped");
        std::lock_guard<std::mutex> lock(decoderLock_);
        decoder_->abandon();
        return;
    }
    case Queued::Kind::Lost: {
        // Part of a phrase heard before the loss runs nothing.
        {
            std::lock_guard<std::mutex> lock(decoderLock_);
            decoder_->abandon();
        }
        const std::string reason = item.reason;
        toWindow([this, reason] { microphoneLost(reason); });
        return;
    }
    case Queued::Kind::Found:
        toWindow([this] { microphoneFound(); });
        return;
    }
}

void LiveEngine::toWindow(std::function<void()> call)
{
    {
        std::lock_guard<std::mutex> lock(inbox_->lock);
        inbox_->calls.push_back(std::move(call));
    }
    post_([inbox = std::weak_ptr<Inbox>(inbox_)] { runInbox(inbox); });
}

// Every decoded buffer wakes the window's thread again while calls wait, so
// that one wake-up lost (seen under Wine while a message box was closing)
// delays a call by one buffer, not until the next event.
void LiveEngine::wakeWindow()
{
    {
        std::lock_guard<std::mutex> lock(inbox_->lock);
        if (inbox_->calls.empty())
            return;
    }
    post_([inbox = std::weak_ptr<Inbox>(inbox_)] { runInbox(inbox); });
}

// A call may open a message box, whose loop runs the next calls meanwhile,
// or end the engine: the inbox is looked up again for each call.
void LiveEngine::runInbox(const std::weak_ptr<Inbox>& weak)
{
    for (;;) {
        std::function<void()> call;
        {
            const std::shared_ptr<Inbox> inbox = weak.lock();
            if (!inbox)
                return;
            std::lock_guard<std::mutex> lock(inbox->lock);
            if (inbox->calls.empty())
                return;
            call = std::move(inbox->calls.front());
            inbox->calls.pop_front();
        }
        call();
    }
}

// Told once per activation, as the same cause would fail every stretch.
void LiveEngine::tellFailure(const std::string& why)
{
    if (toldFailure_)
        return;
    toldFailure_ = true;
    tell_(std::string(kAppTitle) + " cannot hear commands: " + why);
}

// The capture seeks the microphone again by itself; the user learns why
// commands go unheard meanwhile. One box at a time: a microphone that comes
// and goes would otherwise stack them.
void LiveEngine::microphoneLost(const std::string& reason)
{
    logEvent("the microphone was lost: " + reason);
    microphone(false, "the microphone was lost");
    if (tellingOfLoss_)
        return;
    tellingOfLoss_ = true;
    tell_(LostMicrophoneMessage(reason));
    tellingOfLoss_ = false;
}

void LiveEngine::microphoneFound()
{
    if (!microphonePresent_)
        logEvent("the microphone is there: listening");
    toldMissing_ = false;
    microphone(true, {});
}

// Raised on changes only, whatever the period: whether there is a microphone
// holds across periods of listening.
void LiveEngine::microphone(bool present, const std::string& reason)
{
    if (present == microphonePresent_)
        return;
    microphonePresent_ = present;
    if (events_.Microphone)
        raise("DirectSR1_Microphone", [&] { events_.Microphone(present, reason); });
}

// A handler's failure cannot go back into the event loop: the user is told
// which handler failed, and the next event is delivered as usual.
void LiveEngine::raise(const char* handler, const std::function<void()>& event)
{
    try {
        event();
    } catch (const std::exception& e) {
        tell_(HandlerFailedMessage(handler, e.what()));
    }
}

} // namespace qm
