/*
 * Turns the host times, the measured range, the measurement state and the two follow settings into
 * the shared animation context. Listeners on the realtime parameters and on the settings only set
 * bits in pending, and time arrivals also keep the newest host time. Each timer tick takes and
 * clears those bits and runs one step, which gathers fresh inputs and passes them to the static
 * update. That step derives the full, base and visible ranges and returns a new context, which is
 * written back to the tree.
 */
#include "history/HistoryFollowController.h"

#include <cmath>

using Audio::Time;
using Audio::TimeRange;

namespace
{
const juce::Identifier animationContextKey ("animationContext");
const juce::Identifier showRelativeTimeKey ("showRelativeTime");
const juce::Identifier historyAutoScrollKey ("historyAutoScroll");

constexpr int periodMs = 30;
constexpr unsigned pollRateHz = 30;

// The later of two times, the first on a tie.
const Time& laterOf (const Time& a, const Time& b)
{
    // Only sample counts are compared; the two sample rates are not looked at.
    return b.samples > a.samples ? b : a;
}
} // namespace

std::optional<AnimationContextRel> HistoryFollowController::update (const Inputs& in)
{
    // A stored arrival wins over the live value; with neither valid no step is made and the stored
    // context stays as it is.
    const auto received = in.receivedHostTime.isValid() ? in.receivedHostTime : in.currentHostTime;
    if (!received.isValid())
        return std::nullopt;

    const bool measuring = in.measurementState == Audio::RealtimeParameters::measuring;
    const bool stopped = in.measurementState == Audio::RealtimeParameters::measurementStopped;
    const bool relative = in.showRelativeTime;
    const bool changes2 = (in.changes & followSettingsChanged) != 0;

    // The followed edge stays a tenth of a second behind the newest time.
    auto current = received;
    // Only while measuring with auto scroll on; at 48000 Hz this adds -4800 samples.
    if (measuring && in.autoScroll)
        current = current + Time (std::llround (current.sampleRate * -0.1), current.sampleRate);

    const auto& host = in.hostTimeRange;
    const auto& measured = in.measuredTimeRange;
    const bool measuredValid = measured.isValid();

    // After measuring with a non-empty measurement the full range ends at the measured end; while
    // measuring, or when it is empty, the later end of host and measurement is used so the range
    // keeps growing; without a valid measurement the host range's end is used.
    Time fullEnd;
    if (!measuredValid)
        fullEnd = host.getEnd();
    else if (measuring || measured.isEmpty())
        fullEnd = laterOf (host.getEnd(), measured.getEnd());
    else
        fullEnd = measured.getEnd();
    const Time fullStart =
        (!measuring && measuredValid && !measured.isEmpty()) ? measured.getStart() : host.getStart();
    const TimeRange full (fullStart, fullEnd);

    const auto& stored = in.stored;
    const double measuredRate = measured.getStart().sampleRate;
    TimeRange oldBase;
    if (stored.baseRange.isValid())
    {
        // Rescales the stored base to the measured rate through seconds: 96000 samples at 48000 Hz
        // is 2 s, which becomes 88200 samples at 44100 Hz.
        const auto toMeasuredRate = [measuredRate] (const Time& t)
        { return Time (std::llround ((double)t.samples / t.sampleRate * measuredRate), measuredRate); };
        oldBase = TimeRange (toMeasuredRate (stored.baseRange.getStart()),
                             toMeasuredRate (stored.baseRange.getEnd()));
    }

    // Any of these drops the stored base and zoom: an explicit reset, no stored full or base
    // range, no valid measurement, a sample-rate change, or a stored full range that no longer
    // overlaps the measurement.
    const bool resetNeeded =
        (in.changes & resetHappened) != 0 || !stored.fullRange.isValid() || !measuredValid ||
        !stored.baseRange.isValid() || stored.fullRange.getStart().sampleRate != measuredRate ||
        !stored.fullRange.intersects (measured) || full.getStart().sampleRate != measuredRate;

    const bool oldBaseValid = oldBase.isValid();
    auto base = (resetNeeded || !oldBaseValid) ? full : oldBase;
    double relativeStart = stored.relativeStart;
    double relativeEnd = stored.relativeEnd;
    // The 10 s minimum and the zoom reset apply only when the settings changed or the base is
    // rebuilt, so an ordinary time step keeps the current base.
    if (changes2 || resetNeeded || !oldBaseValid)
    {
        // A short base range would make the overview jump about: at least 10 s.
        if ((double)base.getLength().samples / base.getEnd().sampleRate < 10.0)
        {
            const double rate = base.getStart().sampleRate;
            const auto n = std::llround (10.0 * rate);
            // Relative mode keeps the base's end and reaches back n samples, otherwise it keeps
            // the start and reaches forward; a 4 s base at 48000 Hz becomes 480000 samples long.
            base = relative ? TimeRange (Time (base.getEnd().samples - n, rate), base.getEnd())
                            : TimeRange (base.getStart(), Time (base.getStart().samples + n, rate));
        }
        if (resetNeeded)
        {
            relativeStart = 0.0;
            relativeEnd = 1.0;
        }
    }

    // p is the followed edge while measuring, the full end once stopped, otherwise the base end.
    const Time p = measuring ? current : stopped ? full.getEnd() : base.getEnd();
    // The stored zoom, as proportions of the base, is applied to the possibly new base.
    auto visible = base.getSubRange (relativeStart, relativeEnd);

    auto shownBase = base;
    // Not measuring and settings just changed: the shown base is pinned to the full end (relative)
    // or full start (absolute), and the window is kept inside it.
    if (!measuring && changes2)
    {
        if (relative)
        {
            if (full.getEnd().isValid())
                shownBase.moveEndTo (full.getEnd());
            if (visible.getEnd() > shownBase.getEnd())
                visible.moveEndTo (shownBase.getEnd());
        }
        else
        {
            shownBase.moveStartTo (full.getStart());
            if (visible.getStart() < shownBase.getStart())
                visible.moveStartTo (shownBase.getStart());
        }
    }
    else if (measuring)
    {
        // While measuring the shown base is at least as long as the full range.
        shownBase = base.isShorterThan (full) ? full : base;
        if (relative)
            shownBase.moveEndTo (p);
        if (changes2)
        {
            if (relative)
                shownBase.moveEndTo (current);
            else
                shownBase.moveStartTo (full.getStart());
        }
        if (in.autoScroll)
        {
            if (relative)
            {
                visible.moveEndTo (current);
            }
            else
            {
                // Filled from the host's last jump until the window is full, then scrolled.
                const auto end = laterOf (in.hostTimeAfterJump + visible.getLength(), current);
                visible.moveEndTo (end);
                if (shownBase.getEnd() < end)
                    shownBase = TimeRange (shownBase.getStart(), end);
            }
        }
        else if (changes2)
        {
            // Without auto scroll the window shifts by as much as the shown base's start moved
            // from the base's start.
            visible +=
                Time (shownBase.getStart().samples - base.getStart().samples, visible.getStart().sampleRate);
        }
    }

    AnimationContextRel result;
    result.position = current;
    // In relative mode times are shown against p; otherwise the reference is sample 0 at the
    // current host rate.
    result.referenceTime = relative ? p : Time (0, in.currentHostTime.sampleRate);
    result.fullRange = full;
    result.baseRange = shownBase;
    // An empty shown base gives no proportions, so relativeStart and relativeEnd are then not set
    // here.
    if (!shownBase.isEmpty())
    {
        result.relativeStart = shownBase.getProportionOf (visible.getStart());
        result.relativeEnd = shownBase.getProportionOf (visible.getEnd());
    }
    return result;
}

