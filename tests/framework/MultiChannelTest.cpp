/*
 * Tests the sample containers. Vector<float> either owns zeroed, aligned memory or views someone
 * else's. MultiChannel<Vector<float>> holds blocks of channels that share one layout, and
 * MultiChannel<float> holds one value per channel. Block copies and sections are non-owning views
 * that write through to the owner; moving hands the storage over, and prepare reallocates only
 * when the shape changes. Index, section and shape checks throw fixed invalid-argument or
 * invalid-state texts, which messageOf captures from any std::exception.
 */
#include "framework/MultiChannel.h"
#include "framework/Specification.h"
#include "framework/SurroundChannelLayout.h"
#include "framework/VectorLib.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>

using namespace vantor;

namespace
{
using Block = MultiChannel<Vector<float>>;

const MultiChannelLayout& stereo()
{
    return MultiChannelLayout::getGenericLayout (2);
}

Block makeBlock (const MultiChannelLayout& layout, int numSamples, float base = 0.0f)
{
    Block block (layout, NumElementsSpecification (numSamples));
    // Each sample value is base + 100 x channel + index; for example, channel 1 index 4 is 104.
    for (int ch = 0; ch < block.getNumChannels(); ++ch)
        for (int i = 0; i < numSamples; ++i)
            block[ch][i] = base + 100.0f * ch + i;
    return block;
}

template <class Fn> std::string messageOf (Fn&& fn)
{
    try
    {
        fn();
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return "no exception";
}

// --- Vector<float> -------------------------------------------------------------------------------

TEST (VectorFloat, ownsZeroedAlignedSamplesAndCopiesFollowOwnership)
{
    Vector<float> owned (37);
    ASSERT_EQ (owned.getSize(), 37);
    EXPECT_TRUE (owned.ownsData());
    // The data pointer must be a multiple of the alignment VectorLib reports for it.
    EXPECT_EQ (
        reinterpret_cast<std::uintptr_t> (owned.getData()) % VectorLib::getAlignmentOf (owned.getData()), 0u);
    for (float x : owned)
        ASSERT_EQ (x, 0.0f);
    owned[3] = 5.0f;

    // Copying an owner makes a deep copy with its own buffer, while copying a view (below) copies
    // only the pointer.
    Vector<float> deep (owned);
    EXPECT_TRUE (deep.ownsData());
    EXPECT_NE (deep.getData(), owned.getData());
    EXPECT_EQ (deep[3], 5.0f);

    Vector<float> view (owned.getData(), owned.getSize(), false);
    Vector<float> viewCopy (view);
    EXPECT_FALSE (viewCopy.ownsData());
    EXPECT_EQ (viewCopy.getData(), owned.getData());

    Vector<float> moved (std::move (deep));
    // The moved-from vector is left empty and non-owning.
    EXPECT_EQ (deep.getData(), nullptr);
    EXPECT_EQ (deep.getSize(), 0);
    EXPECT_FALSE (deep.ownsData());
    EXPECT_EQ (moved[3], 5.0f);

    Vector<float>::Section section = owned.getSection (3, 4);
    EXPECT_EQ (section.getSize(), 4);
    EXPECT_FALSE (section.ownsData());
    section[0] = 9.0f;
    EXPECT_EQ (owned[3], 9.0f);
    // 34 + 4 = 38 runs past the 37 samples, so the section is refused.
    EXPECT_EQ (messageOf ([&] { owned.getSection (34, 4); }),
               "Invalid argument(s) given: section is out of bounds");

    owned.clear();
    EXPECT_EQ (owned.getSize(), 0);
    EXPECT_EQ (owned.getData(), nullptr);
}

// --- MultiChannel<Vector<float>> -----------------------------------------------------------------

TEST (MultiChannelBlock, defaultIsEmptyWithTheEmptyLayout)
{
    Block block;
    EXPECT_EQ (block.getNumChannels(), 0);
    EXPECT_EQ (block.getNumSamples(), 0);
    EXPECT_EQ (block.getStartOffset(), 0);
    // The default layout is one shared object and is compared by address.
    EXPECT_EQ (&block.getLayout(), &MultiChannelLayout::getDefaultLayout());
    EXPECT_TRUE (block.ownsStorage());
}

TEST (MultiChannelBlock, copyIsAViewThatWritesThroughAndOutlivesNothing)
{
    Block owner = makeBlock (stereo(), 8);
    {
        // Unlike Vector<float>, copying a block copies no samples: the copy is a view over the
        // owner's channels.
        Block copy (owner);
        EXPECT_FALSE (copy.ownsStorage());
        EXPECT_EQ (&copy.getLayout(), &owner.getLayout());
        copy[1][2] = -1.0f;
        // A section of the view starts at sample 1 of the owner, so its [0][0] is the owner's
        // [0][1].
        Block viewOfView = copy.getSection (1, 4);
        viewOfView[0][0] = -2.0f;
    }
    EXPECT_EQ (owner[1][2], -1.0f);
    EXPECT_EQ (owner[0][1], -2.0f);
    EXPECT_EQ (owner[0][7], 7.0f); // the owner's samples survive its views
    EXPECT_TRUE (owner.ownsStorage());
}

TEST (MultiChannelBlock, movingAnOwnerHandsItsStorageOver)
{
    Block source = makeBlock (stereo(), 5);
    const float* samples = source.getChannelData (1);
    Block target (std::move (source));
    EXPECT_TRUE (target.ownsStorage());
    EXPECT_EQ (target.getChannelData (1), samples);
    EXPECT_EQ (target[1][4], 104.0f);
    // The moved-from block is left with no channels and no samples.
    EXPECT_EQ (source.getNumChannels(), 0);
    EXPECT_EQ (source.getNumSamples(), 0);
}

struct SectionCase
{
    int start;
    int length;
    const char* error; // nullptr: succeeds
};

TEST (MultiChannelBlock, sectionBounds)
{
    // A section is valid when start >= 0, length >= 0 and start + length <= 8. Start 8 with length
    // 0 is allowed, and start 2147483647 with length 1 is refused as out of bounds.
    const SectionCase cases[] = {
        {0, 8, nullptr},
        {1, 8, "Invalid argument(s) given: section is out of bounds"},
        {0, 0, nullptr},
        {8, 0, nullptr},
        {3, 5, nullptr},
        {-1, 2, "Invalid argument(s) given: start index must be greater or equal than 0"},
        {0, -1, "Invalid argument(s) given: length must be greater or equal than 0"},
        {2147483647, 1, "Invalid argument(s) given: section is out of bounds"},
    };
    Block block = makeBlock (stereo(), 8);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.start) + ", " + std::to_string (c.length));
        if (c.error == nullptr)
        {
            const Block section = block.getSection (c.start, c.length);
            EXPECT_EQ (section.getNumSamples(), c.length);
            EXPECT_EQ (section.getStartOffset(), c.start);
            EXPECT_EQ (section.getNumChannels(), 2);
            EXPECT_FALSE (section.ownsStorage());
            if (c.length > 0)
            {
                // Channel 1 values start at 100, so the first sample of a section is 100 plus its
                // start.
                EXPECT_EQ (section[1][0], 100.0f + c.start);
            }
            const auto constSection = block.getConstSection (c.start, c.length);
            EXPECT_EQ (constSection.getNumSamples(), c.length);
            EXPECT_FALSE (constSection.ownsStorage());
        }
        else
        {
            EXPECT_EQ (messageOf ([&] { block.getSection (c.start, c.length); }), c.error);
            EXPECT_EQ (messageOf ([&] { block.getConstSection (c.start, c.length); }), c.error);
        }
    }
    // A section of a section starts at the combined offset.
    const Block inner = block.getSection (2, 5).getSection (1, 3);
    // Offsets add up: 2 + 1 = 3, and channel 0 sample 3 holds 3.
    EXPECT_EQ (inner.getStartOffset(), 3);
    EXPECT_EQ (inner[0][0], 3.0f);
}

