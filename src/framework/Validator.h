#pragma once

#include "framework/CheckResult.h"
#include "framework/MultiChannelLayout.h"
#include "framework/ReferenceWrapper.h"
#include "framework/ToString.h"

#include <string>

namespace vantor
{

/** A condition that a parameter value must meet, with a short text naming it. Immutable, so the
    validators of the static parameter declarations may be shared by any number of instances. */
template <class T> class Validator
{
public:
    explicit Validator (std::string conditionText) : condition (std::move (conditionText)) {}
    virtual ~Validator() = default;
    Validator (const Validator&) = delete;
    Validator& operator= (const Validator&) = delete;

    virtual bool accepts (const T& value) const = 0;

    const std::string& getCondition() const noexcept { return condition; }

    /** Success without message, or one message naming the value and the violated condition. */
    CheckResult validate (const T& value) const
    {
        if (accepts (value))
            return CheckResult (true);
        return CheckResult (false, "value: " + valueToString (value) + "; violated condition: " + condition);
    }

private:
    const std::string condition;
};

/** value > limit; every comparison with NaN is false, so NaN is refused. */
template <class T> class IsGreaterThan : public Validator<T>
{
public:
    explicit IsGreaterThan (T limitValue) : Validator<T> ("> " + toString (limitValue)), limit (limitValue) {}
    bool accepts (const T& value) const override { return value > limit; }

private:
    const T limit;
};

/** value <= limit. */
template <class T> class IsLessThanOrEqual : public Validator<T>
{
public:
    explicit IsLessThanOrEqual (T limitValue)
        : Validator<T> ("<= " + toString (limitValue)), limit (limitValue)
    {
    }
    bool accepts (const T& value) const override { return value <= limit; }

private:
    const T limit;
};

/** min <= value, and value <= max (includeMax) or value < max. */
template <class T> class IsInRange : public Validator<T>
{
public:
    IsInRange (T minValue, T maxValue, bool includeMaxValue)
        : Validator<T> ("in [" + toString (minValue) + ", " + toString (maxValue) +
                        (includeMaxValue ? "]" : ")")),
          min (minValue), max (maxValue), includeMax (includeMaxValue)
    {
    }
    bool accepts (const T& value) const override
    {
        return value >= min && (includeMax ? value <= max : value < max);
    }

private:
    const T min;
    const T max;
    const bool includeMax;
};

/** The referenced layout has at least one channel; a reference to nothing is refused. */
class IsNoEmptyChannelLayout : public Validator<ReferenceWrapper<const MultiChannelLayout>>
{
public:
    IsNoEmptyChannelLayout() : Validator (" is no empty channel layout") {}
    bool accepts (const ReferenceWrapper<const MultiChannelLayout>& value) const override
    {
        return value.isSet() && value.get().getNumChannels() > 0;
    }
};

namespace Metering
{
/** The referenced layout has at least minNumChannels channels; a reference to nothing is refused. */
template <class Layout> class NumChannelsIsGreaterOrEqualThan : public Validator<ReferenceWrapper<Layout>>
{
public:
    explicit NumChannelsIsGreaterOrEqualThan (int minimum)
        : Validator<ReferenceWrapper<Layout>> ("number of channels >= " + std::to_string (minimum)),
          minNumChannels (minimum)
    {
    }
    bool accepts (const ReferenceWrapper<Layout>& value) const override
    {
        return value.isSet() && value.get().getNumChannels() >= minNumChannels;
    }

private:
    const int minNumChannels;
};
} // namespace Metering

} // namespace vantor
