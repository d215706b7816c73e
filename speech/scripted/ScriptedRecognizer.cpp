/*
 * A test recognizer: each operation is recorded in calls, then throws if failNext queued a failure
 * for it, else takes effect; spoken phrases raise events only while listening.
 */
#include "ScriptedRecognizer.h"

#include "GrammarReader.h"

#include <algorithm>

namespace qm {

void ScriptedRecognizer::maybeFail(Op op)
{
    // Recorded before the failure check, so a failed call still appears in calls.
    calls.push_back(op);
    auto it = std::find(failures_.begin(), failures_.end(), op);
    if (it == failures_.end())
        return;
    // Only one queued entry is used per call, so failNext(Op::Load, 2) fails exactly the next two
    // loads.
    failures_.erase(it);
    // Indexed by Op's order: Deactivate 0, Load 1, Activate 2.
    static const char* names[] = {"deactivate", "load", "activate"};
    throw RecognizerError(std::string("scripted failure of ") + names[static_cast<int>(op)]);
}

void ScriptedRecognizer::failNext(Op op, int times)
{
    for (int i = 0; i < times; ++i)
        failures_.push_back(op);
}

void ScriptedRecognizer::Deactivate()
{
    maybeFail(Op::Deactivate);
    listening_ = false;
}

void ScriptedRecognizer::GrammarFromFile(const std::string& path)
{
    maybeFail(Op::Load);
    loadedPaths.push_back(path);
    grammar_ = ReadGrammarPhrases(path);
}

void ScriptedRecognizer::Activate()
{
    maybeFail(Op::Activate);
    listening_ = true;
}

void ScriptedRecognizer::say(const std::string& phrase)
{
    startPhrase();
    finishPhrase(phrase);
}

void ScriptedRecognizer::startPhrase()
{
    // Without listening or a handler, the event is dropped silently.
    if (listening_ && events_.PhraseStart)
        events_.PhraseStart(0, 0);
}

void ScriptedRecognizer::finishPhrase(const std::string& phrase)
{
    if (listening_ && events_.PhraseFinish)
        events_.PhraseFinish(0, 0, 0, 0, 0, phrase, std::string(), 0);
}

} // namespace qm
