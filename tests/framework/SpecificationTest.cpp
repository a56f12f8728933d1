/*
 * Google Test checks that Specification objects accept or refuse vectors, multi-channel blocks and
 * per-channel values, and compare exact refusal messages. Sample counts are checked against a
 * [min, max] range. A generic layout fixes only the channel count, while a named layout must be
 * the same object, so an equal copy is refused. The tests also cover building instances from a
 * specification, including the empty and unbounded cases.
 */
#include "framework/Specification.h"
#include "framework/SurroundChannelLayout.h"

#include <gtest/gtest.h>

#include <string>

using namespace vantor;

namespace
{
using Block = MultiChannel<Vector<float>>;
using BlockSpecification = Specification<MultiChannel<Vector<float>>>;

Block makeBlock (const MultiChannelLayout& layout, int numSamples)
{
    return Block (layout, NumElementsSpecification (numSamples));
}

TEST (VectorSpecification, checksLengthAndCreatesTheMaximum)
{
    const Specification<Vector<float>> bounded (optional<int> (1), optional<int> (8));
    EXPECT_TRUE (bounded.check (Vector<float> (8)).success());
    const CheckResult tooLong = bounded.check (Vector<float> (10));
    EXPECT_FALSE (tooLong.success());
    EXPECT_EQ (tooLong.getMessage(), "actual size: 10; specified size: [1, 8]");

    // createVector builds a vector at the maximum size, 8, and the vector owns its data.
    const Vector<float> made = bounded.createVector();
    EXPECT_EQ (made.getSize(), 8);
    EXPECT_TRUE (made.ownsData());

    Vector<float>* record = Specification<Vector<float>>::createInstance (NumElementsSpecification (5));
    EXPECT_EQ (record->getSize(), 5);
    EXPECT_TRUE (record->ownsData());
    EXPECT_EQ ((*record)[4], 0.0f);
    Specification<Vector<float>>::destroyInstance (record);

    // A zero-length instance gets a null data pointer and owns nothing, yet destroyInstance must
    // still accept it.
    record = Specification<Vector<float>>::createInstance (NumElementsSpecification (0));
    EXPECT_EQ (record->getSize(), 0);
    EXPECT_EQ (record->getData(), nullptr);
    EXPECT_FALSE (record->ownsData());
    Specification<Vector<float>>::destroyInstance (record);

    try
    {
        // An unbounded maximum cannot be turned into an instance, so createInstance throws
        // InvalidState.
        Specification<Vector<float>>::createInstance (
            NumElementsSpecification (optional<int> (1), optional<int>()));
        FAIL() << "no exception";
    }
    catch (const AlgorithmExceptions::InvalidState& e)
    {
        EXPECT_STREQ (e.what(), "Instance is in an invalid state: cannot create an instance with an "
                                "unbounded number of elements");
    }
}

TEST (BlockSpecification, genericLayoutFixesTheChannelCount)
{
    const BlockSpecification s (MultiChannelLayout::getGenericLayout (2), Specification<Vector<float>>());
    EXPECT_TRUE (s.getNumChannels().isFixed());
    EXPECT_FALSE (s.getLayout().has_value());
    EXPECT_EQ (&s.getChannelLayout(), &MultiChannelLayout::getGenericLayout (2));

    // Any 2-channel block passes, whatever its layout, including stereo; six channels fail the
    // fixed [2, 2] count.
    EXPECT_TRUE (s.check (makeBlock (SurroundChannelLayout::getStereoLayout(), 4)).success());
    EXPECT_TRUE (s.check (makeBlock (MultiChannelLayout::getGenericLayout (2), 4)).success());
    const CheckResult six = s.check (makeBlock (SurroundChannelLayout::get51Layout(), 4));
    EXPECT_FALSE (six.success());
    EXPECT_EQ (six.getMessage(), "actual number of channels: 6; specified number of channels: [2, 2]");
}

TEST (BlockSpecification, namedLayoutIsComparedAsAnObject)
{
    const SurroundChannelLayout& fivePointOne = SurroundChannelLayout::get51Layout();
    const SurroundChannelLayout copy (fivePointOne);
    const BlockSpecification s (fivePointOne, Specification<Vector<float>>());
    // A named layout leaves the channel count unbounded; the layout check alone decides.
    EXPECT_FALSE (s.getNumChannels().hasMinimum());
    EXPECT_FALSE (s.getNumChannels().hasMaximum());
    EXPECT_EQ (&s.getChannelLayout(), &fivePointOne);

    EXPECT_TRUE (s.check (makeBlock (fivePointOne, 4)).success());
    // The copy has the same name but is a different object, so it is refused and the message shows
    // 5.1 on both sides.
    const CheckResult refused = s.check (makeBlock (copy, 4));
    EXPECT_FALSE (refused.success());
    EXPECT_EQ (refused.getMessage(), "actual channel layout: 5.1; specified channel layout: 5.1");
}

TEST (BlockSpecification, everyChannelIsCheckedForItsSamples)
{
    const BlockSpecification s (NumElementsSpecification(),
                                Specification<Vector<float>> (optional<int> (1), optional<int> (8)));
    const CheckResult result = s.check (makeBlock (MultiChannelLayout::getGenericLayout (4), 10));
    EXPECT_FALSE (result.success());
    // Each of the 4 channels is checked on its own and adds its own message.
    ASSERT_EQ (result.getMessages().size(), 4u);
    for (const auto& message : result.getMessages())
        EXPECT_EQ (message, "actual size: 10; specified size: [1, 8]");
    EXPECT_TRUE (s.check (makeBlock (MultiChannelLayout::getGenericLayout (4), 8)).success());
    // A default specification accepts any channel count and length.
    EXPECT_TRUE (
        BlockSpecification().check (makeBlock (MultiChannelLayout::getGenericLayout (7), 3)).success());
}

TEST (BlockSpecification, channelLayoutNeedsALayoutOrAFixedCount)
{
    const BlockSpecification unbounded;
    try
    {
        unbounded.getChannelLayout();
        FAIL() << "no exception";
    }
    catch (const AlgorithmExceptions::InvalidState& e)
    {
        EXPECT_STREQ (e.what(),
                      "[Specification<MultiChannel<Vector<float>>>] Instance is in an invalid state: "
                      "either a channel layout or a fixed number of channels must be set");
    }
    // With a fixed count of 3 and no layout, getChannelLayout returns the shared generic layout
    // for 3 channels.
    const BlockSpecification fixed (NumElementsSpecification (3), Specification<Vector<float>>());
    EXPECT_EQ (&fixed.getChannelLayout(), &MultiChannelLayout::getGenericLayout (3));
}

TEST (ValueSpecification, perChannelValuesCheckChannelsOnly)
{
    // For per-channel single values there are no samples to check, so only the channel count or
    // the layout is compared.
    const Specification<MultiChannel<float>> s (MultiChannelLayout::getGenericLayout (2));
    EXPECT_TRUE (s.check (MultiChannel<float> (SurroundChannelLayout::getStereoLayout())).success());
    EXPECT_EQ (s.check (MultiChannel<float> (SurroundChannelLayout::get51Layout())).getMessage(),
               "actual number of channels: 6; specified number of channels: [2, 2]");
    const Specification<MultiChannel<float>> named (SurroundChannelLayout::get51Layout());
    EXPECT_TRUE (named.check (MultiChannel<float> (SurroundChannelLayout::get51Layout())).success());
    // A named 5.1 layout refuses a generic 6-channel layout even though the counts agree.
    EXPECT_FALSE (named.check (MultiChannel<float> (MultiChannelLayout::getGenericLayout (6))).success());
    EXPECT_TRUE (Specification<float>().check (1.0f).success());
}
} // namespace