TEST (MultiChannelBlock, channelIndexIsChecked)
{
    Block block = makeBlock (stereo(), 4);
    // Both an index equal to the channel count and a negative index throw.
    EXPECT_EQ (messageOf ([&] { block[2]; }), "Invalid argument(s) given: channel index out of bounds");
    EXPECT_EQ (messageOf ([&] { block[-1]; }), "Invalid argument(s) given: channel index out of bounds");
}

TEST (MultiChannelBlock, prepareKeepsBuffersOfTheSameShapeAndReallocatesOthers)
{
    Block block (stereo(), NumElementsSpecification (16));
    block[0][5] = 3.0f;
    const float* before = block.getChannelData (0);

    // With the same channel count and size, the buffer and its contents are kept.
    block.prepare (NumElementsSpecification (16));
    EXPECT_EQ (block.getChannelData (0), before);
    EXPECT_EQ (block[0][5], 3.0f);

    block.prepare (NumElementsSpecification (0)); // same channel count: keeps and reports the size
    EXPECT_EQ (block.getChannelData (0), before);
    EXPECT_EQ (block.getNumSamples(), 16);

    // A new size gives fresh buffers that read as zero.
    block.prepare (NumElementsSpecification (32));
    EXPECT_EQ (block.getNumSamples(), 32);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 32; ++i)
            ASSERT_EQ (block[ch][i], 0.0f);

    block.setLayout (SurroundChannelLayout::get51Layout());
    block.prepare (NumElementsSpecification (32));
    EXPECT_EQ (block.getNumChannels(), 6);
    // A specification built from two values is not a fixed count, so prepare throws.
    EXPECT_EQ (
        messageOf ([&] { block.prepare (NumElementsSpecification (1, 8)); }),
        "[NumElementsSpecification] Instance is in an invalid state: the number of elements is not set to a "
        "fixed value");
}

