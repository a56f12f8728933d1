#pragma once

#include "engine/PublishedValue.h"
#include "engine/Restorable.h"
#include "engine/Time.h"

#include <optional>

namespace Audio
{

class AbstractTimeLinePosition;

// An unset position or range keeps its last values: a range that loses its source for a while
// continues from them when the source returns.
struct TimeLineState
{
    Time position;
    TimeRange range;
    bool positionSet = false;
    bool rangeSet = false;
};

// Where the measurement stands in time: the active time position's current time and the range of
// times passed since the last restart. The worker advances it; the position and the range may be
// read from any thread and are always read as one consistent, whole pair.
class TimeLine : public Restorable
{
public:
    struct Snapshot
    {
        std::optional<Time> position;
        std::optional<TimeRange> range;
    };

    TimeLine();
    ~TimeLine() override;

    int store (juce::ValueTree tree) override;
    int restore (const juce::ValueTree& tree, juce::NotificationType notification) override;

    // A new source restarts the range at its next advance; the current source changes nothing.
    void setTimePosition (AbstractTimeLinePosition* newSource);
    AbstractTimeLinePosition* getTimePosition() const noexcept { return source; }

    void advance();
    void reset (bool resetSource);

    std::optional<Time> getPosition() const;
    std::optional<TimeRange> getRange() const;
    Snapshot getSnapshot() const;

private:
    void publish() noexcept;

    AbstractTimeLinePosition* source = nullptr;
    TimeLineState state;
    bool restartRange = true;
    PublishedValue<TimeLineState> published;
};

} // namespace Audio
