#pragma once
// A recognizer fed audio by hand, the way the live engine drives it: audio
// goes in with feed() and the events fire inside feed() and abandon(), on
// the caller's thread. Not thread-safe: one caller at a time.
#include "Recognizer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class StreamRecognizer : public Recognizer {
public:
    // 16 kHz mono 16-bit PCM. Ignored while not active. Throws
    // RecognizerError when the engine failed on it.
    virtual void feed(const std::int16_t* pcm, std::size_t count) = 0;
    // The audio broke off (the microphone was lost, or decoding fell too far
    // behind): an utterance still open is dropped, not judged on part of a
    // phrase, and the empty phrase ends what its phrase-started began.
    virtual void abandon() = 0;

    // From the last GrammarFromFile(): phrases that cannot be heard because a
    // word cannot be pronounced, and those words; phrases too long to be a
    // spoken command.
    virtual const std::vector<std::string>& unheardPhrases() const = 0;
    virtual const std::vector<std::string>& unknownWords() const = 0;
    virtual const std::vector<std::string>& longPhrases() const = 0;
};

} // namespace qm
