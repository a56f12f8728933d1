#pragma once

#include "profiles/CheckerBase.h"
#include "profiles/ConstantLogger.h"
#include "profiles/ProfileManager.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Audio
{

// Writes the plain-text report of a measurement: what was measured, the active profile and its
// demands, the verdict per value and overall, and the 100 ms stretches that broke a limit.
// Message thread.
class ReportWriter
{
public:
    // What the report says about the audio; the processor answers.
    class AudioSource
    {
    public:
        virtual ~AudioSource() = default;
        virtual double getCurrentSampleRate() const = 0;
        // The channels the meters measure (the channel mapping's internal set).
        virtual juce::AudioChannelSet getMeasuredChannelSet() const = 0;
    };

    // None of them owned; each must outlive the writer.
    ReportWriter (ConstantLogger* logger, Processing::ProfileManager* profileManager,
                  const AudioSource* processor);

    // Without a checker the report leaves out what needs one.
    void setChecker (std::unique_ptr<Compliancy::CheckerBase> checker);
    Compliancy::CheckerBase* getChecker() const noexcept { return checker.get(); }

    // Columns left out of the violation table.
    void setExcludedIdentifiers (std::vector<RealtimeParameterIdentifier> identifiers);
    const std::vector<RealtimeParameterIdentifier>& getExcludedIdentifiers() const noexcept
    {
        return excluded;
    }

    // Replaces the file's content by the report. False when nothing has been measured yet (the
    // file is then left alone) and when the file could not be written completely.
    bool writeReport (const juce::File& file) const;
    // The report's text with "\r\n" line ends; nothing before the first measured block.
    std::optional<juce::String> createReport() const;

    // Where the report's creation time comes from.
    void setClock (std::function<juce::Time()> clockToUse) { clock = std::move (clockToUse); }

    // "1.2.2+" and a short identifier of the build.
    static juce::String getVersionText();

private:
    juce::String createHeaderSection() const;
    juce::String createAudioSection (const TimeRange& range) const;
    juce::String createComplianceSection (const TimeRange& range) const;
    juce::String createProfileSection() const;
    juce::String createDetailedSection (const TimeRange& range) const;
    juce::String createViolationTable (const TimeRange& range) const;

    // Whether the profile section and the detailed section list the value.
    bool isListed (const Processing::Profile& profile, const Processing::Value& value) const;

    std::vector<RealtimeParameterIdentifier> excluded;
    ConstantLogger* logger;
    Processing::ProfileManager* profileManager;
    const AudioSource* processor;
    std::unique_ptr<Compliancy::CheckerBase> checker;
    std::function<juce::Time()> clock;
};

} // namespace Audio
