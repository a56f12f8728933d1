/*
 * Produces and reads the test signals shared by the tests. Each buffer that the reader and the
 * generators return holds one equal-length vector per channel, which numFrames relies on, since it
 * measures only the first channel. readWav walks the RIFF chunks, takes the format from fmt and
 * the samples from data, and converts each sample to float; writeWav writes 32-bit float. The data
 * folders come from a compile-time constant or, for the EBU files, an environment variable.
 */
#include "common/TestAudio.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include <sys/stat.h>

namespace testaudio
{
void Buffer::append (const Buffer& other)
{
    // An empty buffer takes the other whole, sample rate included, so a loop can start from a
    // default Buffer without a channel-count clash.
    if (samples.empty())
    {
        *this = other;
        return;
    }
    if (other.numChannels() != numChannels())
        throw std::runtime_error ("append: channel counts differ");
    for (size_t c = 0; c < numChannels(); ++c)
        samples[c].insert (samples[c].end(), other.samples[c].begin(), other.samples[c].end());
}

std::string sharedDir() { return KESTRA_SHARED_DIR; }
std::string ebuDir()
{
    // An unset or empty variable falls back to the shared folder. The result is returned only if
    // it names an existing directory, so callers test for an empty string to skip.
    const char* fromEnvironment = std::getenv ("KESTRA_EBU_DIR");
    const std::string dir = fromEnvironment != nullptr && *fromEnvironment != 0 ? std::string (fromEnvironment)
                                                                               : sharedDir() + "/testdata/ebu";
    struct stat info = {};
    return ::stat (dir.c_str(), &info) == 0 && S_ISDIR (info.st_mode) ? dir : std::string();
}

std::string ebuFile (const std::string& name) { return ebuDir() + "/" + name; }

namespace
{
// The top byte is widened to uint32_t before the shift by 24, so the shift never reaches the sign
// bit of a promoted int.
uint32_t le32 (const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t) p[3] << 24); }
uint16_t le16 (const unsigned char* p) { return (uint16_t) (p[0] | (p[1] << 8)); }
} // namespace

Buffer readWav (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    if (!in)
        throw std::runtime_error ("cannot open " + path);
    std::vector<unsigned char> data ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    if (data.size() < 12 || std::memcmp (data.data(), "RIFF", 4) != 0 || std::memcmp (data.data() + 8, "WAVE", 4) != 0)
        throw std::runtime_error ("not a WAV file: " + path);

    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const unsigned char* pcm = nullptr;
    size_t pcmBytes = 0;
    // Walks the chunks after the 12-byte RIFF header, each with an 8-byte id and size header. The
    // last fmt and data chunks seen win, and other chunks are skipped.
    for (size_t pos = 12; pos + 8 <= data.size();)
    {
        uint32_t size = le32 (&data[pos + 4]);
        const unsigned char* body = &data[pos + 8];
        size_t available = data.size() - pos - 8;
        if (std::memcmp (&data[pos], "fmt ", 4) == 0 && size >= 16 && available >= 16)
        {
            format = le16 (body);
            channels = le16 (body + 2);
            rate = le32 (body + 4);
            bits = le16 (body + 14);
            // For the extensible format, the real format code opens the sub-format field 24 bytes
            // into the fmt body, so the check below sees 1 or 3.
            if (format == 0xFFFE && size >= 26)
                format = le16 (body + 24);
        }
        else if (std::memcmp (&data[pos], "data", 4) == 0)
        {
            pcm = body;
            // A data chunk claiming more than the file holds is cut to the bytes present.
            pcmBytes = std::min<size_t> (size, available);
        }
        // A chunk of odd size is followed by one pad byte, so the step is rounded up to even.
        pos += 8 + size + (size & 1);
    }
    if (pcm == nullptr || channels == 0 || !((format == 1 && (bits == 16 || bits == 24 || bits == 32)) || (format == 3 && bits == 32)))
        throw std::runtime_error ("unsupported WAV format: " + path);

    const size_t bytesPerSample = bits / 8;
    // Trailing bytes that do not fill a whole frame are dropped. For example, 24-bit stereo uses 6
    // bytes per frame, so 605 bytes give 100 frames.
    const size_t frames = pcmBytes / (bytesPerSample * channels);
    Buffer b;
    b.sampleRate = rate;
    b.samples.assign (channels, std::vector<float> (frames));
    for (size_t f = 0; f < frames; ++f)
        for (size_t c = 0; c < channels; ++c)
        {
            const unsigned char* p = pcm + (f * channels + c) * bytesPerSample;
            float v = 0;
            // Integers are scaled by 2^(bits-1): a 16-bit 0x8000 gives -32768 / 32768 = -1.0. For
            // 24 bits, the three bytes go to the top of a 32-bit word and are shifted back to
            // sign-extend, so bytes 00 00 80 give -8388608 and -1.0.
            if (format == 3)
                std::memcpy (&v, p, 4);
            else if (bits == 16)
                v = (int16_t) le16 (p) / 32768.0f;
            else if (bits == 24)
                v = (float) ((int32_t) ((uint32_t) p[0] << 8 | (uint32_t) p[1] << 16 | (uint32_t) p[2] << 24) >> 8) / 8388608.0f;
            else
                v = (float) ((double) (int32_t) le32 (p) / 2147483648.0);
            b.samples[c][f] = v;
        }
    return b;
}

