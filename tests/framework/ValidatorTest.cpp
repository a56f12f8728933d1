/*
 * Checks the validators' accept and refuse decisions at their boundaries, the condition and
 * message texts they build, and the value-to-text conversions those messages use. Each validator
 * reports its condition through getCondition, answers accepts for a single value, and returns from
 * validate a result whose message joins the value text and the condition. expectAccepts ties the
 * two paths together: each refused value must also fail validate with exactly one message.
 */
#include "framework/Validator.h"
#include "framework/SurroundChannelLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace vantor;

namespace
{
// Accepted values are checked only through accepts. Refused ones go through both accepts and
// validate, so a validator whose two methods disagree fails here. The streamed condition and value
// text identify the failing case in the output.
template <class T>
void expectAccepts (const Validator<T>& validator, const std::vector<T>& accepted,
                    const std::vector<T>& refused)
{
    for (const T& value : accepted)
        EXPECT_TRUE (validator.accepts (value)) << validator.getCondition() << " " << valueToString (value);
    for (const T& value : refused)
    {
        EXPECT_FALSE (validator.accepts (value)) << validator.getCondition() << " " << valueToString (value);
        const auto result = validator.validate (value);
        EXPECT_FALSE (result.success());
        // Exactly one message per refusal; a validator that reported twice, or failed silently,
        // would break this.
        EXPECT_EQ (result.getMessages().size(), 1u);
    }
}
} // namespace

TEST (Validator, Boundaries)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN is refused by every comparison here because any ordered comparison with NaN is false.
    // 0.001, just above the bound, passes while 0 itself does not.
    expectAccepts<float> (IsGreaterThan<float> (0.0f), {0.001f}, {0.0f, -1.0f, nan});
    expectAccepts<float> (IsLessThanOrEqual<float> (0.0f), {0.0f, -5.0f}, {0.001f, nan});
    // 4000000000 is above the int range, so accepting it shows the unsigned instantiation compares
    // as unsigned.
    expectAccepts<unsigned int> (IsGreaterThan<unsigned int> (0u), {1u, 4000000000u}, {0u});
    expectAccepts<int> (IsGreaterThan<int> (0), {1}, {0, -1});
    // The third argument decides the upper end: true accepts 8, false refuses it, which the
    // condition texts below show as [1, 8] and [1, 8).
    expectAccepts<int> (IsInRange<int> (1, 8, true), {1, 8}, {0, 9});
    expectAccepts<int> (IsInRange<int> (1, 8, false), {1, 7}, {0, 8});
    expectAccepts<float> (IsInRange<float> (0.0f, 1.0f, true), {0.0f, 1.0f}, {-0.001f, 1.001f, nan});
}

