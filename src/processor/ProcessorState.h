#pragma once

#include "profiles/Profile.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <optional>

namespace Audio
{

class IOManager;
class PluginProcessor;

// The measurement of a processor that measures files for itself, as one block of bytes: a
// versioned tree with the configuration it was measured with (rate, block size, the input bus's
// layout and the measured layout), the measured range and state, the active profile with its
// values, and the stored states of the measuring units. A block read back is outside input: it is
// checked whole before the processor is touched, and a refused block changes nothing.
namespace ProcessorState
{

constexpr int version = 1;
constexpr double minSampleRate = 8000.0;
constexpr double maxSampleRate = 768000.0;
constexpr int maxBlockSize = 65536;

// A block read and checked, ready to be restored.
struct Contents
{
    double sampleRate = 0.0;
    int blockSize = 0;
    juce::AudioChannelSet inputLayout;
    juce::AudioChannelSet measuredLayout;
    Processing::Profile profile;
    juce::ValueTree tree;
};

// Whether a configuration lies within what a stored block may hold.
bool isAcceptedConfiguration (double sampleRate, int blockSize) noexcept;

// The layouts the processor takes when its input bus gets the layout; nothing when it does not
// take that layout there.
std::optional<juce::AudioProcessor::BusesLayout> layoutsForInput (const juce::AudioProcessor& processor,
                                                                  const juce::AudioChannelSet& layout);

// Prepares the processor as a measurement was made: the layouts (from layoutsForInput), the rate,
// the block size and the measured layout. Message thread.
void configure (juce::AudioProcessor& processor, IOManager& channels,
                const juce::AudioProcessor::BusesLayout& layouts, double sampleRate, int blockSize,
                const juce::AudioChannelSet& measuredLayout);

// The block of the processor's measurement; empty while nothing has been measured. Message
// thread; the worker is kept away while the units are read.
juce::MemoryBlock write (PluginProcessor& processor);

// Reads and checks a block; nothing, with the reason in error, when it is refused.
std::optional<Contents> read (const void* data, std::size_t size, juce::String& error);

// Configures the processor as the block was measured (layouts, rate, block size, profile) and
// restores the measurement into it, then publishes the restored values; nothing is measured.
// The units' states are tried on units of their own first: false, with the processor unchanged,
// when any is refused. Message thread.
bool restore (PluginProcessor& processor, const Contents& contents, juce::String& error);

} // namespace ProcessorState

} // namespace Audio
