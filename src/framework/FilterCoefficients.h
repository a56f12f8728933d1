#pragma once

#include "framework/Vector.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

namespace vantor
{
namespace Filter
{

/** One coefficient set of H(z) = (b0 + b1·z^-1 + b2·z^-2) / (a0 + a1·z^-1 + a2·z^-2); the feedback
    values carry the signs they have in the denominator. */
class Coefficients
{
public:
    Coefficients() = default;
    Coefficients (std::initializer_list<float> numerator, std::initializer_list<float> denominator)
        : feedForward (static_cast<std::int32_t> (numerator.size())),
          feedBack (static_cast<std::int32_t> (denominator.size()))
    {
        std::copy (numerator.begin(), numerator.end(), feedForward.begin());
        std::copy (denominator.begin(), denominator.end(), feedBack.begin());
    }

    /** The larger of the two sizes, minus 1. */
    std::int32_t getOrder() const noexcept
    {
        return std::max (feedForward.getSize(), feedBack.getSize()) - 1;
    }

    Vector<float> feedForward;
    Vector<float> feedBack;
};

} // namespace Filter
} // namespace vantor
