// The built-in engine: PocketSphinx with the model beside the program, on the
// default recording device through waveIn. The engine's calls for the UI
// thread are posted to a message-only window of that thread.
#include "SpeechEngine.h"

#include "LiveEngine.h"
#include "PostedCalls.h"
#include "Win32Desktop.h"

#include "speech/sphinx/PhraseGrammar.h"
#include "speech/sphinx/SphinxRecognizer.h"

#include <windows.h>

#include <memory>
#include <string>

namespace qm {

std::unique_ptr<Recognizer> MakeSapiEngine();

namespace {

// A base, so that the posted calls' window is made before the engine and
// outlives it: the engine's destructor ends the threads that post to it.
struct WindowThreadCalls {
    PostedCalls calls;
};

class BuiltinEngine : private WindowThreadCalls, public LiveEngine {
public:
    explicit BuiltinEngine(const std::string& modelDir)
        : LiveEngine(
              std::make_unique<SphinxRecognizer>(modelDir), MakeMicrophone(),
              [this](std::function<void()> call) { calls.post(std::move(call)); },
              [](const std::string& text) { Win32Desktop().messageBox(text); },
              static_cast<int>(sphinx::PhraseGrammar::kMaxWords))
    {}
};

} // namespace

std::string ModelDirBesideProgram()
{
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of("\\/");
    return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "\\model";
}

std::unique_ptr<Recognizer> MakeSpeechEngine(EngineKind kind, const std::string& modelDir)
{
    if (kind == EngineKind::Sapi)
        return MakeSapiEngine();
    return std::make_unique<BuiltinEngine>(modelDir.empty() ? ModelDirBesideProgram() : modelDir);
}

} // namespace qm
