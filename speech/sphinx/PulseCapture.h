// Microphone capture through the PulseAudio simple API: the default source,
// 16 kHz mono 16-bit, read on a worker thread in 20 ms buffers. When the
// sound server goes away (a restart of the user's sound service), the source
// is opened again every second until the server is back.
#pragma once

#include "speech/AudioCapture.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace qm {

class PulseCapture : public AudioCapture {
public:
    explicit PulseCapture(std::string appName = "Quillmere Voice Command");
    ~PulseCapture() override; // stops
    PulseCapture(const PulseCapture&) = delete;
    PulseCapture& operator=(const PulseCapture&) = delete;

    // As AudioCapture::start(); without found(), a missing source throws
    // std::runtime_error with PulseAudio's reason instead.
    std::string start(Sink sink, Lost lost, Found found) override;

    void stop() override;
    bool running() const override { return thread_.joinable(); }

private:
    // True once open again; false when stopped first.
    bool reopen();

    std::string appName_;

    struct Stream;
    std::unique_ptr<Stream> stream_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace qm
