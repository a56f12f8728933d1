// The dialogue-gated meter with the real speech classifier on generated programme material: spoken
// sentences from espeak-ng (resampled with sox), a quiet music-like bed and silent gaps.
#include "SpeechGatedTestSupport.h"
#include "common/SpeechTestSignals.h"

#include "metering/TimeAlignedLoudnessMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace vantor;
using namespace speechgatedtest;

namespace
{
constexpr double rate = 48000.0;

testaudio::Buffer stereoOf (const std::vector<float>& mono, double gainDb)
{
    testaudio::Buffer audio;
    audio.sampleRate = rate;
    std::vector<float> scaled (mono);
    const float gain = float (testaudio::dbToGain (gainDb));
    for (auto& sample : scaled)
        sample *= gain;
    audio.samples = {scaled, scaled};
    return audio;
}

// Adds b into a (a keeps its length).
void mixInto (testaudio::Buffer& a, const testaudio::Buffer& b)
{
    for (size_t c = 0; c < a.numChannels(); ++c)
        for (size_t n = 0; n < a.numFrames() && n < b.numFrames(); ++n)
            a.samples[c][n] += b.samples[c][n];
}

testaudio::Buffer section (const testaudio::Buffer& audio, size_t from, size_t length)
{
    testaudio::Buffer part;
    part.sampleRate = audio.sampleRate;
    for (const auto& channel : audio.samples)
        part.samples.emplace_back (channel.begin() + std::ptrdiff_t (from),
                                   channel.begin() + std::ptrdiff_t (from + length));
    return part;
}

const std::vector<float>& speech()
{
    static const std::vector<float> sentences = speechsignals::spokenSentences (rate);
    return sentences;
}

// The music-like bed: chords and drums, as long as asked.
testaudio::Buffer bed (double seconds, double gainDb)
{
    auto music = speechsignals::chordSequence (rate, seconds);
    const auto drums = speechsignals::drumPattern (rate, seconds);
    for (size_t n = 0; n < music.size() && n < drums.size(); ++n)
        music[n] = 0.7f * music[n] + 0.3f * drums[n];
    return stereoOf (music, gainDb);
}

float programmeLoudness (const testaudio::Buffer& audio);
float programmeLoudnessOfBed();

// The bed, the given number of LU below a loudness.
testaudio::Buffer bedBelow (double seconds, float loudness, double distance)
{
    static const float unitLoudness = programmeLoudnessOfBed();
    return bed (seconds, double (loudness - unitLoudness) - distance);
}

struct Dialogue
{
    float integrated;
    float share;
};

Dialogue measureDialogue (const testaudio::Buffer& audio)
{
    Settings s;
    s.factory = &vantor::Metering::createDialogueDetector;
    Meter meter;
    meter.prepare (parametersFor (s), true);
    measureFromZero (meter, audio);
    return {integratedOf (meter), meter.getAuxOutput (Meter::speechContentInPercent())};
}

// Integrated loudness with the relative gate of −10 LU, on blocks of 400 ms every 100 ms.
float programmeLoudness (const testaudio::Buffer& audio)
{
    using M = vantor::Metering::TimeAlignedLoudnessMeter;
    ParameterMap map;
    map.set (M::sampleRate(), float (rate));
    map.set (M::channelLayout(), cref (SurroundChannelLayout::getStereoLayout()));
    map.set (M::hopSize(), 4800u);
    map.set (M::numHopsPerBlock(), 4u);
    map.set (M::absoluteGatingThresholdInLUFS(), -70.0f);
    map.set (M::relativeGatingThresholdInLU(), -10.0f);
    M meter;
    meter.prepare (map, true);
    M::Block hop (SurroundChannelLayout::getStereoLayout(), NumElementsSpecification (4800));
    for (size_t start = 0; start + 4800 <= audio.numFrames(); start += 4800)
    {
        for (int c = 0; c < 2; ++c)
            std::copy_n (audio.samples[size_t (c)].data() + start, 4800, hop.getChannelData (c));
        meter.processChecked (hop, NoInputOrOutput);
    }
    return meter.getAuxOutput (M::integratedLoudnessInLUFS());
}
float programmeLoudnessOfBed()
{
    return programmeLoudness (bed (20.0, 0.0));
}
} // namespace

TEST (SpeechGatedLoudnessEndToEnd, DialogueOverAQuietBedReadsAsTheSpeechAlone)
{
    const auto spoken = stereoOf (speech(), 0.0);
    const double seconds = double (spoken.numFrames()) / rate;
    ASSERT_GT (seconds, 30.0);
    const float speechAlone = programmeLoudness (spoken);

    for (double bedLevel : {-30.0, -20.0})
    {
        testaudio::Buffer mixed = spoken;
        mixInto (mixed, bedBelow (seconds, speechAlone, -bedLevel));
        const auto dialogue = measureDialogue (mixed);
        EXPECT_NEAR (dialogue.integrated, speechAlone, 1.0f) << "bed " << bedLevel;
        EXPECT_GT (dialogue.share, 70.0f) << "bed " << bedLevel;
    }
}

TEST (SpeechGatedLoudnessEndToEnd, TheSpeechShareFollowsTheShareOfSpeech)
{
    const auto spoken = stereoOf (speech(), 0.0);
    const float speechAlone = programmeLoudness (spoken);
    // Stretches of 8 s: speech over the bed, or the bed alone, or silence, in the given pattern.
    const size_t stretch = size_t (8.0 * rate);
    struct Case
    {
        const char* pattern; // s: speech over the bed, m: bed alone, 0: silence
        float share;
    };
    std::vector<float> measured;
    for (const Case& c : {Case{"smmm", 25.0f}, Case{"sms0", 50.0f}, Case{"ssms", 75.0f}})
    {
        const std::string pattern = std::string (c.pattern) + c.pattern;
        testaudio::Buffer audio = testaudio::silence (rate, 2, 0.0);
        size_t speechPosition = 0;
        for (char kind : pattern)
        {
            testaudio::Buffer part = bedBelow (8.0, speechAlone, 20.0);
            if (kind == '0')
                part = testaudio::silence (rate, 2, 8.0);
            if (kind == 's')
            {
                if (speechPosition + stretch > spoken.numFrames())
                    speechPosition = 0;
                testaudio::Buffer words = section (spoken, speechPosition, stretch);
                speechPosition += stretch;
                mixInto (words, part);
                part = words;
            }
            audio.append (part);
        }
        const auto dialogue = measureDialogue (audio);
        // The classifier decides on 0.512 s with a few seconds of context: the edges of each stretch
        // may go either way.
        EXPECT_NEAR (dialogue.share, c.share, 15.0f) << c.pattern;
        // Every edge adds blocks that are partly speech and partly bed, and the pauses between
        // sentences count as speech: with many edges the reading drops somewhat.
        EXPECT_NEAR (dialogue.integrated, speechAlone, 2.0f) << c.pattern;
        measured.push_back (dialogue.share);
    }
    EXPECT_LT (measured[0], measured[1]);
    EXPECT_LT (measured[1], measured[2]);
}
