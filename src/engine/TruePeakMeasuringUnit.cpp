/*
 * Runs one true-peak meter instance block by block and keeps, for each channel, the latest true
 * peak and the highest since configuration or reset, as linear amplitudes. onConfigured prepares
 * the meter for the setup's channel count and resizes every per-channel list to that count.
 * process reads the block's channels in place and converts the meter's dBTP results into these
 * lists. Reset zeroes the lists and resets the meter. Every access, including the instance
 * disposal, holds stateLock, so readers on other threads copy whole lists while the worker writes.
 */
#include "engine/TruePeakMeasuringUnit.h"

#include "engine/MeterInstanceDisposal.h"

#include <cmath>

namespace Audio
{

using Meter = vantor::Metering::TruePeakMeter;

TruePeakMeasuringUnit::TruePeakMeasuringUnit() = default;

TruePeakMeasuringUnit::~TruePeakMeasuringUnit()
{
    disposeInstances();
}

float TruePeakMeasuringUnit::toAmplitude (float truePeakInDBTP) noexcept
{
    // Example: -6 dBTP gives about 0.501; -100 dBTP and anything below give 0.
    return truePeakInDBTP > -100.0f ? std::pow (10.0f, truePeakInDBTP * 0.05f) : 0.0f;
}

float TruePeakMeasuringUnit::getHeldTruePeakInDBTP (int channel) const
{
    const juce::ScopedLock lock (stateLock);
    if (channel < 0 || channel >= static_cast<int> (heldTruePeaks.size()))
        return -100.0f;
    const float amplitude = heldTruePeaks[static_cast<std::size_t> (channel)];
    // Also catches NaN, which compares false against any number.
    if (!(amplitude > 0.0f))
        return -100.0f;
    // Example: a held amplitude of 0.5 gives about -6.02 dBTP.
    return juce::jmax (-100.0f, 20.0f * std::log10 (amplitude));
}

float TruePeakMeasuringUnit::getLatestTruePeak (int channel) const
{
    const juce::ScopedLock lock (stateLock);
    if (channel < 0 || channel >= static_cast<int> (latestTruePeaks.size()))
        return 0.0f;
    return latestTruePeaks[static_cast<std::size_t> (channel)];
}

std::vector<float> TruePeakMeasuringUnit::getLatestTruePeaks() const
{
    const juce::ScopedLock lock (stateLock);
    return latestTruePeaks;
}

std::vector<float> TruePeakMeasuringUnit::getHeldTruePeaks() const
{
    const juce::ScopedLock lock (stateLock);
    return heldTruePeaks;
}

void TruePeakMeasuringUnit::copyTruePeaks (std::vector<float>& latest, std::vector<float>& held) const
{
    const juce::ScopedLock lock (stateLock);
    latest = latestTruePeaks;
    held = heldTruePeaks;
}

bool TruePeakMeasuringUnit::onConfigured (const ProcessingSetup& setup, const juce::NamedValueSet&)
{
    auto* meter = getConfiguringInstance();
    if (meter == nullptr)
        return false;

    // Held through preparation, so a reader never sees lists that are half resized.
    const juce::ScopedLock lock (stateLock);
    try
    {
        meter->release();
        const auto numChannels = setup.getNumChannels();
        layout = &vantor::MultiChannelLayout::getGenericLayout (numChannels);

        vantor::ParameterMap parameters;
        parameters.set (Meter::sampleRate(), setup.sampleRate);
        parameters.set (Meter::channelLayout(), Meter::LayoutReference (*layout));
        // A negative block size is passed to the meter as 0.
        parameters.set (Meter::maxInputBlockSize(),
                        static_cast<unsigned int> (juce::jmax (0, setup.blockSize)));

        channelPointers.assign (static_cast<std::size_t> (numChannels), nullptr);
        latestTruePeaks.assign (static_cast<std::size_t> (numChannels), 0.0f);
        heldTruePeaks.assign (static_cast<std::size_t> (numChannels), 0.0f);
        output.setLayout (*layout);

        meter->prepare (parameters, true);
        return true;
    }
    catch (const std::exception&)
    {
        // The lists may already have the new size when preparation fails.
        return false;
    }
}

int TruePeakMeasuringUnit::process (const ProcessingBlock& block)
{
    auto* meter = getInstanceInUse();
    // With no meter or an empty block, nothing is measured, but the samples still count as
    // consumed.
    if (meter == nullptr || block.buffer == nullptr || block.numSamples <= 0)
        return block.numSamples;

    const juce::ScopedLock lock (stateLock);
    try
    {
        const int numChannels = static_cast<int> (channelPointers.size());
        // Fewer channels than configured throw, and the catch below logs it; any extra channels
        // are ignored.
        if (block.buffer->getNumChannels() < numChannels)
            throw vantor::AlgorithmExceptions::InvalidArgument (
                meter, "block has " + std::to_string (block.buffer->getNumChannels()) +
                           " channels, the unit measures " + std::to_string (numChannels));
        for (int c = 0; c < numChannels; ++c)
            channelPointers[static_cast<std::size_t> (c)] =
                const_cast<float*> (block.buffer->getReadPointer (c, block.startSample));
        input.setDataToReferTo (*layout, block.numSamples, channelPointers.data(), false);
        output.fill (0.0f);

        meter->processChecked (input, output);

        for (int i = 0; i < output.getNumChannels(); ++i)
        {
            // Stops if the meter returns more channels than the lists hold.
            if (i >= static_cast<int> (latestTruePeaks.size()))
                break;
            const float amplitude = toAmplitude (output[i]);
            latestTruePeaks[static_cast<std::size_t> (i)] = amplitude;
            auto& held = heldTruePeaks[static_cast<std::size_t> (i)];
            // The held value only rises until the next reset or configuration.
            held = juce::jmax (held, amplitude);
        }
    }
    catch (const std::exception& e)
    {
        // Errors are logged, and the block is still reported as processed.
        juce::Logger::writeToLog (e.what());
    }
    return block.numSamples;
}

void TruePeakMeasuringUnit::reset (ResetScope& scope)
{
    // The peaks are cleared even when there is no instance to reset.
    auto* meter = scope.takeInstance();
    const juce::ScopedLock lock (stateLock);
    if (meter != nullptr)
        meter->reset();
    std::fill (latestTruePeaks.begin(), latestTruePeaks.end(), 0.0f);
    std::fill (heldTruePeaks.begin(), heldTruePeaks.end(), 0.0f);
}

std::unique_ptr<TruePeakMeasuringUnit::InstanceDisposal> TruePeakMeasuringUnit::createInstanceDisposal()
{
    // The disposal shares stateLock, so an instance is not disposed while a reader holds the lock.
    return std::make_unique<MeterInstanceDisposal<Meter>> (stateLock);
}

} // namespace Audio
