#pragma once

#include "profiles/AbstractDataProvider.h"

namespace Audio
{

class ConstantLogger;
class DialogLoudnessMeasuringUnit;
class LoudnessMeasuringWithHistoryUnit;

// A log column of the loudness units: the loudest or quietest history entry inside a stretch, or
// one of the current results of the loudness or dialogue unit. Whether a stretch has a value is
// always decided by the history unit: it has one exactly when that unit recorded loudness inside
// the stretch.
class LoudnessLogDataProvider : public AbstractDataProvider
{
public:
    enum Kind
    {
        minimumInRange = 0,
        maximumInRange = 1,
        integratedLoudness = 2,
        loudnessRangeWidth = 3,
        dialogLoudness = 4,
        dialogLoudnessRangeWidth = 5,
        dialogRatio = 6
    };

    // The units are not owned and must outlive the provider. Any other kind reports 0.0.
    LoudnessLogDataProvider (const juce::String& columnName, LoudnessMeasuringWithHistoryUnit* historyUnit,
                             DialogLoudnessMeasuringUnit* dialogUnit, int kind);

    juce::String getColumnName() const override { return columnName; }
    bool hasValue (const TimeRange& range) const override;
    double value (const TimeRange& range) const override;

    int getKind() const noexcept { return kind; }

    // The engine's seven loudness columns: "max. M", "max. S", "IL", "LRA", "Dia IL", "Dia %" and
    // "Dia LRA".
    static void addEngineProviders (ConstantLogger& logger,
                                    LoudnessMeasuringWithHistoryUnit* integratedMomentary,
                                    LoudnessMeasuringWithHistoryUnit* rangeShortTerm,
                                    DialogLoudnessMeasuringUnit* dialog);

private:
    const juce::String columnName;
    LoudnessMeasuringWithHistoryUnit* const historyUnit;
    DialogLoudnessMeasuringUnit* const dialogUnit;
    const int kind;
};

} // namespace Audio
