#pragma once
// The microphone as the live engine sees it: buffers of 16 kHz mono 16-bit
// PCM, and word that it went away or came back. It decodes nothing and
// queues nothing: the engine does both. CMake compiles one capture for the
// platform (the sound server on Linux, waveIn on Windows).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class AudioCapture {
public:
    using Sink = std::function<void(std::vector<std::int16_t>)>;
    using Lost = std::function<void(const std::string& reason)>;
    using Found = std::function<void()>;

    virtual ~AudioCapture() = default;

    // Opens the default source and calls sink with every buffer, on a thread
    // of the capture's own, until stop(). Each time the source goes away,
    // lost() is called once, on that thread, before the source is sought
    // again every second; found() is called when sound flows again. With no
    // source at the start, it is sought the same way and the reason is
    // returned; empty when the source opened.
    virtual std::string start(Sink sink, Lost lost, Found found) = 0;
    // Joins the capture's thread: no call comes after it.
    virtual void stop() = 0;
    virtual bool running() const = 0;
};

// The platform's default recording source.
std::unique_ptr<AudioCapture> MakeMicrophone();

} // namespace qm
