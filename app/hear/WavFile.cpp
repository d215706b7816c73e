/*
 * Turns a RIFF/WAVE image into 16-bit samples, taking only 16000 Hz mono 16-bit PCM.
 * readWav16kMono loads the whole file into memory, hands it to parseWav16kMono and puts the path
 * in front of any WavError it throws. The parser walks the chunks from byte 12, notes the format
 * chunk, and at the first data chunk checks that format and decodes the samples; describe turns
 * the format it found into the text of the refusal.
 */
#include "WavFile.h"

#include <fstream>
#include <iterator>

namespace qm::hear {

namespace {

// Reads four little-endian bytes, so the caller must have checked that four are there; for example
// the bytes 0x80 0x3E 0x00 0x00 give 16000.
std::uint32_t le32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

} // namespace

std::string describe(const WavFormat& f)
{
    std::string s = std::to_string(f.sampleRate);
    s.append(" Hz ");
    if (f.channels == 1)
        s += "mono";
    else if (f.channels == 2)
        s += "stereo";
    else
        s.append(std::to_string(f.channels)).append("-channel");
    s.append(" ").append(std::to_string(f.bitsPerSample)).append("-bit");
    // PCM (1) adds nothing, so a PCM format reads as "16000 Hz mono 16-bit".
    switch (f.encoding) {
    case 1:
        break;
    case 3:
        s += " float";
        break;
    case 6:
        s += " A-law";
        break;
    case 7:
        s += " mu-law";
        break;
    default:
        s.append(" (encoding ").append(std::to_string(f.encoding)).append(")");
        break;
    }
    return s;
}

std::vector<std::int16_t> parseWav16kMono(const std::vector<unsigned char>& bytes, WavFormat* found)
{
    const std::size_t size = bytes.size();
    const unsigned char* b = bytes.data();
    if (size < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
        std::string(bytes.begin() + 8, bytes.begin() + 12) != "WAVE")
        throw WavError("not a RIFF/WAVE file");

    bool haveFormat = false;
    WavFormat f;
    std::size_t pos = 12;
    // Each chunk has an 8-byte header, a 4-byte id and a 4-byte little-endian length, so the walk
    // stops once fewer than 8 bytes are left.
    while (pos + 8 <= size) {
        const std::string id(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                             bytes.begin() + static_cast<std::ptrdiff_t>(pos + 4));
        const std::uint32_t len = le32(b + pos + 4);
        const std::size_t body = pos + 8;
        const std::size_t avail = size - body;
        if (id == "fmt ") {
            // Sixteen bytes are needed to reach bitsPerSample, which sits at offset 14.
            if (len < 16 || avail < 16)
                throw WavError("format chunk is truncated");
            f.encoding = le16(b + body);
            f.channels = le16(b + body + 2);
            f.sampleRate = le32(b + body + 4);
            f.bitsPerSample = le16(b + body + 14);
            // WAVE_FORMAT_EXTENSIBLE keeps the real encoding in its sub-format.
            if (f.encoding == 0xFFFE && len >= 26 && avail >= 26)
                f.encoding = le16(b + body + 24);
            haveFormat = true;
            // Set at each format chunk, so the caller sees the format even when the data check
            // throws.
            if (found)
                *found = f;
        } else if (id == "data") {
            if (!haveFormat)
                throw WavError("data comes before the format chunk");
            if (f.encoding != 1 || f.channels != 1 || f.sampleRate != 16000 || f.bitsPerSample != 16)
                throw WavError("audio is " + describe(f) + "; 16000 Hz mono 16-bit PCM is required");
            // Streamed recordings may leave the length unset (0 or ~0):
            // take what the file holds.
            std::size_t n = len;
            if (n == 0 || n > avail)
                n = avail;
            // A trailing odd byte is dropped: with n of 5, two samples are read.
            std::vector<std::int16_t> pcm(n / 2);
            for (std::size_t i = 0; i < pcm.size(); ++i)
                pcm[i] = static_cast<std::int16_t>(le16(b + body + 2 * i));
            return pcm;
        }
        // A chunk that claims more than the file holds ends the walk, and the error then depends
        // on whether a format chunk was seen.
        if (len > avail)
            break;
        // Odd-length chunks carry one pad byte: a chunk at 12 with a length of 3 has its body at
        // 20, and the next chunk starts at 24.
        pos = body + len + (len & 1u);
    }
    if (!haveFormat)
        throw WavError("no format chunk");
    throw WavError("no data chunk");
}

std::vector<std::int16_t> readWav16kMono(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw WavError(path + ": cannot open file");
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw WavError(path + ": read error");
    try {
        return parseWav16kMono(bytes);
    } catch (const WavError& e) {
        throw WavError(path + ": " + e.what());
    }
}

} // namespace qm::hear
