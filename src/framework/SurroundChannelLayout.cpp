/*
 * Describes surround channel layouts as channel descriptions plus an optional position for each
 * channel, and provides predefined layouts as function-local statics that are built eagerly at
 * start-up. The public constructor marks a layout as custom, while the constructor taking the
 * Predefined tag delegates to it and then clears that flag. Positions are stored in channel order
 * and are read back by index after the base class has checked the index.
 */
#include "framework/SurroundChannelLayout.h"

#include "framework/AlgorithmExceptions.h"

namespace vantor
{

SurroundChannelLayout::SurroundChannelLayout (std::string layoutName,
                                              std::vector<ChannelDescription> channelDescriptions,
                                              std::vector<optional<Position>> channelPositions)
    : MultiChannelLayout (std::move (layoutName), std::move (channelDescriptions)),
      positions (std::move (channelPositions)), custom (true)
{
    // The channel count comes from the base class, which by now holds the moved descriptions. A
    // position list of any other length throws.
    if (positions.size() != static_cast<size_t> (getNumChannels()))
        throw AlgorithmExceptions::InvalidArgument (
            nullptr, "the number of positions must match the number of channels");
}

SurroundChannelLayout::SurroundChannelLayout (Predefined, std::string layoutName,
                                              std::vector<ChannelDescription> channelDescriptions,
                                              std::vector<optional<Position>> channelPositions)
    : SurroundChannelLayout (std::move (layoutName), std::move (channelDescriptions),
                             std::move (channelPositions))
{
    // The delegated constructor has already set custom, so it is cleared only after delegation.
    custom = false;
}

const optional<SurroundChannelLayout::Position>&
SurroundChannelLayout::getChannelPosition (int channelIndex) const
{
    // The index is validated before it is used, because indexing the vector does no bounds check.
    checkChannelIndex (channelIndex);
    return positions[static_cast<size_t> (channelIndex)];
}

namespace
{
using Position = SurroundChannelLayout::Position;
} // namespace

const SurroundChannelLayout& SurroundChannelLayout::getEmptyLayout()
{
    // The empty layout has no descriptions and no positions, so the size check passes with zero
    // for both.
    static const SurroundChannelLayout layout (Predefined{}, "Empty", {}, {});
    return layout;
}

const SurroundChannelLayout& SurroundChannelLayout::getMonoLayout()
{
    static const SurroundChannelLayout layout (Predefined{}, "Mono", {{"Center", "C"}},
                                               {Position{0.0f, 0.0f}});
    return layout;
}

const SurroundChannelLayout& SurroundChannelLayout::getStereoLayout()
{
    static const SurroundChannelLayout layout (Predefined{}, "Stereo", {{"Left", "L"}, {"Right", "R"}},
                                               {Position{-30.0f, 0.0f}, Position{30.0f, 0.0f}});
    return layout;
}

const SurroundChannelLayout& SurroundChannelLayout::getLcrLayout()
{
    static const SurroundChannelLayout layout (
        Predefined{}, "LCR", {{"Left", "L"}, {"Center", "C"}, {"Right", "R"}},
        {Position{-30.0f, 0.0f}, Position{0.0f, 0.0f}, Position{30.0f, 0.0f}});
    return layout;
}

const SurroundChannelLayout& SurroundChannelLayout::get50Layout()
{
    static const SurroundChannelLayout layout (
        Predefined{}, "5.0",
        {{"Left", "L"}, {"Right", "R"}, {"Center", "C"}, {"Left surround", "Ls"}, {"Right surround", "Rs"}},
        {Position{-30.0f, 0.0f}, Position{30.0f, 0.0f}, Position{0.0f, 0.0f}, Position{-110.0f, 0.0f},
         Position{110.0f, 0.0f}});
    return layout;
}

const SurroundChannelLayout& SurroundChannelLayout::get51Layout()
{
    static const SurroundChannelLayout layout (Predefined{}, "5.1",
                                               {{"Left", "L"},
                                                {"Right", "R"},
                                                {"Center", "C"},
                                                {"Low frequency effects", "LFE"},
                                                {"Left surround", "Ls"},
                                                {"Right surround", "Rs"}},
                                               {Position{-30.0f, 0.0f}, Position{30.0f, 0.0f},
                                                Position{0.0f, 0.0f}, optional<Position>(),
                                                Position{-110.0f, 0.0f}, Position{110.0f, 0.0f}});
    return layout;
}

namespace
{
// Returns true only so that the call can initialise the namespace-scope constant below. Each call
// forces one function-local static, including the base class's default layout, to be constructed
// now.
bool buildPredefinedLayouts()
{
    MultiChannelLayout::getDefaultLayout();
    SurroundChannelLayout::getEmptyLayout();
    SurroundChannelLayout::getMonoLayout();
    SurroundChannelLayout::getStereoLayout();
    SurroundChannelLayout::getLcrLayout();
    SurroundChannelLayout::get50Layout();
    SurroundChannelLayout::get51Layout();
    return true;
}

// Built while static objects are initialised, so a first use on a processing thread constructs nothing.
[[maybe_unused]] const bool predefinedLayoutsBuilt = buildPredefinedLayouts();
} // namespace

} // namespace vantor
