#include "SphinxDecoder.h"

#include "DictionaryFile.h"
#include "EngineWords.h"
#include "ScratchDir.h"
#include "SpeechSegmenter.h"

#include <pocketsphinx.h>
#include <sphinxbase/ckd_alloc.h>
#include <sphinxbase/err.h>
#include <sphinxbase/fsg_model.h>
#include <sphinxbase/logmath.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace qm::sphinx {

DecoderOptions defaultDecoderOptions()
{
    DecoderOptions o;
    // Tuned on the set that tests/audio/measure.sh builds (30 phrases, six
    // voices, two speeds; other sentences, noise, near misses that share
    // words with a phrase) and on over an hour of continuous talk
    // (bench/speech/talk.sh). Each stretch of speech is decoded whole; the
    // phrase must then pass every check of the acceptance policy. The
    // figures for these values are in the notes of the change that set them.
    //
    // The free phone loop that every phrase is measured against; the
    // limits on that measure, and every other rule, are in
    // defaultAcceptanceLimits() with their figures.
    o.rivalPhoneProb = 1;
    o.acceptance = defaultAcceptanceLimits();
    // The phrase search and the loop score every senone in every frame, so
    // that each frame's scores are normalised by the same best senone and
    // the two path scores can be subtracted.
    o.engineArgs = {{"-compallsen", "yes"},
                    // Word exits get the same beam as the states within
                    // words. With the library's much narrower default, the
                    // silence before a phrase could be cut off a frame too
                    // early, depending on where the 10 ms frames happened to
                    // fall, and the first word was squeezed into a few frames.
                    {"-wbeam", "1e-48"}};
    // Within speech, sound 5 dB over the floor is still speech. Said
    // quietly over a fan, a phrase's soft sounds sink to a few dB over the
    // floor; at 8 dB the closure in "desk-top" read as 0.2 s of quiet and
    // cut the phrase, its first half heard as "go back". At 5 dB, commands
    // over white noise at 15 dB SNR were heard 89% of the time (at 8 dB,
    // 78%), and over pink noise 176 of 180 with 2 wrong (168 with 4 wrong).
    // Lower, pink noise's own ups and downs held stretches open: at 4 dB,
    // 161 of 180. Clean speech and the delay did not change.
    o.stillSpeechDb = 5;
    // 0.2 s of quiet ends a command; it is judged after the first 50 ms of
    // that quiet, so that decoding overlaps the rest of the wait.
    o.endSilenceMs = 200;
    o.decideAfterSilenceMs = 50;
    // Faint speech waits 0.3 s. Said at -30 dBFS over a fan's hum and hiss
    // (-52 and -60 dBFS), the pause in "show desktop" sank into the floor
    // for 0.2 to 0.24 s in 12 of 40 alignments of the noise, and "show"
    // alone was heard as "go back" in 5. Its loudest frame stood 25 to 30
    // dB over the floor; a command said over digital silence or a quiet
    // room stands 40 or more, and keeps the shorter wait. Over white noise
    // at 15 dB SNR, commands heard went from 160 to 162 of 180.
    o.faintSpeechDb = 30;
    o.faintEndSilenceMs = 300;
    // 4 s: every command said between pauses, at about 5 KB of the
    // engine's memory per frame.
    o.sharedScoreFrames = 400;
    return o;
}

