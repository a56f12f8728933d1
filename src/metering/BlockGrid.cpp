/*
 * Helpers for placing sample times on a block grid: place finds the next block for a time and may
 * re-anchor the grid, tryToBlockIndex turns the converter's exceptions into a false result, and
 * toTimeRange converts block indices back to seconds.
 */
#include "metering/BlockGrid.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace vantor::Metering::BlockGrid
{

Placement place (const BlockIndexConverter& converter, double timeInSamples, bool anchorAtTime)
{
    Placement placement;
    placement.grid = converter;
    if (anchorAtTime)
        placement.grid.setup (converter.getSampleRate(), converter.getHopSize(), timeInSamples);
    const std::int32_t index = placement.grid.toBlockIndex (timeInSamples, placement.remainder);
    // The next block would be maxIndex + 1, which does not fit; throwing here, before anything is
    // returned, leaves the caller's state unchanged.
    if (placement.remainder > 0.0 && index == maxIndex)
        throw std::invalid_argument ("timeInSamples causes block index overflow");
    // A time 100 samples into block 7 gives 8; one exactly on block 7's start gives 7.
    placement.nextBlockIndex = placement.remainder > 0.0 ? index + 1 : index;
    return placement;
}

bool tryToBlockIndex (const BlockIndexConverter& converter, std::int64_t timeInSamples,
                      std::int32_t& blockIndex) noexcept
{
    try
    {
        blockIndex = converter.toBlockIndex (static_cast<double> (timeInSamples));
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

optional<Range<double>> toTimeRange (const BlockIndexConverter& converter,
                                     const optional<Range<int>>& indexRange)
{
    if (!indexRange.has_value())
        return {};
    const std::int32_t first = indexRange->getStart().value_or (std::numeric_limits<std::int32_t>::min());
    const std::int32_t last = indexRange->getEnd().value_or (maxIndex);
    const double start = converter.toTimeInSeconds (first);
    // Keeps the range from being reversed if the end converts to an earlier time than the start.
    const double end = std::max (start, converter.toTimeInSeconds (last));
    return optional<Range<double>> (Range<double> (start, end));
}

} // namespace vantor::Metering::BlockGrid