TEST (MultiChannelBlock, sectionsSeeTheOwnersRebuiltBuffersButNeverPastThem)
{
    Block owner (stereo(), NumElementsSpecification (16));
    const Block tail = owner.getSection (8, 8);
    owner.prepare (NumElementsSpecification (4));
    // After the owner shrinks to 4 samples, the section at 8..15 lies outside it, so indexing the
    // section throws.
    EXPECT_EQ (messageOf ([&] { tail[0]; }), "Invalid argument(s) given: section is out of bounds");
}

TEST (MultiChannelBlock, copyFromChecksShapeAndLayoutIdentity)
{
    // A copy of the stereo layout has the same channels but is a different object; copyFrom
    // compares layouts by identity and rejects it.
    const MultiChannelLayout lookalike (SurroundChannelLayout::getStereoLayout());
    Block target = makeBlock (SurroundChannelLayout::getStereoLayout(), 4);
    const Block source = makeBlock (SurroundChannelLayout::getStereoLayout(), 4, 1000.0f);
    target.copyFrom (source);
    EXPECT_EQ (target[1][3], 1103.0f);

    EXPECT_EQ (messageOf ([&] { target.copyFrom (makeBlock (lookalike, 4)); }),
               "Instance is in an invalid state: cannot copy: different channel layouts");
    EXPECT_EQ (messageOf ([&] { target.copyFrom (makeBlock (SurroundChannelLayout::getStereoLayout(), 5)); }),
               "Instance is in an invalid state: cannot copy: different number of elements");
    EXPECT_EQ (messageOf ([&] { target.copyFrom (makeBlock (SurroundChannelLayout::getMonoLayout(), 4)); }),
               "Instance is in an invalid state: cannot copy: different number of channels");

    // Into a section: only the view changes.
    Block into = target.getSection (1, 2);
    // Target samples 1 and 2 get source samples 2 and 3 (1002 and 1003), while sample 0 keeps
    // 1000.
    into.copyFrom (source.getSection (2, 2));
    EXPECT_EQ (target[0][0], 1000.0f);
    EXPECT_EQ (target[0][1], 1002.0f);
    EXPECT_EQ (target[0][2], 1003.0f);
}

