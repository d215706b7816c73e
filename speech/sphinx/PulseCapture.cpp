/*
 * Captures microphone audio through PulseAudio's blocking simple API on one worker thread. start()
 * opens the default source, hands the stream to the thread and returns. The thread reads 20 ms
 * buffers into sink and reports a failed read through lost. It then reopens until the source is
 * back and calls found once sound flows again. stop() sets the atomic flag, joins the thread and
 * frees the stream, so only the thread touches the stream while it runs.
 */
#include "speech/sphinx/PulseCapture.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <chrono>
#include <stdexcept>
#include <utility>

namespace qm {

struct PulseCapture::Stream {
    pa_simple* pa = nullptr;
    ~Stream()
    {
        if (pa)
            pa_simple_free(pa);
    }
};

namespace {

pa_simple* openSource(const std::string& appName, int& err)
{
    pa_sample_spec format{};
    format.format = PA_SAMPLE_S16LE;
    format.rate = 16000;
    format.channels = 1;
    // Small fragments keep the delay between speech and decoding short: the
    // end of a command is only seen once the fragment holding it arrives.
    pa_buffer_attr attr{};
    // The all-ones value leaves the maximum buffer length to the server.
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.fragsize = 640; // 20 ms
    return pa_simple_new(nullptr, appName.c_str(), PA_STREAM_RECORD, nullptr, "voice commands", &format, nullptr, &attr,
                         &err);
}

} // namespace

PulseCapture::PulseCapture(std::string appName) : appName_(std::move(appName)) {}

PulseCapture::~PulseCapture() { stop(); }

std::string PulseCapture::start(Sink sink, Lost lost, Found found)
{
    // A second start() stops the first thread, so two threads never read one stream.
    stop();
    int err = 0;
    auto stream = std::make_unique<Stream>();
    stream->pa = openSource(appName_, err);
    std::string missing;
    if (!stream->pa) {
        missing = std::string("cannot open the microphone: ") + pa_strerror(err);
        // Without found the caller could not learn when the microphone appears, so a missing
        // source throws. With found, the message is returned and the thread waits for the source.
        if (!found)
            throw std::runtime_error(missing);
    }
    stream_ = std::move(stream);
    stopping_ = false;
    thread_ = std::thread([this, sink = std::move(sink), lost = std::move(lost), found = std::move(found)] {
        constexpr std::size_t kSamples = 320; // 20 ms
        // Told once sound flows after the source was missing or lost.
        bool tell = !stream_->pa;
        // A false reopen() means stop() came first, and the thread ends without reading.
        if (!stream_->pa && !reopen())
            return;
        while (!stopping_) {
            // A new buffer for each read, since each one is moved into sink.
            std::vector<std::int16_t> buf(kSamples);
            int e = 0;
            if (pa_simple_read(stream_->pa, buf.data(), buf.size() * sizeof(std::int16_t), &e) >= 0) {
                if (tell && found)
                    found();
                tell = false;
                sink(std::move(buf));
                continue;
            }
            if (lost)
                lost(pa_strerror(e));
            tell = true;
            // When reopen() gives up because of stop(), stopping_ is set and the loop ends.
            reopen();
        }
    });
    return missing;
}

// On the worker thread, which alone uses the stream while it runs.
bool PulseCapture::reopen()
{
    if (stream_->pa)
        pa_simple_free(stream_->pa);
    stream_->pa = nullptr;
    while (!stopping_) {
        // Ten 100 ms waits give the one-second retry. Checking stopping_ between them keeps stop()
        // from waiting a full second.
        for (int i = 0; i < 10 && !stopping_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        int err = 0;
        if (!stopping_ && (stream_->pa = openSource(appName_, err)))
            return true;
    }
    return false;
}

void PulseCapture::stop()
{
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    // Reset only after the join, since the thread reads stream_ until it ends.
    stream_.reset();
}

std::unique_ptr<AudioCapture> MakeMicrophone() { return std::make_unique<PulseCapture>(); }

} // namespace qm
