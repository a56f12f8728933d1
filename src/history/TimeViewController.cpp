/*
 * Feeds a TimeView with the current time from the processor's realtime parameters. Changes of the
 * host or measured time range and of the UI tree's showRelativeTime property all run update, which
 * combines the ranges through TimeView::timeToShow and sets timeInSec. A right click opens a
 * frame-rate menu whose choice comes back later to applyMenuResult.
 */
#include "history/TimeViewController.h"

#include "processor/PluginProcessor.h"

namespace
{
const juce::Identifier showRelativeTimeKey ("showRelativeTime");
}

TimeViewController::TimeViewController (TimeView& timeView, PeerInterface& peer)
    : editor (peer), view (timeView),
      measurementState (peer.getProcessor().getRealtimeParameters().measurementState),
      hostTimeRange (peer.getProcessor().getRealtimeParameters().hostTimeRange),
      measuredTimeRange (peer.getProcessor().getRealtimeParameters().measuredTimeRange)
{
    auto ui = editor.getUiTree();
    // Read from the UI tree with false as default; the listener below recomputes the time when it
    // changes.
    showRelativeTime.referTo (ui, showRelativeTimeKey, nullptr, false);
    relativeListener.addProperty (
        {ui, showRelativeTimeKey}, [this] { update(); }, false);
    view.setColour (TimeView::textColourId, juce::Colour (0xffd3d3d3));
    const auto callback = [this] (const RealtimeParameter<Audio::TimeRange>&) { update(); };
    rangeListener.addParameter (hostTimeRange, callback, true, 50);
    rangeListener.addParameter (measuredTimeRange, callback, true, 50);
}

TimeViewController::~TimeViewController()
{
    // Listeners stop first, so no callback reaches update while members are being destroyed.
    rangeListener.stop();
    relativeListener.removeAllProperties();
}

void TimeViewController::update()
{
    const auto seconds = TimeView::timeToShow (hostTimeRange.get(), measuredTimeRange.get(),
                                               measurementState.get() == Audio::RealtimeParameters::measuring,
                                               showRelativeTime.get());
    // Without a valid range the view keeps the last time it showed.
    if (seconds.has_value())
        view.setValue (&TimeView::ViewableIDs::timeInSec, *seconds);
}

juce::PopupMenu TimeViewController::createMenu() const
{
    juce::PopupMenu rates;
    if (editor.getProcessor().isStandalone())
        for (const auto& [text, id] : std::initializer_list<std::pair<const char*, int>>{{"NONE", 20000},
                                                                                         {"23.976", 23976},
                                                                                         {"25", 25000},
                                                                                         {"29.97", 29970},
                                                                                         {"30", 30000},
                                                                                         {"60", 60000}})
            rates.addItem (id, text);
    juce::PopupMenu menu;
    menu.addSubMenu ("FPS", rates);
    return menu;
}

void TimeViewController::applyMenuResult (int result)
{
    // Outside 20000 to 60000, including the 0 of a dismissed menu, nothing changes. Example: 23976
    // turns showFPS on at 23.976 frames per second.
    if (result < 20000 || result > 60000)
        return;
    view.setValue (&TimeView::ViewableIDs::showFPS, result != 20000);
    view.setValue (&TimeView::ViewableIDs::framesPerSecond, result / 1000.0);
}

void TimeViewController::mouseUp (const juce::MouseEvent& event)
{
    if (!event.mods.isRightButtonDown())
        return;
    // Shown without a modal loop: the choice arrives later, and only while the controller lives.
    std::weak_ptr<bool> living = alive;
    createMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (event.eventComponent),
                                [this, living] (int result)
                                {
                                    // lock() gives null once the controller and its alive flag are
                                    // destroyed, so a late choice is dropped.
                                    if (living.lock() != nullptr)
                                        applyMenuResult (result);
                                });
}
