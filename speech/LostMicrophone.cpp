/*
 * Builds the message-box texts for a microphone lost while listening and for one never there, each
 * naming the program and the given reason.
 */
#include "LostMicrophone.h"

#include "DesktopServices.h"

namespace qm {

std::string LostMicrophoneMessage(const std::string& reason)
{
    return std::string(kAppTitle) + " cannot hear commands: the microphone was lost (" + reason +
           "). Listening resumes as soon as it is back.";
}

std::string MissingMicrophoneMessage(const std::string& reason)
{
    return std::string(kAppTitle) + " is not listening: there is no microphone (" + reason +
           "). It listens as soon as one is connected; there is no need to start it again.";
}

} // namespace qm