namespace {

// PocketSphinx reports an alternative pronunciation as word(2).
std::string baseWord(std::string_view w)
{
    if (!w.empty() && w.back() == ')') {
        auto open = w.rfind('(');
        if (open != std::string_view::npos && open > 0)
            return std::string(w.substr(0, open));
    }
    return std::string(w);
}

bool isFiller(std::string_view w)
{
    return w.empty() || w.front() == '<' || w.front() == '[' || w.front() == '+' || w.front() == '(';
}

struct PsDeleter {
    void operator()(ps_decoder_t* p) const { ps_free(p); }
};
using PsPtr = std::unique_ptr<ps_decoder_t, PsDeleter>;

PsPtr makeDecoder(std::vector<std::pair<std::string, std::string>> args)
{
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, nullptr);
    if (!config)
        throw SphinxError("speech engine: cannot create a decoder configuration");
    for (const auto& [k, v] : args) {
        // cmd_ln_set_str_r copies the value; numeric options are parsed here.
        const arg_t* defn = ps_args();
        int type = ARG_STRING;
        for (; defn->name; ++defn)
            if (k == defn->name) {
                type = defn->type;
                break;
            }
        if (type & ARG_INTEGER)
            cmd_ln_set_int_r(config, k.c_str(), std::stol(v));
        else if (type & ARG_FLOATING)
            cmd_ln_set_float_r(config, k.c_str(), std::stod(v));
        else if (type & ARG_BOOLEAN)
            cmd_ln_set_boolean_r(config, k.c_str(), v == "yes");
        else
            cmd_ln_set_str_r(config, k.c_str(), v.c_str());
    }
    ps_decoder_t* ps = ps_init(config);
    cmd_ln_free_r(config);
    if (!ps)
        throw SphinxError("speech engine: the decoder could not be initialised");
    return PsPtr(ps);
}

} // namespace

// The 39 phones of the dictionary. Each becomes a one-phone "word" of the
// rival decoder's free phone loop: whatever the phrases do not explain
// better than arbitrary phones is rejected.
constexpr const char* kPhones[] = {"AA", "AE", "AH", "AO", "AW", "AY", "B",  "CH", "D", "DH", "EH", "ER", "EY",
                                   "F",  "G",  "HH", "IH", "IY", "JH", "K",  "L",  "M", "N",  "NG", "OW", "OY",
                                   "P",  "R",  "S",  "SH", "T",  "TH", "UH", "UW", "V", "W",  "Y",  "Z",  "ZH"};
constexpr std::string_view kPhonePrefix = "qm.phone.";

struct SphinxDecoder::Impl {
    DecoderOptions options;
    // One decoder, and so one copy of the acoustic model and dictionary,
    // with two searches: the phrases, and the free phone loop that a phrase
    // must come close to.
    PsPtr ps;
    std::unique_ptr<EngineWords> engineWords; // what ps has been given
    bool rival = false;
    static constexpr const char* kLoopSearch = "loop";
    SpeechSegmenter segmenter;
    AcceptancePolicy policy;
    std::unique_ptr<DictionaryFile> dictionary; // words reach the engine on first use
    // Where the engine leaves each decode's acoustic scores (empty path:
    // it does not), and how many utterances it has started, which names
    // the files.
    ScratchDir scores;
    unsigned utterances = 0;
    std::string failure;         // why the engine failed on a stretch, until reported
    int longestPhrasePhones = 0; // of the grammar: how long a stretch may be

    PhraseGrammar grammar;
    std::string searchName;
    int generation = 0;

    bool grammarReady = false;
    std::uint64_t consumed = 0;
    // The evidence on the open stretch once decideAfterSilenceMs of quiet
    // followed it, and the length of audio it was measured on.
    StretchEvidence early;
    std::size_t earlySamples = 0;

    SpeechStarted speechStarted;
    PhraseAccepted phraseAccepted;
    PhraseRefused phraseRefused;
    UtteranceObserver observer;

