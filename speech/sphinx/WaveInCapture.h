// Microphone capture through waveIn (winmm): the default recording device,
// 16 kHz mono 16-bit, read on a worker thread in 30 ms buffers. When the
// device goes away (unplugged, or the sound service restarted), it is opened
// again every second until it is back.
#pragma once

#include "speech/AudioCapture.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace qm {

class WaveInCapture : public AudioCapture {
public:
    WaveInCapture();
    ~WaveInCapture() override; // stops
    WaveInCapture(const WaveInCapture&) = delete;
    WaveInCapture& operator=(const WaveInCapture&) = delete;

    // As AudioCapture::start(); without found(), a missing device throws
    // std::runtime_error with the system's reason instead.
    std::string start(Sink sink, Lost lost, Found found) override;

    void stop() override;
    bool running() const override { return thread_.joinable(); }

private:
    void reopen();

    struct Device;
    std::unique_ptr<Device> device_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace qm
