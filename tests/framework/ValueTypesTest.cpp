/*
 * Checks the library's own any, optional and Range value types. It covers how an empty any reports
 * itself, that copies of an any are independent, that casts check the held type exactly, and how
 * equals compares held values by type and then by that type's equality. The last tests cover
 * optional's access rules and Range's separately open start and end.
 */
#include "framework/Any.h"
#include "framework/Range.h"
#include "framework/ReferenceWrapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace vantor;

namespace
{
// Two distinct functions with one signature, so function-pointer equality can be tested by
// address.
int answer()
{
    return 42;
}
int other()
{
    return 0;
}
// Has no operator==, which shows how equals treats a type it cannot compare.
struct NoEquality
{
    int x = 0;
};
} // namespace

TEST (Any, EmptyValueIsVoid)
{
    any empty;
    EXPECT_FALSE (empty.has_value());
    // An empty any reports typeid(void) rather than throwing, and a copy of it stays empty.
    EXPECT_EQ (empty.type(), typeid (void));
    any copy (empty);
    EXPECT_TRUE (copy.empty());
    EXPECT_EQ (copy.type(), typeid (void));
    EXPECT_THROW (any_cast<int> (copy), bad_any_cast);
    // Two empty anys count as equal.
    EXPECT_TRUE (empty.equals (copy));
}

TEST (Any, CopyClonesAndCastChecksType)
{
    any a = 3.5f;
    any b (a);
    // Writing through b's reference leaves a at 3.5, which shows the copy holds its own value.
    any_cast<float&> (b) = 1.0f;
    EXPECT_EQ (any_cast<float> (a), 3.5f);
    EXPECT_EQ (any_cast<float> (b), 1.0f);
    // A held float asked for as double throws instead of converting. The pointer form of any_cast
    // returns nullptr on a mismatch instead of throwing.
    EXPECT_THROW (any_cast<double> (a), bad_any_cast);
    EXPECT_EQ (any_cast<int> (&a), nullptr);

    // Assigning a new value replaces the held type as well as the value.
    a = std::int64_t{1} << 40;
    EXPECT_EQ (a.type(), typeid (std::int64_t));
    EXPECT_EQ (any_cast<std::int64_t> (a), std::int64_t{1} << 40);

    a.reset (new any::TypedValue<int> (7));
    EXPECT_EQ (any_cast<int> (a), 7);
    a.reset();
    EXPECT_TRUE (a.empty());
    // bad_any_cast adds no text of its own to what().
    EXPECT_STREQ (bad_any_cast().what(), std::exception().what());
}

TEST (Any, EqualityFollowsTheHeldType)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    any n1 = nan;
    any n2 (n1);
    // equals uses the held type's ==, so a NaN is unequal even to itself.
    EXPECT_FALSE (n1.equals (n2));
    EXPECT_FALSE (n1.equals (n1));

    EXPECT_TRUE (any (3).equals (any (3)));
    // The same number held as int and as unsigned is unequal, because the types must match before
    // values are compared.
    EXPECT_FALSE (any (3).equals (any (3u)));
    EXPECT_FALSE (any (3).equals (any()));

    EXPECT_TRUE (any (Range<float> (1.0f, 2.0f)).equals (any (Range<float> (1.0f, 2.0f))));
    // A Range with an unset start differs from one with a set start. Two Ranges with the same
    // unset start are equal.
    EXPECT_FALSE (any (Range<float> (optional<float>(), 2.0f)).equals (any (Range<float> (1.0f, 2.0f))));
    EXPECT_TRUE (
        any (Range<float> (optional<float>(), 2.0f)).equals (any (Range<float> (optional<float>(), 2.0f))));
    EXPECT_TRUE (any (optional<Range<double>>()).equals (any (optional<Range<double>>())));

    EXPECT_TRUE (any (std::vector<int>{1, 2}).equals (any (std::vector<int>{1, 2})));
    EXPECT_FALSE (any (std::vector<int>{1, 2}).equals (any (std::vector<int>{1})));

    const int x = 0, y = 0;
    EXPECT_TRUE (any (cref (x)).equals (any (cref (x))));
    // References compare by address, so x and y differ although both hold 0.
    EXPECT_FALSE (any (cref (x)).equals (any (cref (y))));

    using Factory = int (*)();
    EXPECT_TRUE (any (Factory (&answer)).equals (any (Factory (&answer))));
    EXPECT_FALSE (any (Factory (&answer)).equals (any (Factory (&other))));

    // Values of a type without == never compare equal, even identical ones.
    EXPECT_FALSE (any (NoEquality{}).equals (any (NoEquality{})));
}

TEST (Optional, ValueAndCopies)
{
    optional<int> empty;
    EXPECT_FALSE (empty.has_value());
    EXPECT_THROW (empty.value(), bad_optional_access);
    // Dereferencing an empty copy reads a default int 0 instead of throwing; only value() throws.
    EXPECT_EQ (*optional<int> (empty), 0);
    EXPECT_EQ (empty.value_or (5), 5);

    optional<Range<double>> range = Range<double> (1.0, 2.0);
    ASSERT_TRUE (range.has_value());
    EXPECT_EQ (*range->getEnd(), 2.0);
    range.reset();
    EXPECT_FALSE (range.has_value());
    // After reset the arrow still reaches a Range, which reports no start.
    EXPECT_FALSE (range->hasStart());
}

TEST (Range, OpenBounds)
{
    Range<int> r;
    EXPECT_FALSE (r.hasStart());
    EXPECT_FALSE (r.hasEnd());
    r.setEnd (5);
    EXPECT_EQ (r.getEnd().value(), 5);
    EXPECT_THROW (r.getStart().value(), bad_optional_access);
}
