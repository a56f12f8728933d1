#pragma once

#include "engine/RealtimeParameters.h"
#include "engine/ValueTreePropertyListener.h"
#include "toolkit/InternalDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

namespace Audio
{
class PluginProcessor;
}
namespace vantor
{
class OverlayPlacer;
}

// Binds the time-base combo box to the engine's "timelineGenerationType": which clock the
// measurement's time line follows. A change that would reset a measurement asks first.
class TimeLineGeneratorController : private juce::ComboBox::Listener
{
public:
    explicit TimeLineGeneratorController (Audio::PluginProcessor& processor);
    // hostTimeOffered: the processor runs inside a host (not stand-alone).
    TimeLineGeneratorController (juce::ValueTree engineTree, bool hostTimeOffered,
                                 const RealtimeParameter<Audio::RealtimeParameters::MeasurementState>& state);
    ~TimeLineGeneratorController() override;

    void setComboBox (juce::Component* comboBox);
    // Lists the sources and selects the current one, without running a change.
    void updateComboBox();

    // The sources in order with their texts; "HOST" only in a host.
    const std::vector<std::pair<juce::Identifier, juce::String>>& getEntries() const noexcept { return entries; }
    // The confirmation asked before a change resets a measurement.
    static DialogContent createWarning (std::function<void()> onOk, std::function<void()> onCancel);

protected:
    // Where the warning goes: the overlay placer of the editor around the combo box, or null.
    virtual vantor::OverlayPlacer* findOverlayPlacer (juce::Component& comboBox);

private:
    void comboBoxChanged (juce::ComboBox* box) override;
    juce::ComboBox* getComboBox() const;

    std::vector<std::pair<juce::Identifier, juce::String>> entries;
    juce::ValueTree engine;
    juce::CachedValue<juce::String> timelineGenerationType;
    const RealtimeParameter<Audio::RealtimeParameters::MeasurementState>& measurementState;
    ValueTreePropertyListener propertyListener;
    juce::WeakReference<juce::Component> comboBox;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TimeLineGeneratorController)
    JUCE_DECLARE_NON_COPYABLE (TimeLineGeneratorController)
};
