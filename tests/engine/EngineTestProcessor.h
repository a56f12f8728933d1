#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A processor with one input and one output bus of a chosen layout that counts how often it is
// prepared and released; for testing what the channel mapping does to its processor.
struct EngineTestProcessor : juce::AudioProcessor
{
    explicit EngineTestProcessor (const juce::AudioChannelSet& layout)
        : juce::AudioProcessor (
              BusesProperties().withInput ("Main", layout, true).withOutput ("Main", layout, true))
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
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
};