    explicit Impl(DecoderOptions o) : options(std::move(o)), policy(options.acceptance)
    {
        // Plain strings and fopen: std::filesystem would add most of a
        // megabyte of locale code to the Windows program. "/" separates on
        // both systems.
        const std::string hmm = options.modelDir + "/en-us";
        const std::string dict = options.modelDir + "/cmudict-en-us.dict";
        for (const std::string& p : {hmm + "/mdef", dict}) {
            std::FILE* f = std::fopen(p.c_str(), "rb");
            if (!f)
                throw SphinxError("speech model not found: " + p + " is missing (model directory " + options.modelDir +
                                  ")");
            std::fclose(f);
        }
        // The engine's log goes nowhere; a null device by name would not
        // exist on every system.
        err_set_logfp(nullptr);
        SpeechSegmenter::Options so;
        so.endSilenceFrames = std::max(1, options.endSilenceMs / 10);
        so.quietDb = options.stillSpeechDb;
        so.faintDb = options.faintSpeechDb;
        so.faintEndSilenceFrames = options.faintEndSilenceMs / 10;
        segmenter = SpeechSegmenter(so);
        std::vector<std::pair<std::string, std::string>> args{
            {"-hmm", hmm},
            // The engine starts with no words: a grammar's words come from
            // the dictionary file as it needs them. The engine insists on a
            // file, so it gets the system's empty one.
            {"-dict", QM_NULL_DEVICE},
            // Each stretch of speech is decoded whole, with the cepstral
            // mean of that stretch alone (the model's own batch
            // normalisation): what was heard before, digital silence
            // included, and the input level cannot change the result. The
            // segmenter has already cut the stretch; the engine must not
            // drop any of it.
            {"-remove_silence", "no"},
            // The engine's spectral noise subtraction keeps its estimate from
            // one utterance to the next, so the same stretch decoded
            // differently after different talk. The level normalisation
            // already gives every stretch the same faint noise floor.
            {"-remove_noise", "no"},
            // Scores from the Viterbi backtrace are all the decision needs;
            // the lattice pass would only cost time.
            {"-bestpath", "no"},
        };
        if (options.sharedScoreFrames > 0 && scores.create("quillmere-scores")) {
            args.emplace_back("-senlogdir", scores.path());
            // The engine's feature buffer starts this many frames long. A
            // stretch decoded whole that outgrows it gets a longer buffer
            // but not a longer table of score-file positions, which reading
            // scores back writes into: only stretches that fit read back.
            args.emplace_back("-pl_window", std::to_string(options.sharedScoreFrames));
        }
        args.insert(args.end(), options.engineArgs.begin(), options.engineArgs.end());
        dictionary = std::make_unique<DictionaryFile>(dict);
        ps = makeDecoder(std::move(args));
        engineWords = std::make_unique<EngineWords>(ps.get());
        rival = options.rivalPhoneProb > 0;
        if (rival) {
            for (const char* ph : kPhones) {
                const std::string w = std::string(kPhonePrefix) + ph;
                if (ps_add_word(ps.get(), w.c_str(), ph, FALSE) < 0)
                    throw SphinxError("speech engine: cannot add the phone loop to the dictionary");
            }
            logmath_t* lm = ps_get_logmath(ps.get());
            const float lw = cmd_ln_float32_r(ps_get_config(ps.get()), "-lw");
            fsg_model_t* fsg = fsg_model_init(kLoopSearch, lm, lw, 3);
            fsg->start_state = 0;
            fsg->final_state = 1;
            const int32_t phoneLogp = static_cast<int32_t>(logmath_log(lm, options.rivalPhoneProb) * lw);
            fsg_model_null_trans_add(fsg, 0, 2, 0);
            for (const char* ph : kPhones) {
                const std::string w = std::string(kPhonePrefix) + ph;
                const int wid = fsg_model_word_add(fsg, w.c_str());
                fsg_model_trans_add(fsg, 2, 2, phoneLogp, wid);
                fsg_model_trans_add(fsg, 2, 1, phoneLogp, wid);
            }
            const int rc = ps_set_fsg(ps.get(), kLoopSearch, fsg);
            fsg_model_free(fsg);
            if (rc < 0)
                throw SphinxError("speech engine: the phone loop could not be built");
        }
    }

    void abandonUtterance()
    {
        segmenter.reset();
        earlySamples = 0;
    }

    int decideFrames() const { return std::max(1, std::min(options.decideAfterSilenceMs, options.endSilenceMs) / 10); }

    int phoneCount(const std::string& word)
    {
        const std::string* phones = engineWords->phones(word);
        return phones ? sphinx::phoneCount(*phones) : 0;
    }

    // Hands the engine every pronunciation that the dictionary file has for
    // w; false when it has none.
    bool addFromDictionary(const std::string& w)
    {
        bool added = false;
        for (const auto& [name, phones] : dictionary->lookup(w))
            added = ps_add_word(ps.get(), name.c_str(), phones.c_str(), FALSE) >= 0 || added;
        return added;
    }

    WordSource fromDictionary()
    {
        return [this](const std::string& w) { return addFromDictionary(w); };
    }