void writeWav (const std::string& path, const Buffer& b)
{
    std::ofstream out (path, std::ios::binary);
    auto put32 = [&] (uint32_t v) { out.put ((char) (v & 255)).put ((char) ((v >> 8) & 255)).put ((char) ((v >> 16) & 255)).put ((char) (v >> 24)); };
    auto put16 = [&] (uint16_t v) { out.put ((char) (v & 255)).put ((char) (v >> 8)); };
    const uint32_t ch = (uint32_t) b.numChannels(), frames = (uint32_t) b.numFrames();
    // The output is always 4 bytes per sample. For example, 2 channels of 48000 frames give 384000
    // data bytes.
    const uint32_t dataBytes = frames * ch * 4;
    // The RIFF size counts everything after its own field: 4 for WAVE, 24 for the fmt chunk and 8
    // for the data header, hence 36 + dataBytes.
    out.write ("RIFF", 4); put32 (36 + dataBytes); out.write ("WAVE", 4);
    out.write ("fmt ", 4); put32 (16); put16 (3); put16 ((uint16_t) ch); put32 ((uint32_t) b.sampleRate);
    put32 ((uint32_t) b.sampleRate * ch * 4); put16 ((uint16_t) (ch * 4)); put16 (32);
    out.write ("data", 4); put32 (dataBytes);
    for (uint32_t f = 0; f < frames; ++f)
        for (uint32_t c = 0; c < ch; ++c)
            out.write (reinterpret_cast<const char*> (&b.samples[c][f]), 4);
    if (!out)
        throw std::runtime_error ("cannot write " + path);
}

double dbToGain (double db) { return std::pow (10.0, db / 20.0); }

Buffer sine (double sampleRate, size_t channels, double frequency, double peakDbfs, double seconds, double phase)
{
    Buffer b;
    b.sampleRate = sampleRate;
    // Lengths are rounded to the nearest frame: 0.5 s at 48000 Hz gives 24000.
    const size_t n = (size_t) std::llround (seconds * sampleRate);
    const double amp = dbToGain (peakDbfs);
    std::vector<float> one (n);
    for (size_t i = 0; i < n; ++i)
        one[i] = (float) (amp * std::sin (2.0 * M_PI * frequency * (double) i / sampleRate + phase));
    // One channel is computed and copied to all the others.
    b.samples.assign (channels, one);
    return b;
}

Buffer silence (double sampleRate, size_t channels, double seconds)
{
    Buffer b;
    b.sampleRate = sampleRate;
    b.samples.assign (channels, std::vector<float> ((size_t) std::llround (seconds * sampleRate), 0.0f));
    return b;
}

Buffer noise (double sampleRate, size_t channels, double rmsDbfs, double seconds, uint32_t seed)
{
    Buffer b;
    b.sampleRate = sampleRate;
    const size_t n = (size_t) std::llround (seconds * sampleRate);
    // Uniform noise in [-1, 1) has an RMS of 1/sqrt(3).
    const double amp = dbToGain (rmsDbfs) * std::sqrt (3.0);
    // A zero seed is replaced by 1, since xorshift started at zero stays at zero.
    uint32_t s = seed ? seed : 1;
    b.samples.assign (channels, std::vector<float> (n));
    // One generator runs through the channels in turn, so each channel gets different noise.
    for (auto& ch : b.samples)
        for (auto& v : ch)
        {
            s ^= s << 13; s ^= s >> 17; s ^= s << 5;
            // s lies in 1..2^32-1, so s / 2^31 - 1 falls in (-1, 1). For example, at -20 dBFS RMS,
            // amp is 0.1 * sqrt(3), about 0.173.
            v = (float) (amp * ((double) s / 2147483648.0 - 1.0));
        }
    return b;
}
} // namespace testaudio
