/*
 * Drives the start/stop DrawableButton from the processor's measurement state, its host-running
 * flag and the engine tree. Two realtime listeners, polled at pollRateHz, both call
 * onMeasurementStateChanged. That method rebuilds the icon through updateButton and starts or ends
 * the blink timer. Each timer tick calls updateButton(true), which swaps the button's colours.
 * Before blinking starts, the button's own colours are saved in savedColours under "StartStop_"
 * keys. They are put back when blinking ends, either through a state change or through
 * stopBlinkingUnlessSynced, which changes to syncToHostMode or shouldMeasure trigger. No icon
 * appears until setStartStopButton has been called.
 */
#include "editor/MeasureControlController.h"

#include "engine/StateKeys.h"
#include "processor/PluginProcessor.h"

namespace
{
// Foreground fills for the off and toggled-on icon images; the disabled images use darkened
// versions of these.
const juce::Colour iconColour (0xff9aa1b4);
const juce::Colour iconOnColour (0xff1b2028);

juce::DrawableButton* asDrawableButton (juce::Component* c)
{
    // Gives null for anything that is not a DrawableButton, so every caller below quietly does
    // nothing for such components or for a null pointer.
    return dynamic_cast<juce::DrawableButton*> (c);
}

juce::DrawableShape* asShape (juce::Drawable* d)
{
    return dynamic_cast<juce::DrawableShape*> (d);
}

// The button shows its "on" images while toggled, so both normal images are reached by toggling
// without notification; the toggle state is put back afterwards.
template <typename Fn> void withNormalImages (juce::DrawableButton& button, Fn fn)
{
    const bool wasOn = button.getToggleState();
    button.setToggleState (false, juce::dontSendNotification);
    auto* normal = asShape (button.getNormalImage());
    button.setToggleState (true, juce::dontSendNotification);
    auto* normalOn = asShape (button.getNormalImage());
    button.setToggleState (wasOn, juce::dontSendNotification);
    // The shapes belong to the button's image copies, so the pointers stay valid after the toggle
    // state is restored.
    fn (normal, normalOn);
    // Changing a shape's fill does not repaint the button by itself.
    button.repaint();
}

std::unique_ptr<juce::DrawablePath> makeImage (const juce::Path& path, juce::Colour colour)
{
    auto image = std::make_unique<juce::DrawablePath>();
    image->setPath (path);
    image->setFill (colour);
    return image;
}

// Each channel times 0.5555556, truncated: what juce::Colour::darker (0.8f) gives.
juce::Colour darkened (juce::Colour c)
{
    return c.darker (0.8f);
}
} // namespace

MeasureControlController::MeasureControlController (Audio::PluginProcessor& processor)
    : measurementState (&processor.getRealtimeParameters().measurementState),
      hostIsRunning (&processor.getRealtimeParameters().hostIsRunning),
      engineTree (processor.getEngineState())
{
    // Both cached values read false while the engine tree lacks their property.
    syncToHost.referTo (engineTree, StateKeys::Engine::syncToHostMode(), nullptr, false);
    shouldMeasure.referTo (engineTree, StateKeys::Engine::shouldMeasure(), nullptr, false);

    // The measurement-state and host-running listeners share one handler, so a host start or stop
    // also refreshes the button (its toggle follows the host in sync mode).
    stateListener.addParameter (
        *measurementState, [this] (const auto&) { onMeasurementStateChanged(); }, true, pollRateHz);
    hostListener.addParameter (
        *hostIsRunning, [this] (const auto&) { onMeasurementStateChanged(); }, true, pollRateHz);

    // Any change to sync mode or to shouldMeasure can end a blink that is running.
    propertyListener.addProperty ({engineTree, StateKeys::Engine::syncToHostMode()},
                                  std::function<void()> ([this] { stopBlinkingUnlessSynced(); }), false);
    propertyListener.addProperty ({engineTree, StateKeys::Engine::shouldMeasure()},
                                  std::function<void()> ([this] { stopBlinkingUnlessSynced(); }), false);
}

