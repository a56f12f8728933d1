/*
 * Holds an element count range whose inclusive bounds are each a number plus a set flag; an unset
 * bound stores 0, which equality ignores. check tests one count against the range. intersection
 * narrows two ranges, isCompatibleWith uses that intersection to decide whether they overlap, and
 * merge applies it only after that test passes.
 */
#include "framework/NumElementsSpecification.h"

#include "framework/AlgorithmExceptions.h"

#include <algorithm>
#include <limits>

namespace vantor
{

NumElementsSpecification::NumElementsSpecification (const optional<int>& minimumValue,
                                                    const optional<int>& maximumValue)
{
    setMinimum (minimumValue);
    setMaximum (maximumValue);
}

// An unset bound is copied as 0 rather than as its stored number, which keeps the zero rule.
NumElementsSpecification::NumElementsSpecification (const NumElementsSpecification& other)
    : minimum (other.hasMin ? other.minimum : 0), hasMin (other.hasMin),
      maximum (other.hasMax ? other.maximum : 0), hasMax (other.hasMax)
{
}

NumElementsSpecification& NumElementsSpecification::operator= (const NumElementsSpecification& other)
{
    minimum = other.hasMin ? other.minimum : 0;
    hasMin = other.hasMin;
    maximum = other.hasMax ? other.maximum : 0;
    hasMax = other.hasMax;
    return *this;
}

void NumElementsSpecification::setMinimum (const optional<int>& value)
{
    hasMin = value.has_value();
    minimum = hasMin ? *value : 0;
}

void NumElementsSpecification::setMaximum (const optional<int>& value)
{
    hasMax = value.has_value();
    maximum = hasMax ? *value : 0;
}

int NumElementsSpecification::getFixedNumElements() const
{
    if (!isFixed())
        throw AlgorithmExceptions::InvalidState (this, "the number of elements is not set to a fixed value");
    // Minimum equals maximum here, so either bound is the count.
    return minimum;
}

CheckResult NumElementsSpecification::check (int actualNumElements) const
{
    // An unset bound never rejects a count; for [2, 5], a count of 10 gives "actual size: 10;
    // specified size: [2, 5]".
    if ((hasMin && actualNumElements < minimum) || (hasMax && actualNumElements > maximum))
        return CheckResult (false, "actual size: " + std::to_string (actualNumElements) +
                                       "; specified size: " + toString());
    return CheckResult (true);
}

NumElementsSpecification NumElementsSpecification::intersection (const NumElementsSpecification& other) const
{
    NumElementsSpecification result;
    // The result sets a bound when either side sets it, and the tighter one wins when both do.
    if (hasMin || other.hasMin)
    {
        result.hasMin = true;
        result.minimum =
            (hasMin && other.hasMin) ? std::max (minimum, other.minimum) : (hasMin ? minimum : other.minimum);
    }
    if (hasMax || other.hasMax)
    {
        result.hasMax = true;
        result.maximum =
            (hasMax && other.hasMax) ? std::min (maximum, other.maximum) : (hasMax ? maximum : other.maximum);
    }
    // An empty overlap collapses to a fixed count at the larger minimum: [2, 5] and [7, 9] give
    // min 7 and max 5, then [7, 7].
    if (result.hasMin && result.hasMax && result.maximum < result.minimum)
        result.maximum = result.minimum;
    return result;
}

CheckResult NumElementsSpecification::isCompatibleWith (const NumElementsSpecification& other) const
{
    if (*this == other)
        return CheckResult (true);

    const auto meeting = intersection (other);
    // An empty overlap yields a fixed meeting, so a fixed meeting's single count is tested against
    // both sides: for [2, 5] and [7, 9], 7 exceeds 5 and the pair fails, while [3, 3] and [3, 8]
    // pass.
    if (meeting.isFixed())
    {
        const int v = meeting.minimum;
        const auto outside = [v] (const NumElementsSpecification& s)
        { return (s.hasMin && v < s.minimum) || (s.hasMax && v > s.maximum); };
        if (outside (*this) || outside (other))
            return CheckResult (false, "size: " + toString() + "; other size: " + other.toString());
    }
    return CheckResult (true);
}

void NumElementsSpecification::merge (const NumElementsSpecification& other)
{
    // The test runs first, so a failure throws before this is changed.
    const auto compatible = isCompatibleWith (other);
    if (!compatible.success())
        throw AlgorithmExceptions::InvalidArgument (this, "these specifications are not compatible: " +
                                                              compatible.getMessage());
    *this = intersection (other);
}

std::string NumElementsSpecification::toString() const
{
    // An open bound prints as the int limit, so a minimum of 2 without a maximum reads "[2,
    // 2147483647]" with 32-bit int.
    const int low = hasMin ? minimum : std::numeric_limits<int>::min();
    const int high = hasMax ? maximum : std::numeric_limits<int>::max();
    return "[" + std::to_string (low) + ", " + std::to_string (high) + "]";
}

std::ostream& operator<< (std::ostream& stream, const NumElementsSpecification& specification)
{
    return stream << specification.toString();
}

} // namespace vantor
