/*
 * Builds the mono test signals that the speech detection tests feed in. Spoken paragraphs come
 * from espeak-ng. They are resampled to 32-bit float WAV by sox, read back and joined, and the
 * result is cached per whole-number rate. Every other signal is computed in code from the sample
 * index and a seeded xorshift generator, so each call with the same arguments gives the same
 * samples.
 */
#include "common/SpeechTestSignals.h"

#include "common/TestAudio.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <unistd.h>

namespace speechsignals
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// One paragraph to speak: the espeak-ng voice name, the speed in words per minute and the text;
// the paragraphs are joined in the order listed.
struct Voice
{
    const char* voice;
    int wordsPerMinute;
    const char* text;
};

const Voice paragraphs[] = {
    {"en-us", 160,
     "Good evening, and welcome to the news at nine. Heavy rain is expected across the north of the "
     "country tonight, and drivers are advised to take care on the roads. In the city, the council has "
     "approved plans for a new bridge over the river, which should open in two years."},
    {"en-gb", 175,
     "I went down to the harbour this morning to watch the boats come in. The fishermen were sorting "
     "their catch, and the gulls were circling overhead, waiting for a chance to steal something. It "
     "was cold, but the sky was clear and the light was beautiful."},
    {"en-us+f3", 150,
     "Could you tell me how to get to the railway station? Turn left at the second set of traffic "
     "lights, then keep going straight until you see the old church. The station is just behind it, "
     "you really cannot miss it."},
    {"en-gb-x-rp+m3", 185,
     "Ladies and gentlemen, the meeting will begin in five minutes. Please make sure your phones are "
     "switched off, and take a copy of the agenda from the table by the door. We have a lot to get "
     "through this afternoon, so let us try to keep to time."},
};

// Wraps the text in single quotes for the shell; an embedded quote becomes '\'' (close, escaped
// quote, reopen), so it's turns into 'it'\''s'.
std::string quoted (const std::string& s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string ("'\\''") : std::string (1, c);
    return out + "'";
}

// Any non-zero status from std::system, a missing tool included, throws with the whole command in
// the message.
void run (const std::string& command)
{
    if (std::system (command.c_str()) != 0)
        throw std::runtime_error ("test signal command failed: " + command);
}

std::vector<float> makeSentences (double sampleRate)
{
    namespace fs = std::filesystem;
    // The folder name carries the process id, so test programs running at the same time write
    // separate files.
    const fs::path folder = fs::path (KESTRA_TEST_TMP) / ("speech-" + std::to_string (::getpid()));
    fs::create_directories (folder);
    std::vector<float> all;
    int index = 0;
    for (const Voice& p : paragraphs)
    {
        const fs::path spoken = folder / ("spoken" + std::to_string (index) + ".wav");
        const fs::path resampled = folder / ("resampled" + std::to_string (index) + ".wav");
        ++index;
        run ("espeak-ng -v " + quoted (p.voice) + " -s " + std::to_string (p.wordsPerMinute) + " -w " +
             quoted (spoken.string()) + " " + quoted (p.text) + " >/dev/null 2>&1");
        // The rate is cut to an integer for sox, so 44100.7 becomes 44100; the output is written
        // as 32-bit floating-point samples.
        run ("sox " + quoted (spoken.string()) + " -r " + std::to_string ((int)sampleRate) +
             " -b 32 -e floating-point " + quoted (resampled.string()) + " >/dev/null 2>&1");
        const testaudio::Buffer b = testaudio::readWav (resampled.string());
        // Only the first channel of each resampled file is kept.
        all.insert (all.end(), b.samples.at (0).begin(), b.samples.at (0).end());
    }
    std::error_code ignored;
    // Removal errors are ignored; a throw from run leaves the folder in place.
    fs::remove_all (folder, ignored);
    return all;
}

// A 32-bit xorshift generator with shifts 13, 17 and 5; a state of zero stays zero, and then every
// value is -1.
struct Random
{
    unsigned state;
    double next() // uniform in [-1, 1)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Dividing by 2^31 and subtracting 1 maps state 0 to -1 and 2^32-1 to just under 1.
        return (double)state / 2147483648.0 - 1.0;
    }
};

// The sum is scaled by 0.6 so that two loud signals stay in range; the result keeps a's length,
// and samples of a beyond b's end are left unscaled.
std::vector<float> mixed (std::vector<float> a, const std::vector<float>& b)
{
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        a[i] = 0.6f * (a[i] + b[i]);
    return a;
}

std::size_t length (double sampleRate, double seconds)
{
    // Rounded to the nearest sample, e.g. 44100 Hz for 0.5 s gives 22050.
    return (std::size_t)std::llround (sampleRate * seconds);
}
} // namespace

std::vector<float> spokenSentences (double sampleRate)
{
    // Keyed by the truncated rate; an entry is made on the first request for that rate and copied
    // out on each call, and an empty result is made again on the next call.
    static std::map<int, std::vector<float>> cache;
    auto& entry = cache[(int)sampleRate];
    if (entry.empty())
        entry = makeSentences (sampleRate);
    return entry;
}

std::vector<float> sineTone (double sampleRate, double frequency, double seconds)
{
    std::vector<float> out (length (sampleRate, seconds));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = (float)(0.25 * std::sin (2.0 * pi * frequency * (double)i / sampleRate));
    return out;
}