HistoryFollowController::HistoryFollowController (juce::ValueTree ui, Audio::RealtimeParameters& values)
    : parameters (values), followTimer (
                               [this]
                               {
                                   // Bits are taken and cleared before the step, so any flagged
                                   // during it wait for the next tick.
                                   if (pending == 0)
                                       return;
                                   const int changes = pending;
                                   pending = 0;
                                   update (changes);
                               })
{
    animationContext.referTo (ui, animationContextKey, nullptr, AnimationContextRel());
    showRelativeTime.referTo (ui, showRelativeTimeKey, nullptr, false);
    historyAutoScroll.referTo (ui, historyAutoScrollKey, nullptr, false);

    // A new host time, a new jump time and a new measured range all count as a time advance.
    timeListener.addParameter (
        values.hostTime, [this] (const auto&) { timeArrived(); }, false, pollRateHz);
    timeListener.addParameter (
        values.hostTimeAfterJump, [this] (const auto&) { timeArrived(); }, false, pollRateHz);
    rangeListener.addParameter (
        values.measuredTimeRange, [this] (const auto&) { timeArrived(); }, false, pollRateHz);
    stateListener.addParameter (
        values.measurementState, [this] (const auto&) { pending |= measurementStateChanged; }, false,
        pollRateHz);
    resetListener.addParameter (
        values.hasBeenResetSignal, [this] (const auto&) { reset(); }, false, pollRateHz);

    for (const auto& key : {showRelativeTimeKey, historyAutoScrollKey})
        settingsListener.addProperty (
            {ui, key}, [this] { pending |= followSettingsChanged; }, false);

    followTimer.startTimer (periodMs);
}

HistoryFollowController::~HistoryFollowController()
{
    // The timer stops first so no tick runs a step while the listeners are torn down.
    followTimer.stopTimer();
    timeListener.stop();
    rangeListener.stop();
    resetListener.stop();
    stateListener.stop();
    settingsListener.removeAllProperties();
}

void HistoryFollowController::timeArrived()
{
    // Kept so the step uses the host time read at this notification, even when a range change
    // triggered it.
    receivedHostTime = parameters.hostTime.get();
    pending |= timeAdvanced;
}

void HistoryFollowController::reset()
{
    animationContext = AnimationContextRel();
    // Auto scroll is switched back on, and the resetHappened bit makes the next step rebuild the
    // base and zoom.
    historyAutoScroll = true;
    pending |= resetHappened;
}

void HistoryFollowController::update (int changes)
{
    // Cached values are read afresh from the tree before each step.
    showRelativeTime.forceUpdateOfCachedValue();
    historyAutoScroll.forceUpdateOfCachedValue();
    animationContext.forceUpdateOfCachedValue();
    if (!receivedHostTime.isValid())
        receivedHostTime = parameters.hostTime.get();

    Inputs in;
    in.stored = animationContext.get();
    in.receivedHostTime = receivedHostTime;
    in.currentHostTime = parameters.hostTime.get();
    in.hostTimeAfterJump = parameters.hostTimeAfterJump.get();
    in.hostTimeRange = parameters.hostTimeRange.get();
    in.measuredTimeRange = parameters.measuredTimeRange.get();
    in.measurementState = (int)parameters.measurementState.get();
    in.showRelativeTime = showRelativeTime.get();
    in.autoScroll = historyAutoScroll.get();
    in.changes = changes;
    if (const auto next = update (in))
        animationContext = *next;
}