MeasureControlController::~MeasureControlController()
{
    // The timer stops first so that no tick reaches updateButton while members are being torn
    // down; then the listeners stop calling back into this object.
    blinkTimer.stopTimer();
    stateListener.stop();
    hostListener.stop();
    propertyListener.removeAllProperties();
}

juce::Identifier MeasureControlController::getTimeLine() const
{
    // The time base is stored as a string property and is turned into an Identifier to compare
    // with the StateKeys::TimeBases ids.
    return juce::Identifier (engineTree.getProperty (StateKeys::Engine::timelineGenerationType()).toString());
}

void MeasureControlController::setStartStopButton (juce::Component* button)
{
    startStopButton = button;
    // Draws the icon for the current state at once instead of waiting for the next change.
    updateButton (false);
}

juce::Path MeasureControlController::createIconPath (MeasurementState state, const juce::Identifier& timeLine)
{
    juce::Path path;
    // While measuring on systemTime, the icon is a full 20 x 20 square. On any other time base it
    // is two 8-wide bars at x = 0 and x = 12, leaving a 4-pixel gap. Every other state gives a
    // triangle from (0,0) and (0,20) to (20,10).
    if (state == Audio::RealtimeParameters::measuring)
    {
        if (timeLine == StateKeys::TimeBases::systemTime())
            path.addRectangle (0.0f, 0.0f, 20.0f, 20.0f);
        else
        {
            path.addRectangle (12.0f, 0.0f, 8.0f, 20.0f);
            path.addRectangle (0.0f, 0.0f, 8.0f, 20.0f);
        }
    }
    else
    {
        path.startNewSubPath (0.0f, 0.0f);
        path.lineTo (0.0f, 20.0f);
        path.lineTo (20.0f, 10.0f);
        path.closeSubPath();
    }
    return path;
}

void MeasureControlController::updateButton (bool swapOnly)
{
    if (swapOnly)
    {
        // Works on the button saved when blinking began, not on whatever startStopButton refers to
        // now.
        swapButtonColours (blinkTarget.get());
        return;
    }

    auto* button = asDrawableButton (startStopButton.get());
    if (button == nullptr)
        return;

    const auto state = measurementState->get();
    if (syncToHost.get())
    {
        juce::Component::SafePointer<juce::DrawableButton> safe (button);
        // A synchronous notification can run listeners that delete the button, so the SafePointer
        // is checked before the button is touched again.
        button->setToggleState (state == Audio::RealtimeParameters::measuring, juce::sendNotificationSync);
        if (safe == nullptr)
            return;
    }

    const auto path = createIconPath (state, getTimeLine());
    const auto normal = makeImage (path, iconColour);
    const auto disabled = makeImage (path, darkened (iconColour));
    const auto normalOn = makeImage (path, iconOnColour);
    const auto disabledOn = makeImage (path, darkened (iconOnColour));
    // Normal, over and down all share one image per toggle state, and only the disabled images are
    // darker. The button copies the drawables, so the local unique_ptrs may be destroyed
    // afterwards.
    button->setImages (normal.get(), normal.get(), normal.get(), disabled.get(), normalOn.get(),
                       normalOn.get(), normalOn.get(), disabledOn.get());
}

