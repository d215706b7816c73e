#include "LiveRecognizer.h"

#include "EventLog.h"
#include "LostMicrophone.h"
#include "QtDesktop.h"
#include "UnheardPhrases.h"

#include "speech/sphinx/PhraseGrammar.h"
#include "speech/sphinx/PulseCapture.h"
#include "speech/sphinx/SphinxRecognizer.h"

#include <QCoreApplication>
#include <QObject>

#include <stdexcept>

namespace qm {

namespace {

// PocketSphinx on the default PulseAudio source. The capture thread hands
// each buffer to the UI thread, which decodes it there.
class LiveSphinx : public Recognizer {
public:
    LiveSphinx()
    {
        engine_.setEvents({
            [this](int32_t a, int32_t b) {
                if (events_.PhraseStart)
                    events_.PhraseStart(a, b);
            },
            [this](int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, const std::string& phrase,
                   const std::string& a7, int32_t a8) {
                if (events_.PhraseFinish)
                    events_.PhraseFinish(a1, a2, a3, a4, a5, phrase, a7, a8);
            },
        });
    }

    ~LiveSphinx() override
    {
        capture_.stop();
        // Buffers still on their way to the UI thread are dropped with their context.
        delete context_;
    }

    // Not listening lets the microphone go, so that the desktop's recording
    // indicator goes off while the program is disabled. Let go once the
    // running work is done: a reload activates again at once.
    void Deactivate() override
    {
        engine_.Deactivate();
        active_ = false;
        QMetaObject::invokeMethod(
            context_,
            [this] {
                if (!active_)
                    capture_.stop();
            },
            Qt::QueuedConnection);
    }

    void GrammarFromFile(const std::string& path) override
    {
        engine_.GrammarFromFile(path);
        tellAboutUnheardPhrases();
    }

    // Opens the microphone. With none there, the capture seeks it every
    // second and listening starts as soon as one is connected.
    void Activate() override
    {
        engine_.Activate();
        active_ = true;
        told_ = false;
        if (capture_.running())
            return;
        QObject* context = context_;
        const std::string missing = capture_.listen(
            engine_,
            [this, context](std::function<void()> feed) {
                QMetaObject::invokeMethod(
                    context, [this, feed = std::move(feed)] { feedTellingOfFailure(feed); }, Qt::QueuedConnection);
            },
            [this, context](const std::string& reason) {
                QMetaObject::invokeMethod(context, [this, reason] { tellOfLostMicrophone(reason); }, Qt::QueuedConnection);
            },
            [this, context] { QMetaObject::invokeMethod(context, [this] { microphoneFound(); }, Qt::QueuedConnection); });
        if (!missing.empty())
            tellOfMissingMicrophone(missing);
        else
            microphoneFound();
    }

private:
    // An exception must not leave a queued call: the event loop cannot
    // carry it. The engine goes on with the next audio; the user is told
    // once, as the same cause would fail every stretch.
    void feedTellingOfFailure(const std::function<void()>& feed)
    {
        try {
            feed();
        } catch (const RecognizerError& e) {
            if (told_)
                return;
            told_ = true;
            QtDesktop().messageBox(std::string(kAppTitle) + " cannot hear commands: " + e.what());
        }
    }

    // The capture seeks the sound server again by itself; the user learns
    // why commands go unheard meanwhile. One box at a time: a server that
    // comes and goes would otherwise stack them.
    void tellOfLostMicrophone(const std::string& reason)
    {
        engine_.abandon();
        logEvent("the microphone was lost: " + reason);
        microphone(false, "the microphone was lost");
        if (tellingOfLoss_)
            return;
        tellingOfLoss_ = true;
        QtDesktop().messageBox(LostMicrophoneMessage(reason));
        tellingOfLoss_ = false;
    }

    // Said once until a microphone is found: every reload activates again.
    // The box waits for the reload to end, which is running now.
    void tellOfMissingMicrophone(const std::string& reason)
    {
        logEvent("not listening: " + reason + "; listening starts when a microphone is connected");
        microphone(false, "no microphone");
        if (toldMissing_)
            return;
        toldMissing_ = true;
        QMetaObject::invokeMethod(
            context_, [reason] { QtDesktop().messageBox(MissingMicrophoneMessage(reason)); }, Qt::QueuedConnection);
    }

    void microphoneFound()
    {
        if (!microphonePresent_)
            logEvent("the microphone is there: listening");
        toldMissing_ = false;
        microphone(true, {});
    }

    // Raised on changes only.
    void microphone(bool present, const std::string& reason)
    {
        if (present == microphonePresent_)
            return;
        microphonePresent_ = present;
        if (events_.Microphone)
            events_.Microphone(present, reason);
    }

    void tellAboutUnheardPhrases()
    {
        const std::string text = unheard_.afterLoad(engine_.unheardPhrases(), engine_.unknownWords(), engine_.longPhrases());
        // The reload's retry may load twice; the user is told once.
        if (text.empty() || telling_)
            return;
        telling_ = true;
        // Shown once the reload is over: a box opened here would run the
        // event loop in the middle of refilling the lists.
        QMetaObject::invokeMethod(
            context_,
            [this, text] {
                telling_ = false;
                QtDesktop().messageBox(text);
            },
            Qt::QueuedConnection);
    }

    SphinxRecognizer engine_;
    PulseCapture capture_;
    bool telling_ = false;
    bool told_ = false;  // of a failure to hear, since the last activation
    bool tellingOfLoss_ = false;
    bool toldMissing_ = false;
    bool active_ = false;
    bool microphonePresent_ = true;
    UnheardPhrasesNotice unheard_{sphinx::PhraseGrammar::kMaxWords};
    QObject* context_ = new QObject;
};

} // namespace

std::unique_ptr<Recognizer> MakeLiveRecognizer()
{
    return std::make_unique<LiveSphinx>();
}

} // namespace qm
