/*
 * Tests the text that names phrases which cannot be heard and words which cannot be pronounced,
 * and the notice that tells them across loads. UnheardPhrasesMessage takes the unhearable phrases,
 * the unpronounceable words and, optionally, phrases over a word limit together with that limit.
 * The checks cover empty input, escaped control bytes, long phrases cut at a character boundary,
 * and long lists cut short. UnheardPhrasesNotice is built with the word limit, and each afterLoad
 * compares its lists with those of the previous call.
 */
#include "UnheardPhrases.h"

#include <gtest/gtest.h>

using qm::UnheardPhrasesMessage;

TEST(UnheardPhrases, NamesThePhrasesAndTheWordsOrSaysNothing)
{
    // With both lists empty the text is empty, so a caller can show nothing at all.
    EXPECT_EQ(UnheardPhrasesMessage({}, {}), "");
    const std::string one = UnheardPhrasesMessage({"open zorblat"}, {"zorblat"});
    EXPECT_NE(one.find("This phrase cannot be heard"), std::string::npos);
    EXPECT_NE(one.find("\"open zorblat\""), std::string::npos);
    EXPECT_NE(one.find("Words that cannot be pronounced: zorblat"), std::string::npos);
    // Without a third list, no section about phrases that are too long appears.
    EXPECT_EQ(one.find("too long"), std::string::npos);
    // A control byte is written out: a message box would end at a NUL.
    using namespace std::string_literals;
    // The "s" suffix is needed: without it the literal would end at the NUL and the phrase would
    // be just "open".
    const std::string nul = UnheardPhrasesMessage({"open\0the notes"s}, {"open\0the"s, "\x1b[1m"});
    EXPECT_EQ(nul.find('\0'), std::string::npos);
    // Each control byte is written as a backslash, an x and two hex digits, both in the quoted
    // phrase and in the list of words.
    EXPECT_NE(nul.find("\"open\\x00the notes\""), std::string::npos) << nul;
    EXPECT_NE(nul.find("pronounced: open\\x00the, \\x1b[1m"), std::string::npos) << nul;
}

TEST(UnheardPhrases, LongPhrasesAreNamedByTheirOpeningWithTheLimit)
{
    const std::string huge = "go " + std::string(100000, 'a');
    // The limit passed as the fourth argument is the one that appears in the message.
    const std::string text = UnheardPhrasesMessage({}, {}, {huge, "one two three"}, 50);
    EXPECT_EQ(text.find("cannot be pronounced"), std::string::npos);
    EXPECT_NE(text.find("These phrases are too long to be heard; a spoken command has at most 50 words"),
              std::string::npos);
    EXPECT_NE(text.find("\"one two three\""), std::string::npos);
    // The phrase of 100003 bytes is named by its opening only, which keeps the whole text under
    // 400 bytes.
    EXPECT_NE(text.find("\"go aaaa"), std::string::npos);
    EXPECT_LT(text.size(), 400u);
    // Cut between characters: 59 ASCII bytes, then two-byte letters.
    std::string cyrillic = std::string(59, 'a');
    for (int i = 0; i < 10; ++i)
        cyrillic += "\xd0\x9c";
    // Right after the 59 ASCII bytes comes "...", with no byte of a letter before it.
    EXPECT_NE(UnheardPhrasesMessage({cyrillic}, {}).find(std::string(59, 'a') + "..."), std::string::npos);
    const std::string both = UnheardPhrasesMessage({huge}, {huge}, {huge});
    // With no limit given the call still works. The section on words comes before the one on
    // phrases that are too long, and with a single phrase the singular "This phrase is" wording is
    // used.
    EXPECT_LT(both.find("cannot be pronounced"), both.find("This phrase is too long"));
    EXPECT_LT(both.size(), 600u);
}

TEST(UnheardPhrases, ALongListIsCutShort)
{
    std::vector<std::string> phrases, words;
    for (int i = 0; i < 100; ++i) {
        // Built by append: GCC 12 at -O3 warns falsely on "literal" + to_string().
        phrases.push_back(std::string("phrase ").append(std::to_string(i)));
        words.push_back(std::string("w").append(std::to_string(i)));
    }
    const std::string text = UnheardPhrasesMessage(phrases, words);
    // Only the first 15 phrases, 0 to 14, are quoted. The other 85 are counted.
    EXPECT_NE(text.find("\"phrase 14\""), std::string::npos);
    EXPECT_EQ(text.find("\"phrase 15\""), std::string::npos);
    EXPECT_NE(text.find("and 85 more"), std::string::npos);
    EXPECT_LT(text.size(), 1000u);
}

// Each load of a run, as Save, Delete and the start load: only what became
// unhearable since the load before is told.
TEST(UnheardPhrases, EachPhraseIsToldOnceUntilItIsTakenOut)
{
    qm::UnheardPhrasesNotice notice(50);
    // The first load reports every phrase, because nothing was told before.
    const std::string start = notice.afterLoad({"café au lait", "zorblat now"}, {"café", "zorblat"});
    EXPECT_NE(start.find("\"café au lait\""), std::string::npos) << "the start tells the whole list once";
    EXPECT_NE(start.find("\"zorblat now\""), std::string::npos);

    // The same lists again tell nothing new.
    EXPECT_EQ(notice.afterLoad({"café au lait", "zorblat now"}, {"café", "zorblat"}), "")
        << "a Save that adds a hearable phrase";
    EXPECT_EQ(notice.afterLoad({"zorblat now"}, {"zorblat"}), "") << "a Delete";

    // "zorblat now" was told before and is not told again. Only "naïve plan", its word and the new
    // phrase that is too long are reported.
    const std::string added = notice.afterLoad({"zorblat now", "naïve plan"}, {"zorblat", "naïve"}, {"one two"});
    EXPECT_EQ(added.find("zorblat"), std::string::npos) << added;
    EXPECT_NE(added.find("This phrase cannot be heard"), std::string::npos) << added;
    EXPECT_NE(added.find("\"naïve plan\""), std::string::npos);
    EXPECT_NE(added.find("Words that cannot be pronounced: naïve"), std::string::npos);
    EXPECT_NE(added.find("\"one two\""), std::string::npos) << "a phrase too long is new too";

    // Taken out by one edit and put back by the next: the second edit made it unhearable.
    EXPECT_EQ(notice.afterLoad({"naïve plan"}, {"naïve"}, {"one two"}), "");
    // The previous load took "zorblat now" out, so bringing it back counts as new and it is told
    // again.
    EXPECT_NE(
        notice.afterLoad({"naïve plan", "zorblat now"}, {"naïve", "zorblat"}, {"one two"}).find("\"zorblat now\""),
        std::string::npos);
}
