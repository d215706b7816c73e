/*
 * Turns a decoded stretch's segments into timing and score measures. Segments with phones are
 * words, and the rest are the quiet or filler around and between them. measurePath reads only the
 * phrase path. measureLoop compares each word with the matching entry of a rival phone loop, where
 * the k-th loop entry belongs to the k-th word segment.
 */
#include "StretchEvidence.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace qm::sphinx {

void measurePath(StretchEvidence& e)
{
    const Segment* first = nullptr;
    const Segment* last = nullptr;
    e.phraseWords = 0;
    for (const Segment& g : e.segments)
        if (g.phones > 0) {
            if (!first)
                first = &g;
            last = &g;
            ++e.phraseWords;
        }
    // End frames are inclusive. A word on frames 10 to 29 with 4 phones gives 20 / 4 = 5 frames
    // per phone.
    auto perPhone = [](const Segment* g) { return double(g->endFrame - g->startFrame + 1) / g->phones; };
    if (first) {
        // This keeps the faster of the two edge words; with a single word, first and last are the
        // same segment.
        e.edgeFramesPerPhone = std::min(perPhone(first), perPhone(last));
        // This keeps the smallest value among inner words. A value of 0 means none yet, so it
        // stays 0 unless a word lies strictly between first and last.
        for (const Segment* g = first + 1; g < last; ++g)
            if (g->phones > 0 && (e.innerFramesPerPhone == 0 || perPhone(g) < e.innerFramesPerPhone))
                e.innerFramesPerPhone = perPhone(g);
        e.framesBeforeWords = first->startFrame;
        e.framesAfterWords = e.segments.back().endFrame - last->endFrame;
        std::int64_t leadAscr = 0;
        for (const Segment* g = e.segments.data(); g != first; ++g)
            leadAscr += g->ascr;
        // These guards avoid dividing by zero. A stretch that opens with a word, or ends with one,
        // leaves that average as it was.
        if (e.framesBeforeWords > 0)
            e.leadScorePerFrame = int(leadAscr / e.framesBeforeWords);
        std::int64_t tailAscr = 0;
        for (const Segment* g = last + 1; g != e.segments.data() + e.segments.size(); ++g)
            tailAscr += g->ascr;
        if (e.framesAfterWords > 0)
            e.tailScorePerFrame = int(tailAscr / e.framesAfterWords);
        // This takes the minimum with the value already held, so the result is the worst pause
        // between words, in score per frame.
        for (const Segment* g = first + 1; g < last; ++g)
            if (g->phones == 0)
                e.pauseScorePerFrame = std::min(e.pauseScorePerFrame, int(g->ascr / (g->endFrame - g->startFrame + 1)));
    }
    if (e.phraseFrames > 0)
        e.phraseAscrPerFrame = e.phraseAscr / e.phraseFrames;
}

void measureLoop(StretchEvidence& e, const std::vector<std::int64_t>& loopAscr, const std::vector<int>& loopFrames)
{
    std::vector<const Segment*> words;
    for (const Segment& g : e.segments)
        if (g.phones > 0)
            words.push_back(&g);
    int worst = 0;
    std::int64_t allAscr = 0, allFrames = 0;
    // The loop stops at the shorter of the word list and loopAscr; loopFrames is read at the same
    // indices.
    for (std::size_t k = 0; k < words.size() && k < loopAscr.size(); ++k) {
        allAscr += loopAscr[k];
        allFrames += loopFrames[k];
    }
    e.loopAscrPerFrame = allFrames > 0 ? int(allAscr / allFrames) : 0;
    for (std::size_t k = 0; k < words.size() && k < loopAscr.size(); ++k) {
        const int frames = words[k]->endFrame - words[k]->startFrame + 1;
        // The margin is the word's score per frame minus the loop's. For example, -2000 over 20
        // frames against -1500 over 20 gives -100 - (-75) = -25. With no loop frames, the margin
        // is 0.
        const int m = loopFrames[k] > 0 ? int(words[k]->ascr / frames - loopAscr[k] / loopFrames[k]) : 0;
        // k == 0 seeds the minimum; with no words, worstWordMargin stays 0.
        if (k == 0 || m < worst)
            worst = m;
    }
    e.worstWordMargin = worst;
    // Per frame of the phrase's own words: the silence around them scores
    // alike on both paths and would only dilute the margin.
    e.marginPerFrame = e.phraseFrames > 0 ? (e.score - e.rivalScore) / e.phraseFrames : 0;
    // This marks the loop measures as filled in.
    e.rivalHeard = true;
}

} // namespace qm::sphinx
