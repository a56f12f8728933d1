#include "profiles/TruePeakLogDataProvider.h"

#include "engine/StateKeys.h"
#include "engine/TruePeakMeasuringWithHistoryUnit.h"
#include "profiles/ConstantLogger.h"

#include <algorithm>
#include <limits>

namespace Audio
{

namespace
{
// Every recorded block counts, whatever its peak.
constexpr float everyBlock = std::numeric_limits<float>::lowest();
constexpr double engineFloor = -120.0;

// A block is filed under the time it ends, so the blocks of a stretch are those that end after its
// start and not after its end. The unit's query starts at the block that ends exactly at the
// stretch's start (which lies before it), leaves out the one that ends exactly at its end, and
// always hands back its first block even when that ends after the stretch: it is asked for one
// sample more, and its answer is narrowed down to the stretch.
TimeRange queryRangeFor (const TimeRange& range)
{
    return {range.getStart(), range.getEnd().withSamples (range.getEnd().samples + 1)};
}

bool endsInside (const TimedTruePeak& block, const TimeRange& range)
{
    return block.time.samples > range.getStart().samples && block.time.samples <= range.getEnd().samples;
}
} // namespace

void TruePeakLogDataProvider::addEngineProvider (ConstantLogger& logger,
                                                 TruePeakMeasuringWithHistoryUnit* unit)
{
    const auto& id = RealtimeParameterIdentifiers::maxTruePeak();
    logger.addProvider (
        id, std::make_unique<TruePeakLogDataProvider> (id.getShortestName(), unit, engineFloor, -1));
}

std::vector<RealtimeParameterIdentifier>
TruePeakLogDataProvider::addChannelProviders (ConstantLogger& logger, TruePeakMeasuringWithHistoryUnit* unit,
                                              int numChannels)
{
    namespace Ids = RealtimeParameterIdentifiers;
    std::vector<RealtimeParameterIdentifier> identifiers;
    for (int i = 0; i < numChannels; ++i)
    {
        const auto id = Ids::maxTruePeak().withDecoration (Ids::Decorations::channel (i));
        logger.addProvider (
            id, std::make_unique<TruePeakLogDataProvider> (id.getShortestName(), unit, engineFloor, i));
        identifiers.push_back (id);
    }
    return identifiers;
}

TruePeakLogDataProvider::TruePeakLogDataProvider (const juce::String& name,
                                                  TruePeakMeasuringWithHistoryUnit* unitToUse,
                                                  double floorToUse, int channelToUse)
    : columnName (name), channel (channelToUse), floor (floorToUse), unit (unitToUse)
{
}

bool TruePeakLogDataProvider::hasValue (const TimeRange& range) const
{
    if (unit == nullptr)
        return false;
    const auto overs = unit->getTruePeakOversInRange (queryRangeFor (range), everyBlock);
    return overs.isValid() && std::any_of (overs.begin(), overs.end(),
                                           [&] (const TimedTruePeak& b) { return endsInside (b, range); });
}

double TruePeakLogDataProvider::value (const TimeRange& range) const
{
    double highest = floor;
    if (unit == nullptr)
        return highest;
    const auto overs = unit->getTruePeakOversInRange (queryRangeFor (range), everyBlock);
    if (overs.isValid())
        for (const auto& block : overs)
            if (endsInside (block, range))
                highest = std::max (highest, block.peak);
    return highest;
}

} // namespace Audio