    void setPhrases(const std::vector<std::string>& list)
    {
        abandonUtterance();
        grammar = PhraseGrammar(list, *engineWords, fromDictionary());

        grammarReady = false;
        if (grammar.empty())
            return; // nothing can be heard: stay deaf

        fsg_model_t* fsg = grammar.makeFsg(*engineWords, "phrases");
        // The old search goes before the new one is built, so that a large
        // table is not held twice.
        if (!searchName.empty())
            ps_unset_search(ps.get(), searchName.c_str());
        searchName = "phrases" + std::to_string(++generation);
        const int rc = ps_set_fsg(ps.get(), searchName.c_str(), fsg);
        fsg_model_free(fsg);
        if (rc < 0)
            throw SphinxError("speech engine: the phrase grammar could not be built");
        if (ps_set_search(ps.get(), searchName.c_str()) < 0)
            throw SphinxError("speech engine: the phrase grammar could not be selected");
        grammarReady = true;
        limitLength();
    }

    // A stretch longer than the longest phrase said slowly is other talk:
    // it is refused without decoding, which is most of what continuous
    // talk costs.
    void limitLength()
    {
        int longest = 0;
        for (const auto& [words, idx] : grammar.byWords()) {
            int phones = 0;
            std::size_t at = 0;
            while (at <= words.size()) {
                const std::size_t end = std::min(words.find(' ', at), words.size());
                phones += phoneCount(words.substr(at, end - at));
                at = end + 1;
            }
            longest = std::max(longest, phones);
        }
        longestPhrasePhones = longest;
        segmenter.setMaxFrames(std::size_t(policy.maxStretchFrames(longest, closingQuietFrames())) + 1);
    }

    int closingQuietFrames() const { return options.endSilenceMs / 10; }

    // What the segmenter knows of the open stretch, before any decoding.
    StretchEvidence stretchEvidence() const
    {
        StretchEvidence e;
        e.frames = static_cast<int>(segmenter.frames());
        e.quietBefore = segmenter.quietBefore();
        e.closingQuietFrames = closingQuietFrames();
        e.longestPhrasePhones = longestPhrasePhones;
        return e;
    }

    // With the loop search's result current: the loop's acoustic score and
    // frames over each phrase word, for the margins.
    void measureLoopOver(StretchEvidence& e)
    {
        std::vector<const Segment*> words;
        for (const Segment& g : e.segments)
            if (g.phones > 0)
                words.push_back(&g);
        std::vector<std::int64_t> loopAscr(words.size(), 0);
        std::vector<int> loopFrames(words.size(), 0);
        for (ps_seg_t* seg = ps_seg_iter(ps.get()); seg; seg = ps_seg_next(seg)) {
            int s = 0, e = 0;
            ps_seg_frames(seg, &s, &e);
            const int mid = (s + e) / 2;
            std::int32_t ascr = 0, lscr = 0, lback = 0;
            ps_seg_prob(seg, &ascr, &lscr, &lback);
            for (std::size_t k = 0; k < words.size(); ++k)
                if (mid >= words[k]->startFrame && mid <= words[k]->endFrame) {
                    loopAscr[k] += ascr;
                    loopFrames[k] += e - s + 1;
                }
        }
        measureLoop(e, loopAscr, loopFrames);
    }

    // Each utterance that the engine starts writes its scores to a file
    // named by its number, once there is a folder for them.
    void startUtterance()
    {
        ++utterances;
        // The engine refuses to start one whose score file it cannot make.
        if (ps_start_utt(ps.get()) < 0)
            throw SphinxError(scores.path().empty()
                                  ? "speech engine: cannot start listening"
                                  : "speech engine: cannot start listening (cannot write in " + scores.path() + ")");
    }

    // Decodes the whole stretch with the current search; the path score.
    std::int32_t decode(const std::vector<std::int16_t>& audio)
    {
        startUtterance();
        // A stretch the engine could not take in, or whose search it could
        // not end, was not heard: it must not pass for speech that matched
        // nothing.
        if (ps_process_raw(ps.get(), audio.data(), audio.size(), FALSE, TRUE) < 0) {
            ps_end_utt(ps.get());
            throw SphinxError("speech engine: cannot decode the speech");
        }
        if (ps_end_utt(ps.get()) < 0)
            throw SphinxError("speech engine: cannot finish decoding the speech");
        std::int32_t score = 0;
        ps_get_hyp(ps.get(), &score);
        return score;
    }

