#pragma once

#include "engine/TimeLine.h"
#include "engine/TimeLinePosition.h"

#include <memory>
#include <optional>
#include <vector>

namespace Audio
{

// Owns the time positions under their identifiers, updates all of them at every block and makes
// one of them the time line's source.
class TimeLinePositionManager : public Restorable
{
public:
    explicit TimeLinePositionManager (TimeLine& timeLine);
    ~TimeLinePositionManager() override;

    int store (juce::ValueTree tree) override;
    int restore (const juce::ValueTree& tree, juce::NotificationType notification) override;

    // The first position added becomes the active identifier, without touching the time line.
    void addPosition (const juce::Identifier& identifier, std::unique_ptr<AbstractTimeLinePosition> position);
    // An identifier that is not registered leaves the time line without a source.
    void setActivePosition (const juce::Identifier& identifier);
    AbstractTimeLinePosition* getPosition (const juce::Identifier& identifier) const;
    std::optional<juce::Identifier> getActivePositionIdentifier() const { return activePositionIdentifier; }

    // Updates every position in registration order, then advances the time line.
    void update (double sampleRate, juce::Optional<juce::AudioPlayHead::PositionInfo> info);
    void resetAll();
    void advanceAll (juce::int64 numSamples);

private:
    TimeLine& timeLine;
    std::optional<juce::Identifier> activePositionIdentifier;
    std::vector<juce::Identifier> identifiers;
    std::vector<std::unique_ptr<AbstractTimeLinePosition>> positions;
};

} // namespace Audio
