#pragma once
#include <set>
#include <string>
#include <vector>

namespace qm {

// What to tell the user after a grammar load left phrases out: those with a
// word that cannot be pronounced (and those words), and those longer than
// any spoken command (more than maxWords words). Long lists are cut short so
// the message box stays on the screen. Empty when nothing was left out.
std::string UnheardPhrasesMessage(const std::vector<std::string>& phrases, const std::vector<std::string>& unknownWords,
                                  const std::vector<std::string>& longPhrases = {}, int maxWords = 50);

// Tells each phrase once: a load's message names only the phrases (and
// words) that could be heard after the load before it, so the first load of
// a run names them all and an edit names what it made unhearable, while a
// Save or Delete that made nothing new unhearable says nothing. A phrase
// taken out and put back is new again.
class UnheardPhrasesNotice {
public:
    explicit UnheardPhrasesNotice(int maxWords = 50) : maxWords_(maxWords) {}

    // The message for this load, empty when nothing is new.
    std::string afterLoad(const std::vector<std::string>& phrases, const std::vector<std::string>& unknownWords,
                          const std::vector<std::string>& longPhrases = {});

private:
    int maxWords_;
    std::set<std::string> phrases_, words_, long_;
};

} // namespace qm
