/*
 * Writes one StretchEvidence as a single line of 28 tab-separated fields, in the order
 * evidenceHeader() names them, and reads such a line back into the struct. An empty words string
 * and an empty segment list are written as "-" and read back as empty. Parsing resets the struct
 * first and fills it field by field, so on a false return it holds defaults plus whatever was read
 * before the failure.
 */
#include "StretchEvidence.h"

// The evidence as text, for the score tool's dumps. Apart from the
// measuring so that the program, which never dumps, does not carry the
// stream library.
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace qm::sphinx {

const char* evidenceHeader()
{
    // The 28 names here must stay in the same order as the fields written by evidenceLine() and
    // read by parseEvidenceLine(), with segments last.
    return "frames\tquiet_before\tclosing_quiet_frames\tlongest_phrase_phones\tengine_failed\tdecoded\twords\tphrase_"
           "index\tscore\tphrase_frames\tphrase_ascr\t"
           "phones\tphrase_words\tposterior\tedge_frames_per_phone\tinner_frames_per_phone\tframes_before_words\t"
           "frames_after_words\tlead_score_per_frame\ttail_score_per_frame\tpause_score_per_frame\trival_heard\trival_"
           "score\t"
           "margin_per_frame\tworst_word_margin\tloop_ascr_per_frame\tmeasured_again\tsegments";
}

std::string evidenceLine(const StretchEvidence& e)
{
    std::string segs;
    for (const Segment& g : e.segments) {
        if (!segs.empty())
            segs += ' ';
        // A segment for word hello(2) over frames 12 to 40 with ascr -3000 and 4 phones becomes
        // hello(2):12-40:-3000:4.
        segs += g.word + ':' + std::to_string(g.startFrame) + '-' + std::to_string(g.endFrame) + ':' +
                std::to_string(g.ascr) + ':' + std::to_string(g.phones);
    }
    // Per-phone lengths to full precision: the limits compare them with <=.
    char edge[40], inner[40];
    // %.17g gives enough digits that strtod reads back exactly the same double.
    std::snprintf(edge, sizeof edge, "%.17g", e.edgeFramesPerPhone);
    std::snprintf(inner, sizeof inner, "%.17g", e.innerFramesPerPhone);
    std::ostringstream out;
    // Bools stream as 0 or 1, which the parser reads back through integer() != 0.
    out << e.frames << '\t' << e.quietBefore << '\t' << e.closingQuietFrames << '\t' << e.longestPhrasePhones << '\t'
        << e.engineFailed << '\t' << e.decoded << '\t' << (e.words.empty() ? "-" : e.words) << '\t' << e.phraseIndex
        << '\t' << e.score << '\t' << e.phraseFrames << '\t' << e.phraseAscr << '\t' << e.phones << '\t'
        << e.phraseWords << '\t' << e.posterior << '\t' << edge << '\t' << inner << '\t' << e.framesBeforeWords << '\t'
        << e.framesAfterWords << '\t' << e.leadScorePerFrame << '\t' << e.tailScorePerFrame << '\t'
        << e.pauseScorePerFrame << '\t' << e.rivalHeard << '\t' << e.rivalScore << '\t' << e.marginPerFrame << '\t'
        << e.worstWordMargin << '\t' << e.loopAscrPerFrame << '\t' << e.measuredAgain << '\t'
        << (segs.empty() ? "-" : segs);
    return out.str();
}

bool parseEvidenceLine(const std::string& line, StretchEvidence& e)
{
    std::vector<std::string> f;
    std::size_t at = 0;
    while (true) {
        const std::size_t tab = line.find('\t', at);
        // n tabs give n+1 fields, and a trailing tab gives an empty last field.
        f.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos)
            break;
        at = tab + 1;
    }
    // Any other count means a line written with a different field set, so nothing is read.
    if (f.size() != 28)
        return false;
    try {
        std::size_t i = 0;
        // stoi throws on text with no leading number or on a value outside int, and the catch
        // below turns that into false; text after a leading number is ignored.
        auto integer = [&] { return std::stoi(f[i++]); };
        // strtod never throws: text it cannot read gives 0.
        auto real = [&] { return std::strtod(f[i++].c_str(), nullptr); };
        e = StretchEvidence{};
        e.frames = integer();
        e.quietBefore = integer();
        e.closingQuietFrames = integer();
        e.longestPhrasePhones = integer();
        e.engineFailed = integer() != 0;
        e.decoded = integer() != 0;
        e.words = f[i] == "-" ? "" : f[i];
        ++i;
        e.phraseIndex = integer();
        e.score = integer();
        e.phraseFrames = integer();
        e.phraseAscr = integer();
        e.phones = integer();
        e.phraseWords = integer();
        e.posterior = integer();
        e.edgeFramesPerPhone = real();
        e.innerFramesPerPhone = real();
        e.framesBeforeWords = integer();
        e.framesAfterWords = integer();
        e.leadScorePerFrame = integer();
        e.tailScorePerFrame = integer();
        e.pauseScorePerFrame = integer();
        e.rivalHeard = integer() != 0;
        e.rivalScore = integer();
        e.marginPerFrame = integer();
        e.worstWordMargin = integer();
        e.loopAscrPerFrame = integer();
        e.measuredAgain = integer() != 0;
        if (f[i] != "-") {
            std::istringstream segs(f[i]);
            // Segments are separated by whitespace, so a word containing a space would split into
            // two tokens.
            for (std::string s; segs >> s;) {
                // word:first-last:ascr:phones, read from the right.
                const std::size_t c3 = s.rfind(':');
                if (c3 == std::string::npos || c3 == 0)
                    return false;
                const std::size_t c2 = s.rfind(':', c3 - 1);
                if (c2 == std::string::npos || c2 == 0)
                    return false;
                const std::size_t c1 = s.rfind(':', c2 - 1);
                if (c1 == std::string::npos)
                    return false;
                Segment g;
                g.word = s.substr(0, c1);
                const std::string range = s.substr(c1 + 1, c2 - c1 - 1);
                // The search starts at 1 so a leading minus on the first frame is not taken as the
                // separator: -3-10 gives start -3 and end 10.
                const std::size_t dash = range.find('-', 1);
                if (dash == std::string::npos)
                    return false;
                g.startFrame = std::stoi(range.substr(0, dash));
                g.endFrame = std::stoi(range.substr(dash + 1));
                g.ascr = std::stoi(s.substr(c2 + 1, c3 - c2 - 1));
                g.phones = std::stoi(s.substr(c3 + 1));
                e.segments.push_back(std::move(g));
            }
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

} // namespace qm::sphinx
