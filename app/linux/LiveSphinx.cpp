#include "LiveRecognizer.h"

#include "LiveEngine.h"
#include "QtDesktop.h"

#include "speech/sphinx/PhraseGrammar.h"
#include "speech/sphinx/SphinxRecognizer.h"

#include <QCoreApplication>

namespace qm {

// PocketSphinx on the default PulseAudio source. The engine's calls for the
// UI thread are queued on the application's event loop.
std::unique_ptr<Recognizer> MakeLiveRecognizer()
{
    auto post = [](std::function<void()> call) {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
    };
    auto tell = [](const std::string& text) { QtDesktop().messageBox(text); };
    return std::make_unique<LiveEngine>(std::make_unique<SphinxRecognizer>(), MakeMicrophone(), post, tell,
                                        static_cast<int>(sphinx::PhraseGrammar::kMaxWords));
}

} // namespace qm
