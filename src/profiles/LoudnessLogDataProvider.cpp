/*
 * Provides log columns backed by the loudness units. hasValue and the minimum and maximum kinds
 * scan the history items the unit returns for a range, ignoring entries after the range's end. The
 * other kinds ignore the range and return the unit's current result. addEngineProviders builds one
 * provider per engine column and hands each one to the logger.
 */
#include "profiles/LoudnessLogDataProvider.h"

#include "engine/DialogLoudnessMeasuringUnit.h"
#include "engine/LoudnessMeasuringWithHistoryUnit.h"
#include "engine/StateKeys.h"
#include "profiles/ConstantLogger.h"

#include <algorithm>

namespace Audio
{

namespace
{
// The query hands back the first entry at or after the range's start even when it lies after the
// range's end; the entries at the end itself belong to the range.
bool liesInside (const TimedValue& entry, const TimeRange& range)
{
    // Only the end needs testing because the query already starts at or after the range's start.
    // An entry at exactly the end sample counts as inside.
    return entry.time.samples <= range.getEnd().samples;
}
} // namespace

LoudnessLogDataProvider::LoudnessLogDataProvider (const juce::String& name,
                                                  LoudnessMeasuringWithHistoryUnit* history,
                                                  DialogLoudnessMeasuringUnit* dialog, int kindToUse)
    : columnName (name), historyUnit (history), dialogUnit (dialog), kind (kindToUse)
{
}

bool LoudnessLogDataProvider::hasValue (const TimeRange& range) const
{
    // Without a history unit no stretch has a value. This holds even for the dialogue kinds, which
    // read their number from the dialogue unit instead.
    if (historyUnit == nullptr)
        return false;
    const auto items = historyUnit->getHistoryItemsInRange (range);
    return items.isValid() && std::any_of (items.begin(), items.end(),
                                           [&] (const TimedValue& e) { return liesInside (e, range); });
}

double LoudnessLogDataProvider::value (const TimeRange& range) const
{
    switch (kind)
    {
    case minimumInRange:
    case maximumInRange:
    {
        if (historyUnit == nullptr)
            return 0.0;
        const auto items = historyUnit->getHistoryItemsInRange (range);
        if (!items.isValid())
            return 0.0;
        // The first entry inside the range seeds the extreme, so the initial 0.0 never wins.
        // Example: entries -30, -25 and -28 give -25 as the maximum and -30 as the minimum.
        bool found = false;
        float extreme = 0.0f;
        for (const auto& entry : items)
        {
            if (!liesInside (entry, range))
                continue;
            if (!found)
                extreme = entry.value;
            else
                extreme = kind == minimumInRange ? std::min (extreme, entry.value)
                                                 : std::max (extreme, entry.value);
            found = true;
        }
        // With no entry inside the range the result is 0.0, the same as with a missing unit; only
        // hasValue tells these cases apart.
        return extreme;
    }
    case integratedLoudness:
        // These kinds ignore the range and report what the unit holds at the time of the call.
        return historyUnit != nullptr ? historyUnit->getIntegratedLoudness().get() : 0.0;
    case loudnessRangeWidth:
        return historyUnit != nullptr ? historyUnit->getLoudnessRangeWidth().get() : 0.0;
    case dialogLoudness:
        return dialogUnit != nullptr ? dialogUnit->getDialogLoudness().get() : 0.0;
    case dialogLoudnessRangeWidth:
        return dialogUnit != nullptr ? dialogUnit->getLoudnessRangeWidth().get() : 0.0;
    case dialogRatio:
        return dialogUnit != nullptr ? dialogUnit->getSpeechContent().get() : 0.0;
    default:
        return 0.0;
    }
}

void LoudnessLogDataProvider::addEngineProviders (ConstantLogger& logger,
                                                  LoudnessMeasuringWithHistoryUnit* integratedMomentary,
                                                  LoudnessMeasuringWithHistoryUnit* rangeShortTerm,
                                                  DialogLoudnessMeasuringUnit* dialog)
{
    namespace Ids = RealtimeParameterIdentifiers;
    // The three dialogue columns are paired with the integrated/momentary history unit, so whether
    // they have a value follows that unit's history. No engine column uses minimumInRange.
    const struct
    {
        const RealtimeParameterIdentifier& identifier;
        LoudnessMeasuringWithHistoryUnit* unit;
        Kind kind;
    } columns[] = {
        {Ids::maxMomentaryLoudness(), integratedMomentary, maximumInRange},
        {Ids::maxShortTermLoudness(), rangeShortTerm, maximumInRange},
        {Ids::integratedLoudness(), integratedMomentary, integratedLoudness},
        {Ids::loudnessRange(), rangeShortTerm, loudnessRangeWidth},
        {Ids::dialogLoudness(), integratedMomentary, dialogLoudness},
        {Ids::dialogRatio(), integratedMomentary, dialogRatio},
        {Ids::dialogLoudnessRange(), integratedMomentary, dialogLoudnessRangeWidth},
    };
    // Each column is named by its identifier's shortest name, and every provider receives the same
    // dialogue unit.
    for (const auto& c : columns)
        logger.addProvider (c.identifier, std::make_unique<LoudnessLogDataProvider> (
                                              c.identifier.getShortestName(), c.unit, dialog, c.kind));
}

} // namespace Audio