TEST (MultiChannelBlock, fillAndMixToMono)
{
    Block block (stereo(), NumElementsSpecification (6));
    block.getSection (0, 6).fill (1.0f);
    Block right = block.getSection (0, 6);
    for (int i = 0; i < 6; ++i)
        right[1][i] = 3.0f;
    Vector<float> mono (6);
    // mixToMono averages the channels: (1 + 3) / 2 = 2 for every sample.
    block.mixToMono (mono);
    for (float x : mono)
        EXPECT_EQ (x, 2.0f);

    Vector<float> wrong (5);
    EXPECT_EQ (messageOf ([&] { block.mixToMono (wrong); }),
               "Number of samples in of input and output must match.");

    Block none;
    Vector<float> untouched (0);
    // Mixing an empty block into an empty vector is accepted and writes nothing.
    none.mixToMono (untouched);
    EXPECT_EQ (untouched.getSize(), 0);

    Block partial = block.getSection (2, 2);
    // Filling the section changes samples 2 and 3 in both channels and nothing else.
    partial.fill (-4.0f);
    EXPECT_EQ (block[0][1], 1.0f);
    EXPECT_EQ (block[0][2], -4.0f);
    EXPECT_EQ (block[1][3], -4.0f);
    EXPECT_EQ (block[1][4], 3.0f);
}

TEST (MultiChannelBlock, setDataToReferToWrapsCallerMemory)
{
    float left[5] = {1, 2, 3, 4, 5};
    float right[5] = {6, 7, 8, 9, 10};
    float* pointers[] = {left, right};
    Block block (stereo(), NumElementsSpecification (64));
    // The block now refers to the caller's arrays and layout, so writes land in left and right
    // directly.
    block.setDataToReferTo (SurroundChannelLayout::getStereoLayout(), 5, pointers, false);
    EXPECT_EQ (&block.getLayout(), &SurroundChannelLayout::getStereoLayout());
    EXPECT_EQ (block.getNumSamples(), 5);
    EXPECT_EQ (block.getChannelData (1), right);
    block[0][0] = 42.0f;
    EXPECT_EQ (left[0], 42.0f);

    // Without pointers the block cannot claim more samples than its channels hold.
    block.setDataToReferTo (stereo(), 100, nullptr, false);
    EXPECT_EQ (block.getNumSamples(), 5);
    EXPECT_EQ (block.getChannelData (0), left);
    Block fresh;
    fresh.setDataToReferTo (stereo(), 100, nullptr, false);
    // A block with no channel memory takes the new layout's channel count but has zero samples.
    EXPECT_EQ (fresh.getNumChannels(), 2);
    EXPECT_EQ (fresh.getNumSamples(), 0);
}

// --- MultiChannel<float> -------------------------------------------------------------------------

TEST (MultiChannelValues, oneValuePerChannelBoundsChecked)
{
    MultiChannel<float> values (SurroundChannelLayout::get51Layout());
    EXPECT_EQ (values.getNumChannels(), 6);
    EXPECT_TRUE (values.ownsStorage());
    EXPECT_EQ (values[5], 0.0f);
    values[2] = 1.5f;
    // Per-channel values copy deeply, unlike sample blocks: changing the copy leaves the original
    // at 1.5.
    MultiChannel<float> copy (values);
    copy[2] = 7.0f;
    EXPECT_EQ (values[2], 1.5f);
    EXPECT_EQ (messageOf ([&] { values[6]; }), "Invalid argument(s) given: channel index out of bounds");
    // setLayout resizes the values to the new layout's channel count.
    values.setLayout (stereo());
    EXPECT_EQ (values.getNumChannels(), 2);
}
} // namespace