TEST (Validator, ConditionTexts)
{
    struct Case
    {
        std::string condition;
        const char* expected;
    };
    // Numbers print with six significant digits and switch to exponent form when very large or
    // very small, as 1e+06 and 1e-05, while 48000 stays plain.
    const Case cases[] = {
        {IsGreaterThan<float> (0.0f).getCondition(), "> 0"},
        {IsGreaterThan<float> (1000000.0f).getCondition(), "> 1e+06"},
        {IsGreaterThan<float> (0.00001f).getCondition(), "> 1e-05"},
        {IsGreaterThan<float> (48000.0f).getCondition(), "> 48000"},
        {IsLessThanOrEqual<float> (-70.0f).getCondition(), "<= -70"},
        {IsGreaterThan<unsigned int> (0u).getCondition(), "> 0"},
        {IsInRange<float> (0.0f, 1.0f, true).getCondition(), "in [0, 1]"},
        {IsInRange<float> (0.5f, 2.0f, false).getCondition(), "in [0.5, 2)"},
        {IsInRange<int> (1, 8, true).getCondition(), "in [1, 8]"},
        {IsInRange<int> (1, 8, false).getCondition(), "in [1, 8)"},
        {IsNoEmptyChannelLayout().getCondition(), " is no empty channel layout"},
        {Metering::NumChannelsIsGreaterOrEqualThan<const SurroundChannelLayout> (6).getCondition(),
         "number of channels >= 6"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.condition, c.expected);
    // 27 counts the leading space, pinning the double space that appears after the colon in the
    // message further down.
    EXPECT_EQ (IsNoEmptyChannelLayout().getCondition().size(), 27u);
}

TEST (Validator, Messages)
{
    // Messages follow "value: <text>; violated condition: <condition>". A passing value yields
    // success and no messages at all.
    EXPECT_EQ (IsGreaterThan<float> (0.0f).validate (-1.0f).getMessage(),
               "value: -1; violated condition: > 0");
    EXPECT_TRUE (IsGreaterThan<float> (0.0f).validate (1.0f).success());
    EXPECT_FALSE (IsGreaterThan<float> (0.0f).validate (1.0f).hasMessages());
    EXPECT_EQ (IsInRange<int> (1, 8, false).validate (8).getMessage(),
               "value: 8; violated condition: in [1, 8)");
    // NaN prints as "nan", so a refused NaN still yields a readable message.
    EXPECT_EQ (IsGreaterThan<float> (0.0f).validate (std::nanf ("")).getMessage(),
               "value: nan; violated condition: > 0");

    const MultiChannelLayout& empty = MultiChannelLayout::getDefaultLayout();
    // A layout is shown by its address, so the expected text is built from the address of this
    // same object.
    const auto refused = IsNoEmptyChannelLayout().validate (cref (empty));
    EXPECT_EQ (refused.getMessage(),
               "value: " + addressToString (&empty) + "; violated condition:  is no empty channel layout");
    EXPECT_TRUE (IsNoEmptyChannelLayout().accepts (cref (MultiChannelLayout::getGenericLayout (1))));
    // A default ReferenceWrapper refers to nothing and is refused, here and by the channel-count
    // validator below.
    EXPECT_FALSE (IsNoEmptyChannelLayout().accepts (ReferenceWrapper<const MultiChannelLayout>()));

    const Metering::NumChannelsIsGreaterOrEqualThan<const SurroundChannelLayout> six (6);
    // The 5.1 layout meets ">= 6" and stereo does not.
    EXPECT_TRUE (six.accepts (cref (SurroundChannelLayout::get51Layout())));
    EXPECT_FALSE (six.accepts (cref (SurroundChannelLayout::getStereoLayout())));
    EXPECT_FALSE (six.accepts (ReferenceWrapper<const SurroundChannelLayout>()));
}

TEST (Validator, ValueTexts)
{
    EXPECT_EQ (valueToString (0.5f), "0.5");
    EXPECT_EQ (valueToString (48000.0), "48000");
    EXPECT_EQ (valueToString (true), "1");
    EXPECT_EQ (valueToString (false), "0");
    EXPECT_EQ (valueToString (-(std::int64_t{1} << 40)), "-1099511627776");
    EXPECT_EQ (valueToString (4000000000u), "4000000000");
    // An unset start prints as the float type's smallest normal value and an unset end as its
    // largest, so an open bound shows as the type's limit.
    EXPECT_EQ (valueToString (Range<float> (optional<float>(), 5.0f)), "[1.17549e-38, 5]");
    EXPECT_EQ (valueToString (Range<float> (-1.0f, optional<float>())), "[-1, 3.40282e+38]");
    EXPECT_EQ (valueToString (optional<Range<double>>()), "<not set>");
    EXPECT_EQ (valueToString (optional<Range<double>> (Range<double>())), "[2.22507e-308, 1.79769e+308]");
    // Types without a text form, including std::vector<bool>, print "<unknown>" instead of failing
    // to compile.
    EXPECT_EQ (valueToString (std::vector<int>{1, 2}), "<unknown>");
    EXPECT_EQ (valueToString (std::vector<bool>{true}), "<unknown>");
    const int x = 0;
    // A reference prints as the address it refers to, not as the value behind it.
    EXPECT_EQ (valueToString (cref (x)), addressToString (&x));
}
