#pragma once

#include "common/SilentProcessor.h"

// A processor with one input and one output bus of a chosen layout that counts how often it is
// prepared and released; for testing what the channel mapping does to its processor.
struct EngineTestProcessor : SilentProcessor
{
    explicit EngineTestProcessor (const juce::AudioChannelSet& layout)
        : SilentProcessor (BusesProperties().withInput ("Main", layout, true).withOutput ("Main", layout, true))
    {
    }

    int prepares = 0;
    int releases = 0;
    bool suspendedWhilePreparing = false;

    const juce::String getName() const override { return "test"; }
    void prepareToPlay (double, int) override
    {
        ++prepares;
        suspendedWhilePreparing = isSuspended();
    }
    void releaseResources() override { ++releases; }
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
};
