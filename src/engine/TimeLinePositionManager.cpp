/*
 * Owns the time positions in two parallel lists, so an identifier and its position share an index.
 * The active identifier is kept apart from the time line's source; setActivePosition is the only
 * call here that moves the time line to a new source. update refreshes every position and then
 * advances the time line once for each block. store and restore keep each position in a child tree
 * named by its identifier.
 */
#include "engine/TimeLinePositionManager.h"

namespace Audio
{

namespace
{
const juce::Identifier& activePositionIdentifierKey()
{
    static const juce::Identifier id ("activePositionIdentifier");
    return id;
}
} // namespace

TimeLinePositionManager::TimeLinePositionManager (TimeLine& t) : timeLine (t) {}

TimeLinePositionManager::~TimeLinePositionManager()
{
    // The time line outlives nothing of ours: never leave it pointing at a freed position.
    for (auto& p : positions)
        if (timeLine.getTimePosition() == p.get())
            timeLine.setTimePosition (nullptr);
}

void TimeLinePositionManager::addPosition (const juce::Identifier& identifier,
                                           std::unique_ptr<AbstractTimeLinePosition> position)
{
    // Duplicate identifiers are accepted; getPosition and restore then reach the positions by the
    // order they were added.
    identifiers.push_back (identifier);
    positions.push_back (std::move (position));
    if (!activePositionIdentifier.has_value())
        activePositionIdentifier = identifier;
}

AbstractTimeLinePosition* TimeLinePositionManager::getPosition (const juce::Identifier& identifier) const
{
    // A linear search that returns the first match, or nullptr when the identifier was never
    // added.
    for (std::size_t i = 0; i < identifiers.size(); ++i)
        if (identifiers[i] == identifier)
            return positions[i].get();
    return nullptr;
}

void TimeLinePositionManager::setActivePosition (const juce::Identifier& identifier)
{
    // The identifier is kept even when it is not registered, and the time line then gets nullptr.
    activePositionIdentifier = identifier;
    timeLine.setTimePosition (getPosition (identifier));
}

void TimeLinePositionManager::update (double sampleRate,
                                      juce::Optional<juce::AudioPlayHead::PositionInfo> info)
{
    for (auto& p : positions)
        if (p != nullptr)
            p->update (sampleRate, info);
    // Advanced after every update, so the source's time already reflects this block's rate and
    // report.
    timeLine.advance();
}

void TimeLinePositionManager::resetAll()
{
    // Only the positions are reset; the time line keeps its range until it is reset itself.
    for (auto& p : positions)
        if (p != nullptr)
            p->reset();
}

void TimeLinePositionManager::advanceAll (juce::int64 numSamples)
{
    for (auto& p : positions)
        if (p != nullptr)
            p->advance (numSamples);
}

int TimeLinePositionManager::store (juce::ValueTree tree)
{
    if (activePositionIdentifier.has_value())
        tree.setProperty (activePositionIdentifierKey(), activePositionIdentifier->toString(), nullptr);

    for (std::size_t i = 0; i < positions.size(); ++i)
    {
        // A child is created for every identifier, even when its position is null.
        auto child = tree.getOrCreateChildWithName (identifiers[i], nullptr);
        if (positions[i] != nullptr)
            positions[i]->store (child);
    }
    return 0;
}

int TimeLinePositionManager::restore (const juce::ValueTree& tree, juce::NotificationType notification)
{
    // An empty text is no identifier; a stored tree that holds one keeps the current choice.
    const auto text = tree.getProperty (activePositionIdentifierKey()).toString();
    // Only the identifier changes; the time line's source stays as it was until setActivePosition
    // is called.
    if (text.isNotEmpty())
        activePositionIdentifier = juce::Identifier (text);

    for (std::size_t i = 0; i < positions.size(); ++i)
        if (positions[i] != nullptr)
            positions[i]->restore (tree.getChildWithName (identifiers[i]), notification);
    return 0;
}

} // namespace Audio
