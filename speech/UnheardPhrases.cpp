/*
 * Turns the phrases a grammar load left out into one message-box text, and remembers what was told
 * so that a later load names only new entries. afterLoad filters each list through news, which
 * also replaces the remembered set, then passes the fresh lists to UnheardPhrasesMessage. listed
 * writes each list: at most kShown entries, each cut short by opening and escaped by ShownText.
 */
#include "UnheardPhrases.h"

#include "TypedText.h"

namespace qm {

namespace {

constexpr size_t kShown = 15;

// The first 60 bytes or so, cut between characters.
std::string opening(const std::string& s)
{
    size_t cut = 60;
    if (s.size() <= cut)
        return s;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so that the cut lands on a character's
    // first byte. For example, if s[60] continues a two-byte character that starts at s[59], cut
    // becomes 59 and that whole character is dropped.
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
        --cut;
    return s.substr(0, cut) + "...";
}

std::string listed(const std::vector<std::string>& items, const char* separator, bool quoted)
{
    std::string out;
    for (size_t i = 0; i < items.size() && i < kShown; ++i) {
        if (i)
            out += separator;
        // Only the opening of each: a phrase may be pages long.
        const std::string item = ShownText(opening(items[i]));
        out += quoted ? "\"" + item + "\"" : item;
    }
    // With 20 items, 15 are written and the tail reads "and 5 more", joined with the same
    // separator.
    if (items.size() > kShown)
        out += std::string(separator) + "and " + std::to_string(items.size() - kShown) + " more";
    return out;
}

} // namespace

std::string UnheardPhrasesMessage(const std::vector<std::string>& phrases, const std::vector<std::string>& unknownWords,
                                  const std::vector<std::string>& longPhrases, int maxWords)
{
    std::string text;
    if (!phrases.empty()) {
        text = phrases.size() == 1 ? "This phrase cannot be heard" : "These phrases cannot be heard";
        text += ", because some of their words cannot be pronounced:\r\n";
        text += listed(phrases, "\r\n", true);
        if (!unknownWords.empty())
            text += "\r\n\r\nWords that cannot be pronounced: " + listed(unknownWords, ", ", false);
        text += "\r\n\r\nSpell such a word in Latin letters, the way it sounds.";
    }
    if (!longPhrases.empty()) {
        // A blank line goes between the two sections only when the first section was written.
        if (!text.empty())
            text += "\r\n\r\n";
        text += longPhrases.size() == 1 ? "This phrase is too long to be heard"
                                        : "These phrases are too long to be heard";
        text += "; a spoken command has at most " + std::to_string(maxWords) + " words:\r\n";
        text += listed(longPhrases, "\r\n", true);
    }
    return text;
}

namespace {

// The items not in `before`, in their order; `before` becomes all of them.
std::vector<std::string> news(const std::vector<std::string>& items, std::set<std::string>& before)
{
    std::set<std::string> now(items.begin(), items.end());
    std::vector<std::string> fresh;
    for (const auto& item : items)
        if (!before.count(item))
            fresh.push_back(item);
    // Swapping in the current set forgets items no longer present, so a phrase that was removed
    // and then added back counts as new.
    before.swap(now);
    return fresh;
}

} // namespace

std::string UnheardPhrasesNotice::afterLoad(const std::vector<std::string>& phrases,
                                            const std::vector<std::string>& unknownWords,
                                            const std::vector<std::string>& longPhrases)
{
    const std::vector<std::string> freshPhrases = news(phrases, phrases_);
    const std::vector<std::string> freshWords = news(unknownWords, words_);
    const std::vector<std::string> freshLong = news(longPhrases, long_);
    // A word told of before is not named again, even in a new phrase.
    return UnheardPhrasesMessage(freshPhrases, freshPhrases.empty() ? std::vector<std::string>{} : freshWords,
                                 freshLong, maxWords_);
}

} // namespace qm
