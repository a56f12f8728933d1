#pragma once

#include "engine/RealtimeParameters.h"
#include "engine/Time.h"
#include "views/ComponentView.h"
#include "views/DigitGlyphCache.h"

#include <optional>

// The small framed box that shows the measurement time as text, in tenths of a second or, when
// asked, in video frames.
class TimeView : public ComponentView
{
public:
    struct ViewableIDs
    {
        static const juce::Identifier timeInSec;
        static const juce::Identifier framesPerSecond;
        static const juce::Identifier showFPS;
    };

    enum ColourIds
    {
        textColourId = 0xffff001
    };

    TimeView();
    ~TimeView() override;

    // The text the box shows for its current values.
    juce::String getText() const;

    // The time to show from the host's and the measured time ranges: the newest time, or the
    // time since the start of the time line when relative. Nothing while no range is valid.
    static std::optional<double> timeToShow (const Audio::TimeRange& host, const Audio::TimeRange& measured,
                                             bool measuring, bool relative);

    bool valuesDiffer (ViewableId id, const juce::var& current, const juce::var& proposed) override;
    void valueChanged (ViewableId id) override;
    void draw (juce::Graphics& g) override;

private:
    DigitGlyphCache glyphs;
};