    // The loop's score on the audio that the phrase search just decoded:
    // from the scores the engine left, when it could, else from the audio.
    std::int32_t decodeLoop(const std::vector<std::int16_t>& audio)
    {
        const std::size_t frames = audio.size() / SpeechSegmenter::kFrame + 1;
        std::FILE* in = nullptr;
        if (!scores.path().empty() && frames < static_cast<std::size_t>(options.sharedScoreFrames)) {
            char name[16];
            std::snprintf(name, sizeof name, "%09u", utterances - 1);
            in = std::fopen((scores.path() + "/" + name + ".sen").c_str(), "rb");
        }
        if (!in)
            return decode(audio);
        ++utterances; // the engine starts one of its own for it
        const int read = ps_decode_senscr(ps.get(), in);
        std::fclose(in);
        if (read <= 0)
            return decode(audio);
        std::int32_t score = 0;
        ps_get_hyp(ps.get(), &score);
        return score;
    }

    // Measures a stretch: decodes it, and hears it with the loop when its
    // phrase passed the rules on its own path. A stretch the engine fails
    // on is refused, so that what speech-started began still ends; the
    // cause reaches the caller once the audio in hand has been taken in.
    StretchEvidence measure(std::vector<std::int16_t> level, const StretchEvidence& stretch)
    {
        try {
            return measureOrThrow(std::move(level), stretch);
        } catch (const SphinxError& e) {
            failure = e.what();
            StretchEvidence failed = stretch;
            failed.engineFailed = true;
            return failed;
        }
    }

    StretchEvidence measureOrThrow(std::vector<std::int16_t> level, const StretchEvidence& stretch)
    {
        // The folder for the engine's scores is made again if a cleaner of
        // old temporary files took it; what the engine made of the speech
        // stays on disk no longer than the decision takes. The engine writes
        // into whatever stands at the folder's name, so nothing that is not
        // our own private folder may stand there.
        struct ScoresForOneDecision {
            ScratchDir& dir;
            explicit ScoresForOneDecision(ScratchDir& d) : dir(d)
            {
                if (!dir.path().empty() && !dir.ensure())
                    throw SphinxError("speech engine: cannot keep its work in " + dir.path() +
                                      ": the folder is gone and cannot be made again, or is not this user's own");
            }
            ~ScoresForOneDecision() { dir.clear(); }
        } scoresForOneDecision{scores};
        if (options.noiseReduction.overSubtraction > 0)
            reduceNoise(level, segmenter.quietLead(), options.noiseReduction);
        normaliseLevel(level, options.loudestDb, options.noiseBelowDb);
        StretchEvidence r = hear(level, stretch);
        if (!r.rivalHeard)
            return r;
        // Where the 10 ms frames fall on the speech moves the margins by a
        // few points: said again, the same command could land either side
        // of a limit. A close call is measured again on frames shifted by a
        // quarter, a half and three quarters of a frame, and the
        // measurements that heard the same words are averaged.
        if (policy.closeCall(r)) {
            int perFrame = r.marginPerFrame, worstWord = r.worstWordMargin, n = 1;
            for (std::size_t quarter = 1; quarter < 4; ++quarter) {
                const std::size_t skip = std::min(quarter * SpeechSegmenter::kFrame / 4, level.size());
                const StretchEvidence again = hear({level.begin() + std::ptrdiff_t(skip), level.end()}, stretch);
                if (!again.rivalHeard || again.words != r.words)
                    continue;
                perFrame += again.marginPerFrame;
                worstWord += again.worstWordMargin;
                ++n;
            }
            r.marginPerFrame = perFrame / n;
            r.worstWordMargin = worstWord / n;
            r.measuredAgain = n > 1;
        }
        return r;
    }