void MeasureControlController::onMeasurementStateChanged()
{
    // Blinking is offered only for a stop on a time base other than systemTime. A stop on
    // systemTime, or any other state, ends the blinking.
    const bool resumable = measurementState->get() == Audio::RealtimeParameters::measurementStopped &&
                           getTimeLine() != StateKeys::TimeBases::systemTime();
    updateButton (false);

    if (resumable)
    {
        // If blinking is already running, storing again could save the swapped colours as the
        // button's own.
        if (blinkTimer.isTimerRunning())
            return;
        // Colours are saved before the timer starts, so they are always the unswapped ones.
        storeButtonColours (startStopButton.get(), "StartStop");
        blinkTarget = startStopButton.get();
        blinkTimer.startTimer (blinkIntervalMs);
        return;
    }

    if (!blinkTimer.isTimerRunning())
        return;
    blinkTimer.stopTimer();
    // Restores the colours saved at blink start, which undoes a swap left half-way.
    applyButtonColours (startStopButton.get(), "StartStop");
    blinkTarget = nullptr;
}

void MeasureControlController::stopBlinkingUnlessSynced()
{
    // While synced to the host, blinking keeps running; only onMeasurementStateChanged ends it
    // then.
    if (!blinkTimer.isTimerRunning() || syncToHost.get())
        return;
    blinkTimer.stopTimer();
    // Stopping mid-blink would otherwise leave the button inverted, and the next blink would save
    // the swapped colours as the button's own.
    applyButtonColours (blinkTarget.get(), "StartStop");
    blinkTarget = nullptr;
}

juce::FillType MeasureControlController::getSavedFill (const juce::String& key) const
{
    const auto found = savedColours.find (key);
    // A key that was never stored yields black. applyButtonColours should therefore follow a
    // storeButtonColours call made with the same name.
    return found != savedColours.end() ? found->second : juce::FillType (juce::Colours::black);
}

void MeasureControlController::storeButtonColours (juce::Component* component, const juce::String& name)
{
    auto* button = asDrawableButton (component);
    if (button == nullptr)
        return;
    withNormalImages (*button,
                      [&] (juce::DrawableShape* normal, juce::DrawableShape* normalOn)
                      {
                          if (normal != nullptr)
                              savedColours[name + "_foreground"] = normal->getFill();
                          if (normalOn != nullptr)
                              savedColours[name + "_foregroundOn"] = normalOn->getFill();
                      });
    // findColour also returns the look-and-feel colour when the button has none of its own, so the
    // value saved is the colour that is actually shown.
    savedColours[name + "_background"] =
        juce::FillType (button->findColour (juce::TextButton::buttonColourId));
    savedColours[name + "_backgroundOn"] =
        juce::FillType (button->findColour (juce::TextButton::buttonOnColourId));
}

void MeasureControlController::applyButtonColours (juce::Component* component, const juce::String& name)
{
    auto* button = asDrawableButton (component);
    if (button == nullptr)
        return;
    withNormalImages (*button,
                      [&] (juce::DrawableShape* normal, juce::DrawableShape* normalOn)
                      {
                          if (normal != nullptr)
                              normal->setFill (getSavedFill (name + "_foreground"));
                          if (normalOn != nullptr)
                              normalOn->setFill (getSavedFill (name + "_foregroundOn"));
                      });
    button->setColour (juce::TextButton::buttonColourId, getSavedFill (name + "_background").colour);
    button->setColour (juce::TextButton::buttonOnColourId, getSavedFill (name + "_backgroundOn").colour);
}

// Applying this twice gives back the original colours, so every tick alternates the two looks. If
// either shape is missing, only the backgrounds swap.
void MeasureControlController::swapButtonColours (juce::Component* component)
{
    auto* button = asDrawableButton (component);
    if (button == nullptr)
        return;
    withNormalImages (*button,
                      [] (juce::DrawableShape* normal, juce::DrawableShape* normalOn)
                      {
                          if (normal == nullptr || normalOn == nullptr)
                              return;
                          const auto fill = normal->getFill();
                          normal->setFill (normalOn->getFill());
                          normalOn->setFill (fill);
                      });
    const auto background = button->findColour (juce::TextButton::buttonColourId);
    button->setColour (juce::TextButton::buttonColourId,
                       button->findColour (juce::TextButton::buttonOnColourId));
    button->setColour (juce::TextButton::buttonOnColourId, background);
}
