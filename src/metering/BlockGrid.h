#pragma once

#include "framework/BlockIndexConverter.h"
#include "framework/Optional.h"
#include "framework/Range.h"

#include <cstdint>
#include <limits>

namespace vantor::Metering
{

/** What the meters with a history do alike with the grid of blocks they file their history on. */
namespace BlockGrid
{

constexpr std::int32_t maxIndex = std::numeric_limits<std::int32_t>::max();

/** Where a start time of the next input falls on a grid. */
struct Placement
{
    /** The grid from then on: anchored at the time when asked, else the grid given. */
    BlockIndexConverter grid;
    /** The first block that starts at or after the time. */
    std::int32_t nextBlockIndex = 0;
    /** How far into its block the time lies; 0 on a block boundary. */
    double remainder = 0.0;
};

/** Throws std::invalid_argument for a time the grid has no block index for, so that a caller who
    places first and changes afterwards is left as it was. */
Placement place (const BlockIndexConverter& converter, double timeInSamples, bool anchorAtTime);

/** False, and blockIndex untouched, for a time the grid has no block index for. */
bool tryToBlockIndex (const BlockIndexConverter& converter, std::int64_t timeInSamples,
                      std::int32_t& blockIndex) noexcept;

/** A range of block indices in seconds, from the start of its first block to the start of its
    last; an open end reaches the grid's first or last index. */
optional<Range<double>> toTimeRange (const BlockIndexConverter& converter,
                                     const optional<Range<int>>& indexRange);

} // namespace BlockGrid

} // namespace vantor::Metering
