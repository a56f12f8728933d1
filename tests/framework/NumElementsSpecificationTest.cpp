/*
 * Tests NumElementsSpecification, an inclusive range of element counts with optional bounds: its
 * text form, checks of a count, fixed values, and compatibility and merging as range intersection.
 */
#include "framework/NumElementsSpecification.h"
#include "framework/AlgorithmExceptions.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace vantor;

namespace
{
NumElementsSpecification bounds (int low, int high)
{
    return NumElementsSpecification (low, high);
}
} // namespace

TEST (NumElementsSpecification, TextForm)
{
    EXPECT_EQ (NumElementsSpecification (1024).toString(), "[1024, 1024]");
    EXPECT_EQ (bounds (1, 2048).toString(), "[1, 2048]");
    std::ostringstream stream;
    stream << NumElementsSpecification();
    // A default specification has both bounds unset, and they print as the int limits.
    EXPECT_EQ (stream.str(), "[-2147483648, 2147483647]");
    // An empty optional leaves the lower bound unset while the upper bound is 3.
    EXPECT_EQ (NumElementsSpecification (optional<int>(), 3).toString(), "[-2147483648, 3]");
}

TEST (NumElementsSpecification, Check)
{
    struct Case
    {
        NumElementsSpecification specification;
        int count;
        const char* message; // null: accepted
    };
    // Both ends are inclusive: 1 and 2048 pass [1, 2048], while 0 and 2049 fail. An unbounded
    // specification accepts even -5. A null message means acceptance and an empty getMessage.
    const Case cases[] = {
        {NumElementsSpecification (1024), 1024, nullptr},
        {NumElementsSpecification (1024), 1023, "actual size: 1023; specified size: [1024, 1024]"},
        {bounds (1, 2048), 0, "actual size: 0; specified size: [1, 2048]"},
        {bounds (1, 2048), 2048, nullptr},
        {bounds (1, 2048), 1, nullptr},
        {bounds (1, 2048), 2049, "actual size: 2049; specified size: [1, 2048]"},
        {NumElementsSpecification(), -5, nullptr},
    };
    for (const auto& c : cases)
    {
        const auto result = c.specification.check (c.count);
        EXPECT_EQ (result.success(), c.message == nullptr) << c.count;
        EXPECT_EQ (result.getMessage(), c.message != nullptr ? c.message : "");
    }
}

TEST (NumElementsSpecification, FixedValue)
{
    EXPECT_TRUE (NumElementsSpecification (7).isFixed());
    EXPECT_EQ (NumElementsSpecification (7).getFixedNumElements(), 7);
    EXPECT_TRUE (bounds (3, 3).isFixed());
    try
    {
        // getFixedNumElements throws InvalidState unless the two bounds are equal.
        bounds (1, 2).getFixedNumElements();
        FAIL();
    }
    catch (const AlgorithmExceptions::InvalidState& e)
    {
        EXPECT_STREQ (e.what(), "[NumElementsSpecification] Instance is in an invalid state: the number of "
                                "elements is not set to a fixed value");
    }
}

TEST (NumElementsSpecification, CompatibilityAndMerge)
{
    // [1, 5] and [5, 9] touch at 5, so they are compatible and merge into the fixed value 5.
    EXPECT_TRUE (bounds (1, 5).isCompatibleWith (bounds (5, 9)).success());
    auto meeting = bounds (1, 5);
    meeting.merge (bounds (5, 9));
    EXPECT_TRUE (meeting.isFixed());
    EXPECT_EQ (meeting.getFixedNumElements(), 5);

    const auto apart = bounds (1, 3).isCompatibleWith (bounds (5, 9));
    EXPECT_FALSE (apart.success());
    EXPECT_EQ (apart.getMessage(), "size: [1, 3]; other size: [5, 9]");

    // [1, 3] and a range from 5 with no upper bound do not overlap.
    EXPECT_FALSE (bounds (1, 3)
                      .isCompatibleWith (NumElementsSpecification (optional<int> (5), optional<int>()))
                      .success());
    EXPECT_TRUE (bounds (1, 10).isCompatibleWith (bounds (5, 20)).success());

    auto narrowed = bounds (1, 10);
    narrowed.merge (bounds (5, 20));
    EXPECT_EQ (narrowed, bounds (5, 10));

    // An unbounded specification is compatible with any range, and merging into it yields that
    // range.
    for (const auto& b :
         {bounds (1, 3), NumElementsSpecification (8), NumElementsSpecification (optional<int>(), 4)})
    {
        EXPECT_TRUE (NumElementsSpecification().isCompatibleWith (b).success());
        NumElementsSpecification unbounded;
        unbounded.merge (b);
        EXPECT_EQ (unbounded, b);
    }

    auto unchanged = bounds (1, 3);
    try
    {
        // A failed merge throws InvalidArgument, includes the compatibility text, and leaves the
        // target unchanged.
        unchanged.merge (bounds (5, 9));
        FAIL();
    }
    catch (const AlgorithmExceptions::InvalidArgument& e)
    {
        EXPECT_STREQ (e.what(),
                      "[NumElementsSpecification] Invalid argument(s) given: these specifications are "
                      "not compatible: size: [1, 3]; other size: [5, 9]");
    }
    EXPECT_EQ (unchanged, bounds (1, 3));
}
