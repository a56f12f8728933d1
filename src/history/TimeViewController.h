#pragma once

#include "engine/RealtimeParameters.h"
#include "engine/ValueTreePropertyListener.h"
#include "history/TimeView.h"
#include "views/PeerInterface.h"
#include "views/RealtimeParameterChangeListener.h"

// Pushes the measurement time into the time display: the newest time of the processor's time
// ranges, or the time since the start of the time line when "showRelativeTime" is on. Added as
// a mouse listener of the display, a right click offers video frame rates.
class TimeViewController : public juce::MouseListener
{
public:
    TimeViewController (TimeView& view, PeerInterface& editor);
    ~TimeViewController() override;

    void update();
    // The frame-rate menu: items only for a stand-alone processor.
    juce::PopupMenu createMenu() const;
    // A chosen menu item: 20000 shows tenths again, the others frames at id / 1000 per second.
    void applyMenuResult (int result);

    void mouseUp (const juce::MouseEvent& event) override;

private:
    PeerInterface& editor;
    TimeView& view;
    juce::CachedValue<bool> showRelativeTime;
    const RealtimeParameter<Audio::RealtimeParameters::MeasurementState>& measurementState;
    const RealtimeParameter<Audio::TimeRange>& hostTimeRange;
    const RealtimeParameter<Audio::TimeRange>& measuredTimeRange;
    RealtimeParameterChangeListener<Audio::TimeRange> rangeListener;
    ValueTreePropertyListener relativeListener;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