    // Decodes a prepared stretch and measures its best path; when the
    // phrase passes the rules on that path, hears it with the loop too.
    StretchEvidence hear(const std::vector<std::int16_t>& level, const StretchEvidence& stretch)
    {
        StretchEvidence r = stretch;
        r.score = decode(level);
        const char* hyp = ps_get_hyp(ps.get(), &r.score);
        r.posterior = hyp ? ps_get_prob(ps.get()) : 0;
        std::string words;
        for (ps_seg_t* seg = hyp ? ps_seg_iter(ps.get()) : nullptr; seg; seg = ps_seg_next(seg)) {
            Segment g;
            g.word = ps_seg_word(seg);
            ps_seg_frames(seg, &g.startFrame, &g.endFrame);
            std::int32_t lscr = 0, lback = 0;
            ps_seg_prob(seg, &g.ascr, &lscr, &lback);
            const std::string w = baseWord(g.word);
            if (!isFiller(w)) {
                g.phones = phoneCount(g.word);
                r.phones += g.phones;
                r.phraseFrames += g.endFrame - g.startFrame + 1;
                r.phraseAscr += g.ascr;
                if (!words.empty())
                    words += ' ';
                words += w;
            }
            r.segments.push_back(std::move(g));
        }
        r.words = words;
        measurePath(r);
        r.phraseIndex = grammar.indexOfWords(words);
        r.decoded = true;
        if (rival && !policy.judge(r).refused()) {
            if (ps_set_search(ps.get(), kLoopSearch) < 0)
                throw SphinxError("speech engine: the phone loop is missing");
            r.rivalScore = decodeLoop(level);
            measureLoopOver(r);
            if (ps_set_search(ps.get(), searchName.c_str()) < 0)
                throw SphinxError("speech engine: the phrase grammar could not be selected");
        }
        return r;
    }

    // What a stretch is judged on: its audio up to decideFrames() of quiet
    // after its speech (dropping the rest of trailingQuiet), then the quiet
    // that confirms the pause, taken from the stretch's own opening quiet.
    // The decoder sees a phrase closed by as much quiet as the segmenter
    // waits for, as it would at the end of the stretch, but can be judged
    // before that quiet has been heard.
    // Samples of a stretch ending in trailingQuiet quiet frames that come
    // before the point where it is judged.
    std::size_t decidedLength(std::size_t samples, int trailingQuiet) const
    {
        const std::size_t drop = std::size_t(std::max(0, trailingQuiet - decideFrames())) * SpeechSegmenter::kFrame;
        return samples > drop ? samples - drop : 0;
    }

    std::vector<std::int16_t> judgedAudio(const std::vector<std::int16_t>& audio, int trailingQuiet) const
    {
        const std::size_t keep = decidedLength(audio.size(), trailingQuiet);
        const std::size_t confirm = std::size_t(std::max(0, segmenter.endSilenceFrames() - decideFrames())) *
                                    SpeechSegmenter::kFrame;
        const std::size_t pad = std::min({confirm, segmenter.quietLead(), keep});
        std::vector<std::int16_t> out(audio.begin(), audio.begin() + std::ptrdiff_t(keep));
        out.insert(out.end(), audio.begin(), audio.begin() + std::ptrdiff_t(pad));
        return out;
    }

    void closeUtterance(const std::vector<std::int16_t>& audio, int trailingQuiet)
    {
        const StretchEvidence stretch = stretchEvidence();
        UtteranceReport r;
        StretchEvidence& evidence = r;
        // The rules on the stretch alone first: most of continuous talk is
        // refused there, before any decoding.
        if (policy.judge(stretch).refused())
            evidence = stretch;
        // The early evidence stands when no speech came after it.
        else if (earlySamples == decidedLength(audio.size(), trailingQuiet))
            evidence = std::move(early);
        else
            evidence = measure(judgedAudio(audio, trailingQuiet), stretch);
        earlySamples = 0;
        r.frames = stretch.frames;
        r.quietBefore = stretch.quietBefore;
        const Verdict verdict = policy.judge(r);
        r.accepted = verdict.accepted;
        r.rejectedBy = verdict.refused() ? verdict.refusedBy->refusal : "";
        r.refusingRule = verdict.refused() ? verdict.refusedBy->name : "";
        r.endSample = consumed;
        if (observer)
            observer(r);
        // Every stretch began with speech-started; a refused one ends it too.
        if (r.accepted) {
            const auto idx = static_cast<std::size_t>(r.phraseIndex);
            if (phraseAccepted)
                phraseAccepted(idx, grammar.text(idx));
        } else if (phraseRefused) {
            phraseRefused();
        }
    }

