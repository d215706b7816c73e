// Phrase recogniser on PocketSphinx: a fixed list of phrases in, accepted
// phrases out. Synchronous and single-threaded: the caller pushes 16 kHz mono
// 16-bit PCM and callbacks fire from inside process()/finish().
#pragma once

#include "speech/sphinx/AcceptancePolicy.h"
#include "speech/sphinx/NoiseReduction.h"
#include "speech/sphinx/PhraseGrammar.h"
#include "speech/sphinx/StretchEvidence.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qm::sphinx {

class SphinxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int kSampleRate = 16000;

struct DecoderOptions {
    // Directory holding en-us/ (acoustic model), cmudict-en-us.dict and
    // en-us-phone.lm.bin.
    std::string modelDir = "/usr/share/pocketsphinx/model/en-us";

    // Silence that closes an utterance. Longer survives slow speakers'
    // pauses between words; shorter reports sooner.
    int endSilenceMs = 300;
    // The stretch is judged on its audio up to this much quiet after its
    // speech; the rest of endSilenceMs only confirms that the speaker
    // paused. Judging early lets the decoding overlap that wait.
    int decideAfterSilenceMs = 300;
    // Within speech, sound this far above the noise floor (dB) is still
    // speech: it does not count towards the silence that closes a stretch.
    double stillSpeechDb = 8;
    // Faint speech, whose loudest 10 ms stand less than faintSpeechDb over
    // the floor, needs faintEndSilenceMs of quiet to close (when longer
    // than endSilenceMs).
    double faintSpeechDb = 0;
    int faintEndSilenceMs = 0;

    // Each stretch is brought to this level (its loudest 10 ms, dB of full
    // scale) over white noise this far below it before decoding.
    double loudestDb = -15;
    double noiseBelowDb = 55;
    // A steady noise floor is taken out of each stretch first, as learnt
    // from the quiet before its onset (off when overSubtraction is 0).
    NoiseReductionOptions noiseReduction;

    // The free phone loop that a phrase must come close to (see
    // AcceptanceLimits): each phone costs rivalPhoneProb. Off when 0: the
    // rules on the loop are then not applied.
    double rivalPhoneProb = 0;

    // Every limit that decides whether a stretch is a phrase.
    AcceptanceLimits acceptance;

    // A stretch of up to this many frames has its acoustic scores worked
    // out once, kept in a file in a private temporary folder, and read back
    // for the phone loop; longer ones, or with 0, the loop works them out
    // again. They are most of what a decision costs.
    int sharedScoreFrames = 0;

    // Extra engine options (name, value), e.g. {"-beam", "1e-60"}, for tuning.
    std::vector<std::pair<std::string, std::string>> engineArgs;
};

// The defaults above are placeholders; the tuned values live here so that
// tools and tests share them.
DecoderOptions defaultDecoderOptions();

// Per-utterance evidence and the verdict on it, for tuning tools and
// diagnostics.
struct UtteranceReport : StretchEvidence {
    bool accepted = false;
    std::uint64_t endSample = 0;   // stream position when the utterance closed
    const char* rejectedBy = "";   // which check refused an otherwise complete phrase
    const char* refusingRule = ""; // the name of the rule that refused ("" when accepted)
};

class SphinxDecoder {
public:
    using SpeechStarted = std::function<void()>;
    using PhraseAccepted = std::function<void(std::size_t index, const std::string& phrase)>;
    using PhraseRefused = std::function<void()>;
    using UtteranceObserver = std::function<void(const UtteranceReport&)>;

    // Loads the acoustic model and dictionary (the slow part, done once).
    // Throws SphinxError naming the missing file.
    explicit SphinxDecoder(DecoderOptions options = defaultDecoderOptions());
    SphinxDecoder(const std::vector<std::string>& phrases, DecoderOptions options = defaultDecoderOptions());
    ~SphinxDecoder();
    SphinxDecoder(const SphinxDecoder&) = delete;
    SphinxDecoder& operator=(const SphinxDecoder&) = delete;

    // Replaces the grammar. Any utterance in progress is dropped. Phrases
    // with a word that cannot be pronounced are left out (see unheardPhrases());
    // phrases that normalise to the same words answer as the first of them.
    void setPhrases(const std::vector<std::string>& phrases);

    const std::vector<std::string>& unheardPhrases() const;
    const std::vector<std::string>& unknownWords() const; // lower case, file order
    // Phrases left out for having more than PhraseGrammar::kMaxWords words.
    const std::vector<std::string>& longPhrases() const;
    std::size_t hearablePhraseCount() const;
    // The phrase index that hearing these words reports (normalised the way
    // phrases are), or -1 when no phrase of the grammar consists of them.
    int phraseIndexOf(const std::string& spoken) const;

    void onSpeechStarted(SpeechStarted cb);
    void onPhraseAccepted(PhraseAccepted cb);
    // An utterance whose start was reported closed without a phrase.
    void onPhraseRefused(PhraseRefused cb);
    void onUtterance(UtteranceObserver cb);

    // Consumes audio; callbacks fire when the detector sees speech start and
    // when the trailing silence closes an utterance.
    void process(const std::int16_t* pcm, std::size_t count);
    // End of stream: closes an utterance still open, as if silence followed.
    void finish();
    // Forgets an utterance in progress without reporting it.
    void reset();
    // An utterance is open: speech-started fired and nothing has ended it.
    bool inSpeech() const;

    std::uint64_t samplesConsumed() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace qm::sphinx
