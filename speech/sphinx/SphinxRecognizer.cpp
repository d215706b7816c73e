/*
 * Adapts the phrase decoder to the program's recognizer interface. GrammarFromFile builds the
 * decoder on first use, routes its callbacks to the PhraseStart and PhraseFinish events, and then
 * loads the phrases. Activate refuses until a grammar has loaded, and feed and finish pass audio
 * on only while active. Engine failures (SphinxError) are rethrown as RecognizerError. Deactivate
 * and abandon reset the decoder so that a half-heard utterance cannot complete later, and abandon
 * also sends the empty phrase to close a start that was already reported.
 */
#include "speech/sphinx/SphinxRecognizer.h"

#include "EventLog.h"
#include "speech/GrammarReader.h"

#include <utility>

namespace qm {

namespace {

// Every utterance the engine decided on, for the --verbose log: what it heard
// with its score, or why it let it pass.
void logUtterance(const sphinx::UtteranceReport& r)
{
    if (!eventLogEnabled())
        return;
    // The score text is built only when logging is on, and every branch below uses it.
    const std::string score = "(score " + std::to_string(r.score) + ", " + std::to_string(r.frames) +
                              " frames, margin " + std::to_string(r.marginPerFrame) + ")";
    // rejectedBy defaults to "", so the dereference tests for a named check. Accepted comes first,
    // then a refused complete phrase, then speech with no matched words, then words that form no
    // phrase.
    if (r.accepted)
        logEvent("heard " + logQuoted(r.words) + " " + score);
    else if (*r.rejectedBy)
        logEvent("ignored " + logQuoted(r.words) + " " + score + ": " + r.rejectedBy);
    else if (r.words.empty())
        logEvent("ignored speech " + score + ": nothing in it matched the word list");
    else
        logEvent("ignored " + logQuoted(r.words) + " " + score + ": not a phrase of the word list");
}

} // namespace

SphinxRecognizer::SphinxRecognizer(std::string modelDir, std::string adaptation)
    : modelDir_(std::move(modelDir)), adaptation_(std::move(adaptation))
{}

SphinxRecognizer::~SphinxRecognizer() = default;

void SphinxRecognizer::Deactivate()
{
    active_ = false;
    // Half an utterance heard before deactivation must not complete with the
    // first audio after reactivation.
    if (decoder_)
        decoder_->reset();
}

void SphinxRecognizer::GrammarFromFile(const std::string& path)
{
    std::vector<std::string> phrases = ReadGrammarPhrases(path);
    try {
        if (!decoder_) {
            // These options take effect only when the decoder is first built; later loads reuse
            // it, so modelDir_ and adaptation_ are read once.
            auto options = sphinx::defaultDecoderOptions();
            options.modelDir = modelDir_;
            if (!adaptation_.empty())
                options.engineArgs.emplace_back("-mllr", adaptation_);
            decoder_ = std::make_unique<sphinx::SphinxDecoder>(options);
            // The callbacks capture this; they are held by decoder_, which this object owns.
            decoder_->onSpeechStarted([this] {
                if (events_.PhraseStart)
                    events_.PhraseStart(0, 0);
            });
            decoder_->onUtterance([](const sphinx::UtteranceReport& r) { logUtterance(r); });
            decoder_->onPhraseAccepted([this](std::size_t, const std::string& phrase) { finishPhrase(phrase); });
            // Speech that is not a phrase still ends what phrase-started
            // began: the empty phrase hides the indicator and runs nothing.
            decoder_->onPhraseRefused([this] { finishPhrase(std::string()); });
        }
        // Cleared first so that if setPhrases throws, Activate refuses instead of listening with a
        // grammar that failed to load.
        loaded_ = false;
        decoder_->setPhrases(phrases);
        loaded_ = true;
    } catch (const sphinx::SphinxError& e) {
        throw RecognizerError(e.what());
    }
}

void SphinxRecognizer::Activate()
{
    if (!loaded_)
        throw RecognizerError("cannot listen: no grammar has been loaded");
    // The decoder is reset only when going from inactive to active, so calling Activate twice
    // keeps an utterance in progress.
    if (!active_)
        decoder_->reset();
    active_ = true;
}

void SphinxRecognizer::feed(const std::int16_t* pcm, std::size_t count)
{
    // While active_ is true, decoder_ is non-null, because Activate requires loaded_, which is set
    // only after the decoder exists.
    if (!active_ || count == 0)
        return;
    try {
        decoder_->process(pcm, count);
    } catch (const sphinx::SphinxError& e) {
        throw RecognizerError(e.what());
    }
}

void SphinxRecognizer::finish()
{
    if (!active_)
        return;
    try {
        decoder_->finish();
    } catch (const sphinx::SphinxError& e) {
        throw RecognizerError(e.what());
    }
}

void SphinxRecognizer::abandon()
{
    // This does not depend on active_. With no open utterance nothing is sent, so PhraseFinish
    // never fires without a matching start.
    if (!decoder_ || !decoder_->inSpeech())
        return;
    decoder_->reset();
    finishPhrase(std::string());
}

void SphinxRecognizer::finishPhrase(const std::string& phrase)
{
    // Fields that this recognizer does not fill are passed as zero or as the empty string.
    if (events_.PhraseFinish)
        events_.PhraseFinish(0, 0, 0, 0, 0, phrase, std::string(), 0);
}

const std::vector<std::string>& SphinxRecognizer::unheardPhrases() const
{
    // none_ is never filled, so before the first grammar load each accessor returns an empty list.
    return decoder_ ? decoder_->unheardPhrases() : none_;
}

const std::vector<std::string>& SphinxRecognizer::unknownWords() const
{
    return decoder_ ? decoder_->unknownWords() : none_;
}

const std::vector<std::string>& SphinxRecognizer::longPhrases() const
{
    return decoder_ ? decoder_->longPhrases() : none_;
}

std::uint64_t SphinxRecognizer::samplesConsumed() const { return decoder_ ? decoder_->samplesConsumed() : 0; }

} // namespace qm
