/*
 * Follows the active time source's time on the worker and shows readers only a published copy of
 * the whole state. Each call that changes the state (advance, setTimePosition, reset, restore)
 * ends by publishing, so a snapshot always matches some completed step. restartRange holds back a
 * range restart until the next advance that yields a time. The range only widens from that restart
 * until the next one. store and restore persist the position and the range as one pair.
 */
#include "engine/TimeLine.h"

#include "engine/TimeLinePosition.h"

namespace Audio
{

namespace
{
const juce::Identifier& positionKey()
{
    static const juce::Identifier id ("position");
    return id;
}

const juce::Identifier& rangeKey()
{
    static const juce::Identifier id ("range");
    return id;
}
} // namespace

TimeLine::TimeLine() = default;
TimeLine::~TimeLine() = default;

void TimeLine::publish() noexcept
{
    // The whole state is copied at once, so getSnapshot never pairs a position with another step's
    // range or flags.
    published.set (state);
}

void TimeLine::setTimePosition (AbstractTimeLinePosition* newSource)
{
    // Returns early, so setting the same source again keeps its running range.
    if (newSource == source)
        return;
    source = newSource;
    state.positionSet = false;
    state.rangeSet = false;
    // The restart happens at the next advance that gets a time, not here.
    restartRange = true;
    publish();
}

void TimeLine::advance()
{
    if (source == nullptr)
        return;

    const auto t = source->getTime();
    if (!t.has_value())
    {
        // The values stay in place, and restartRange is untouched, so the range resumes from them
        // when the source gives a time again.
        state.positionSet = false;
        state.rangeSet = false;
        publish();
        return;
    }

    state.position = *t;
    state.positionSet = true;

    // The flag is consumed by the first advance with a time, so only that one advance restarts the
    // range.
    const bool restart = restartRange;
    restartRange = false;

    // A restart or a set range that is not compatible with t collapses the range to the single
    // point t.
    if (restart || (state.rangeSet && !state.range.isCompatibleWith (*t)))
    {
        state.range = TimeRange (*t, *t);
    }
    else
    {
        // Each end keeps its own rate; an unset range grows from the values it last held.
        const Time& start = t->samples < state.range.getStart().samples ? *t : state.range.getStart();
        // Example: a range of 100..500 with t = 50 becomes 50..500; with t = 300 it stays
        // 100..500.
        const Time& end = t->samples > state.range.getEnd().samples ? *t : state.range.getEnd();
        state.range = TimeRange (start, end);
    }
    state.rangeSet = true;
    publish();
}

void TimeLine::reset (bool resetSource)
{
    restartRange = true;
    if (resetSource && source != nullptr)
        source->reset();
    state.positionSet = false;
    state.rangeSet = false;
    publish();
}

std::optional<Time> TimeLine::getPosition() const
{
    return getSnapshot().position;
}

std::optional<TimeRange> TimeLine::getRange() const
{
    return getSnapshot().range;
}

TimeLine::Snapshot TimeLine::getSnapshot() const
{
    const auto s = published.get();
    Snapshot snapshot;
    if (s.positionSet)
        snapshot.position = s.position;
    if (s.rangeSet)
        snapshot.range = s.range;
    return snapshot;
}

int TimeLine::store (juce::ValueTree tree)
{
    // Returns 1 and writes nothing only when both are unset; otherwise both properties are
    // written, held values included.
    if (!state.positionSet && !state.rangeSet)
        return 1;
    tree.setProperty (positionKey(), juce::VariantConverter<Time>::toVar (state.position), nullptr);
    tree.setProperty (rangeKey(), TimeRange::toVar (state.range), nullptr);
    return 0;
}

int TimeLine::restore (const juce::ValueTree& tree, juce::NotificationType)
{
    // Both properties are needed; with either missing it returns 1 and leaves the state as it was.
    if (!tree.hasProperty (positionKey()) || !tree.hasProperty (rangeKey()))
        return 1;
    state.position = juce::VariantConverter<Time>::fromVar (tree[positionKey()]);
    state.range = TimeRange::fromVar (tree[rangeKey()]);
    state.positionSet = true;
    state.rangeSet = true;
    // Cleared so the next advance extends the restored range instead of restarting it.
    restartRange = false;
    publish();
    return 0;
}

} // namespace Audio
