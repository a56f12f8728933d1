#pragma once

#include "framework/MultiChannelLayout.h"
#include "framework/Optional.h"

namespace vantor
{

/** A named layout with an optional loudspeaker position per channel; a channel without a position
    (low-frequency effects) is not weighted by the meters. */
class SurroundChannelLayout : public MultiChannelLayout
{
public:
    /** Degrees. Azimuth 0 is straight ahead, negative to the left; elevation 0 is ear height. */
    struct Position
    {
        float azimuth = 0.0f;
        float elevation = 0.0f;

        friend bool operator== (const Position& a, const Position& b)
        {
            return a.azimuth == b.azimuth && a.elevation == b.elevation;
        }
        friend bool operator!= (const Position& a, const Position& b) { return !(a == b); }
    };

    /** A custom layout. Throws AlgorithmExceptions::InvalidArgument when the number of positions
        differs from the number of channels. */
    SurroundChannelLayout (std::string layoutName, std::vector<ChannelDescription> channelDescriptions,
                           std::vector<optional<Position>> channelPositions);

    SurroundChannelLayout (const SurroundChannelLayout& other) = default;
    SurroundChannelLayout& operator= (const SurroundChannelLayout& other) = default;
    SurroundChannelLayout (SurroundChannelLayout&& other) = default;
    SurroundChannelLayout& operator= (SurroundChannelLayout&& other) = default;

    /** Throws AlgorithmExceptions::InvalidArgument "invalid channelIndex" outside the layout. */
    const optional<Position>& getChannelPosition (int channelIndex) const;

    /** True when built by the public constructor. */
    bool isCustom() const noexcept { return custom; }

    /** The predefined layouts; each lives until the module is unloaded. */
    static const SurroundChannelLayout& getEmptyLayout();  // "Empty"
    static const SurroundChannelLayout& getMonoLayout();   // "Mono"
    static const SurroundChannelLayout& getStereoLayout(); // "Stereo"
    static const SurroundChannelLayout& getLcrLayout();    // "LCR"
    static const SurroundChannelLayout& get50Layout();     // "5.0"
    static const SurroundChannelLayout& get51Layout();     // "5.1"

private:
    struct Predefined
    {
    };
    SurroundChannelLayout (Predefined, std::string layoutName,
                           std::vector<ChannelDescription> channelDescriptions,
                           std::vector<optional<Position>> channelPositions);

    std::vector<optional<Position>> positions;
    bool custom = true;
};

} // namespace vantor