std::vector<float> whiteNoise (double sampleRate, double seconds, unsigned seed)
{
    Random r{seed};
    std::vector<float> out (length (sampleRate, seconds));
    for (float& v : out)
        v = (float)(0.2 * r.next());
    return out;
}

// Three one-pole filters of the same white noise are summed with a little of the raw noise, then
// scaled by 0.08.
std::vector<float> pinkNoise (double sampleRate, double seconds, unsigned seed)
{
    // Paul Kellet's economy filter: close enough to -3 dB per octave for a test signal.
    Random r{seed};
    std::vector<float> out (length (sampleRate, seconds));
    double b0 = 0, b1 = 0, b2 = 0;
    for (float& v : out)
    {
        const double white = r.next();
        b0 = 0.99765 * b0 + white * 0.0990460;
        b1 = 0.96300 * b1 + white * 0.2965164;
        b2 = 0.57000 * b2 + white * 1.0526913;
        v = (float)(0.08 * (b0 + b1 + b2 + white * 0.1848));
    }
    return out;
}

std::vector<float> chordSequence (double sampleRate, double seconds)
{
    // Root-position chords of a I-vi-IV-V progression, as semitones above A3.
    const int chords[4][4] = {{3, 7, 10, 15}, {0, 3, 7, 12}, {8, 12, 15, 20}, {10, 14, 17, 22}};
    std::vector<float> out (length (sampleRate, seconds));
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const double t = (double)i / sampleRate;
        // Whole seconds modulo 4 choose the chord, so the chord changes each second and the
        // sequence repeats every 4 s.
        const int chord = (int)t % 4;
        const double sinceChange = t - std::floor (t);
        // The envelope rises linearly over 20 ms and then decays from 1 toward 0.6; at 10 ms it is
        // about 0.5 × 0.99 ≈ 0.49.
        const double envelope =
            std::min (1.0, sinceChange / 0.02) * (0.6 + 0.4 * std::exp (-3.0 * sinceChange));
        double sum = 0.0;
        for (int note = 0; note < 4; ++note)
        {
            // For example, 3 semitones above 220 Hz gives about 261.6 Hz; each note adds six
            // harmonics weighted 1/h².
            const double f = 220.0 * std::pow (2.0, chords[chord][note] / 12.0);
            for (int h = 1; h <= 6; ++h)
                sum += std::sin (2.0 * pi * f * h * t) / (h * h);
        }
        out[i] = (float)(0.08 * envelope * sum);
    }
    return out;
}

std::vector<float> drumPattern (double sampleRate, double seconds)
{
    Random r{23};
    std::vector<float> out (length (sampleRate, seconds));
    // A beat of 0.5 s gives 120 per minute; a bar holds four beats, with kicks on beats 0 and 2
    // and snares on 1 and 3.
    const double beat = 0.5;
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const double t = (double)i / sampleRate;
        const double inBar = std::fmod (t, 4 * beat);
        const double sinceBeat = std::fmod (t, beat);
        const double sinceEighth = std::fmod (t, beat / 2);
        const int beatIndex = (int)(inBar / beat);
        double v = 0.0;
        if (beatIndex == 0 || beatIndex == 2) // kick: a falling low sine
        {
            // The kick's pitch starts at 140 Hz when the beat begins and falls toward 50 Hz.
            const double f = 50.0 + 90.0 * std::exp (-sinceBeat * 30.0);
            v += 0.7 * std::exp (-sinceBeat * 12.0) * std::sin (2.0 * pi * f * sinceBeat);
        }
        else // snare: a noise burst over a short tone
            v += std::exp (-sinceBeat * 25.0) *
                 (0.4 * r.next() + 0.2 * std::sin (2.0 * pi * 190.0 * sinceBeat));
        // A hi-hat noise tick falls every eighth note, every 0.25 s.
        v += 0.12 * std::exp (-sinceEighth * 80.0) * r.next(); // hi-hat
        out[i] = (float)(0.5 * v);
    }
    return out;
}

std::vector<Named> nonSpeechSignals (double sampleRate, double seconds)
{
    // Each entry calls its generator afresh; the mixed entry generates chords and drums again
    // rather than reusing the entries above.
    return {
        {"sine 1 kHz", sineTone (sampleRate, 1000.0, seconds)},
        {"sine 220 Hz", sineTone (sampleRate, 220.0, seconds)},
        {"white noise", whiteNoise (sampleRate, seconds)},
        {"pink noise", pinkNoise (sampleRate, seconds)},
        {"chords", chordSequence (sampleRate, seconds)},
        {"drums", drumPattern (sampleRate, seconds)},
        {"chords and drums", mixed (chordSequence (sampleRate, seconds), drumPattern (sampleRate, seconds))},
    };
}

std::vector<float> interleaveStereo (const std::vector<float>& mono)
{
    // The output is twice the input's length, with each sample copied to the left and right slots.
    std::vector<float> out (mono.size() * 2);
    for (std::size_t i = 0; i < mono.size(); ++i)
        out[2 * i] = out[2 * i + 1] = mono[i];
    return out;
}
} // namespace speechsignals