    void process(const std::int16_t* pcm, std::size_t count)
    {
        if (!grammarReady) {
            consumed += count;
            return;
        }
        // One frame at a time so that each report carries its own position.
        constexpr std::size_t kChunk = SpeechSegmenter::kFrame;
        while (count > 0) {
            const std::size_t n = std::min(count, kChunk);
            consumed += n;
            segmenter.process(
                pcm, n,
                [this] {
                    if (speechStarted)
                        speechStarted();
                },
                [this](const std::vector<std::int16_t>& audio) { closeUtterance(audio, segmenter.closingQuiet()); });
            // Judged as soon as the speech has been followed by enough
            // quiet; if the speaker goes on, the verdict is dropped.
            if (segmenter.quietRun() == decideFrames()) {
                const StretchEvidence stretch = stretchEvidence();
                if (!policy.judge(stretch).refused()) {
                    early = measure(judgedAudio(segmenter.openAudio(), decideFrames()), stretch);
                    earlySamples = segmenter.openAudio().size();
                }
            }
            pcm += n;
            count -= n;
        }
        throwFailure();
    }

    void finish()
    {
        if (!grammarReady)
            return;
        const int trailingQuiet = segmenter.quietRun();
        segmenter.finish([&](const std::vector<std::int16_t>& audio) { closeUtterance(audio, trailingQuiet); });
        throwFailure();
    }

    void throwFailure()
    {
        if (failure.empty())
            return;
        const std::string what = std::move(failure);
        failure.clear();
        throw SphinxError(what);
    }
};

SphinxDecoder::SphinxDecoder(DecoderOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

SphinxDecoder::SphinxDecoder(const std::vector<std::string>& phrases, DecoderOptions options)
    : SphinxDecoder(std::move(options))
{
    setPhrases(phrases);
}

SphinxDecoder::~SphinxDecoder()
{
    if (impl_)
        impl_->abandonUtterance();
}

void SphinxDecoder::setPhrases(const std::vector<std::string>& phrases) { impl_->setPhrases(phrases); }
const std::vector<std::string>& SphinxDecoder::unheardPhrases() const { return impl_->grammar.unheard(); }
const std::vector<std::string>& SphinxDecoder::unknownWords() const { return impl_->grammar.unknownWords(); }
const std::vector<std::string>& SphinxDecoder::longPhrases() const { return impl_->grammar.tooLong(); }
std::size_t SphinxDecoder::hearablePhraseCount() const { return impl_->grammar.hearable(); }

int SphinxDecoder::phraseIndexOf(const std::string& spoken) const
{
    return impl_->grammar.indexOfText(spoken, *impl_->engineWords, impl_->fromDictionary());
}
void SphinxDecoder::onSpeechStarted(SpeechStarted cb) { impl_->speechStarted = std::move(cb); }
void SphinxDecoder::onPhraseAccepted(PhraseAccepted cb) { impl_->phraseAccepted = std::move(cb); }
void SphinxDecoder::onPhraseRefused(PhraseRefused cb) { impl_->phraseRefused = std::move(cb); }
void SphinxDecoder::onUtterance(UtteranceObserver cb) { impl_->observer = std::move(cb); }
void SphinxDecoder::process(const std::int16_t* pcm, std::size_t count) { impl_->process(pcm, count); }

void SphinxDecoder::finish() { impl_->finish(); }

void SphinxDecoder::reset() { impl_->abandonUtterance(); }
bool SphinxDecoder::inSpeech() const { return impl_->segmenter.inSpeech(); }
std::uint64_t SphinxDecoder::samplesConsumed() const { return impl_->consumed; }

} // namespace qm::sphinx
