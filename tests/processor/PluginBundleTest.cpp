/*
 * Loads the built VST 3 bundle at KESTRA_VST3_BUNDLE through the framework's VST 3 hosting, then
 * checks what it reports about itself, its channel layouts, and that every processed block comes
 * back bit for bit as sent. findKestra yields the one description the other tests instantiate
 * from. noise fills the blocks from a seeded generator, so a failing run repeats exactly. sameBits
 * does the comparison.
 */
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

// The built VST 3 bundle, loaded the way a host loads it: through the framework's VST 3 hosting,
// in this process, prepared, run and released again and again.
namespace
{
// Returns null unless the bundle describes exactly one plug-in. It copies that description so it
// outlives the OwnedArray that owns the found ones.
std::unique_ptr<juce::PluginDescription> findKestra (juce::VST3PluginFormat& format)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, KESTRA_VST3_BUNDLE);
    if (found.size() != 1)
        return nullptr;
    return std::make_unique<juce::PluginDescription> (*found[0]);
}

// Samples are uniform in [-1, 1). The caller's generator advances, so successive calls give
// different blocks.
juce::AudioBuffer<float> noise (int channels, int samples, std::mt19937& random)
{
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            b.setSample (ch, i, d (random));
    return b;
}

// Compares raw bits, so even a sign change of zero counts as a difference. It walks a's channels
// and samples, so b must have at least as many of each.
bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch),
                         sizeof (float) * (size_t)a.getNumSamples()) != 0)
            return false;
    return true;
}
} // namespace

TEST (PluginBundle, DescribesItself)
{
    juce::VST3PluginFormat format;
    const auto description = findKestra (format);
    ASSERT_NE (description, nullptr) << KESTRA_VST3_BUNDLE;
    EXPECT_EQ (description->name, "KESTRA");
    EXPECT_EQ (description->manufacturerName, "Vantor");
    EXPECT_EQ (description->version, "1.2.2");
    EXPECT_FALSE (description->isInstrument);
    EXPECT_EQ (description->numInputChannels, 2);
    EXPECT_EQ (description->numOutputChannels, 2);
}

TEST (PluginBundle, PreparedRunAndReleasedRepeatedlyPassingAudioUnchanged)
{
    juce::VST3PluginFormat format;
    const auto description = findKestra (format);
    ASSERT_NE (description, nullptr);

    // A single generator shared by all rounds, seeded so the sequence of blocks is the same on
    // every run.
    std::mt19937 random (11);
    for (int instanceRound = 0; instanceRound < 3; ++instanceRound)
    {
        juce::String error;
        auto plugin = format.createInstanceFromDescription (*description, 48000.0, 512, error);
        ASSERT_NE (plugin, nullptr) << error;
        EXPECT_EQ (plugin->getName(), "KESTRA");
        EXPECT_FALSE (plugin->acceptsMidi());
        ASSERT_EQ (plugin->getBusCount (true), 1);
        EXPECT_EQ (plugin->getBus (true, 0)->getName(), "Main");
        // The only parameter is the bypass switch the VST 3 wrapper adds for every plug-in.
        for (auto* parameter : plugin->getParameters())
            EXPECT_EQ (parameter, plugin->getBypassParameter()) << parameter->getName (64);

        struct Setup
        {
            double rate;
            int blockSize;
            bool offline;
        };
        // Covers odd, one-sample and large blocks, rates from 44.1 to 192 kHz, and both realtime
        // and offline runs, on one instance that is released between setups.
        for (const auto& s :
             {Setup{48000.0, 512, false}, Setup{44100.0, 17, true}, Setup{96000.0, 4096, true},
              Setup{192000.0, 1, true}, Setup{48000.0, 8192, false}})
        {
            plugin->setNonRealtime (s.offline);
            plugin->setRateAndBufferSizeDetails (s.rate, s.blockSize);
            plugin->prepareToPlay (s.rate, s.blockSize);
            for (int k = 0; k < 8; ++k)
            {
                auto buffer = noise (2, s.blockSize, random);
                // processBlock works in place, so the expected bits are copied before the call.
                const auto sent = buffer;
                juce::MidiBuffer midi;
                plugin->processBlock (buffer, midi);
                ASSERT_TRUE (sameBits (buffer, sent)) << s.rate << " " << s.blockSize;
            }
            plugin->releaseResources();
        }
        // Lets the message thread deliver what the instance posted before it is destroyed at the
        // end of the round.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
}

TEST (PluginBundle, OffersTheSurroundLayouts)
{
    juce::VST3PluginFormat format;
    const auto description = findKestra (format);
    ASSERT_NE (description, nullptr);
    juce::String error;
    auto plugin = format.createInstanceFromDescription (*description, 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;

    // Builds a layout with exactly one input bus and one output bus.
    const auto layoutOf = [] (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (
        layoutOf (juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1())));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (
        layoutOf (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono())));

    // The layout must actually be applied before preparing, so the six-channel block below matches
    // the buses.
    ASSERT_TRUE (plugin->setBusesLayout (
        layoutOf (juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1())));
    plugin->setRateAndBufferSizeDetails (48000.0, 256);
    plugin->prepareToPlay (48000.0, 256);
    std::mt19937 random (5);
    auto buffer = noise (6, 256, random);
    const auto sent = buffer;
    juce::MidiBuffer midi;
    plugin->processBlock (buffer, midi);
    EXPECT_TRUE (sameBits (buffer, sent));
    plugin->releaseResources();
}
