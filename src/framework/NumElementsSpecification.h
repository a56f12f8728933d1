#pragma once

#include "framework/CheckResult.h"
#include "framework/Optional.h"

#include <ostream>
#include <string>

namespace vantor
{

/** How many elements (samples, channels) a value may have: an optional minimum and maximum,
    both inclusive. An unset bound is open. */
class NumElementsSpecification
{
public:
    /** Unbounded. */
    NumElementsSpecification() = default;
    /** Fixed at n. */
    explicit NumElementsSpecification (int n) : minimum (n), hasMin (true), maximum (n), hasMax (true) {}
    NumElementsSpecification (const optional<int>& minimumValue, const optional<int>& maximumValue);

    NumElementsSpecification (const NumElementsSpecification& other);
    NumElementsSpecification& operator= (const NumElementsSpecification& other);

    bool hasMinimum() const noexcept { return hasMin; }
    bool hasMaximum() const noexcept { return hasMax; }
    /** The bound's number; 0 when the bound is not set. */
    int getMinimum() const noexcept { return minimum; }
    int getMaximum() const noexcept { return maximum; }
    optional<int> getOptionalMinimum() const { return hasMin ? optional<int> (minimum) : optional<int>(); }
    optional<int> getOptionalMaximum() const { return hasMax ? optional<int> (maximum) : optional<int>(); }

    void setMinimum (const optional<int>& value);
    void setMaximum (const optional<int>& value);

    bool isFixed() const noexcept { return hasMin && hasMax && minimum == maximum; }

    /** Throws AlgorithmExceptions::InvalidState when the count is not fixed. */
    int getFixedNumElements() const;

    /** Success when the count lies within the set bounds. */
    CheckResult check (int actualNumElements) const;

    /** Success when the ranges the two allow overlap. */
    CheckResult isCompatibleWith (const NumElementsSpecification& other) const;

    /** Narrows this to the intersection; throws AlgorithmExceptions::InvalidArgument, changing
        nothing, when the two are not compatible. */
    void merge (const NumElementsSpecification& other);

    /** The intersection of the two; an empty intersection is fixed at the larger minimum. */
    NumElementsSpecification intersection (const NumElementsSpecification& other) const;

    /** "[min, max]", open bounds written as the limits of a 32-bit signed integer. */
    std::string toString() const;

    friend bool operator== (const NumElementsSpecification& a, const NumElementsSpecification& b)
    {
        return a.hasMin == b.hasMin && a.hasMax == b.hasMax && (!a.hasMin || a.minimum == b.minimum) &&
               (!a.hasMax || a.maximum == b.maximum);
    }
    friend bool operator!= (const NumElementsSpecification& a, const NumElementsSpecification& b)
    {
        return !(a == b);
    }

private:
    int minimum = 0;
    bool hasMin = false;
    int maximum = 0;
    bool hasMax = false;
};

std::ostream& operator<< (std::ostream& stream, const NumElementsSpecification& specification);

} // namespace vantor
