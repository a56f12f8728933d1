/*
 * Builds the default MeasuringUnits, an EngineMeasuringUnits the caller owns.
 */
#include "processor/MeasuringUnits.h"

#include "processor/EngineMeasuringUnits.h"

namespace Audio
{

std::unique_ptr<MeasuringUnits> MeasuringUnits::createDefault()
{
    return std::make_unique<EngineMeasuringUnits>();
}

} // namespace Audio
