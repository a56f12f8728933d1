#pragma once

#include "profiles/AbstractDataProvider.h"

#include <vector>

namespace Audio
{

class ConstantLogger;
class TruePeakMeasuringWithHistoryUnit;

// The log column of the highest true peak (dBTP) of the unit's 0.1-second blocks that end inside a
// stretch (after its start, not after its end), never below the floor. The unit records the highest peak over
// all channels per block, so a column named for one channel shows that same number; the channel is kept with
// the column only.
class TruePeakLogDataProvider : public AbstractDataProvider
{
public:
    // The unit is not owned and must outlive the provider.
    TruePeakLogDataProvider (const juce::String& columnName, TruePeakMeasuringWithHistoryUnit* unit,
                             double floor, int channel);

    juce::String getColumnName() const override { return columnName; }
    bool hasValue (const TimeRange& range) const override;
    double value (const TimeRange& range) const override;

    // The engine's column "max. TP" over all channels, floor -120 dBTP.
    static void addEngineProvider (ConstantLogger& logger, TruePeakMeasuringWithHistoryUnit* unit);
    // One column "max. TP [i]" per internal channel; a column registered again replaces the one
    // before. Returns the columns' identifiers in channel order.
    static std::vector<RealtimeParameterIdentifier>
    addChannelProviders (ConstantLogger& logger, TruePeakMeasuringWithHistoryUnit* unit, int numChannels);

    int getChannel() const noexcept { return channel; }
    double getFloor() const noexcept { return floor; }

private:
    const juce::String columnName;
    const int channel;
    const double floor;
    TruePeakMeasuringWithHistoryUnit* const unit;
};

} // namespace Audio
