/*
 * Tests ContiniousAudioSampleCache, a ring of samples per channel plus an absolute position:
 * append writes a block and advances the position, and setting a different position drops what is
 * cached. ContiniousAudioSampleCacheRestorable stores a cache as ValueTree properties and restores
 * it, returning 0 on success and leaving the target unchanged when a tree is malformed.
 * StoredBytes turns a byte block into text carrying its size and checks that size against the text
 * and a limit.
 */
#include "engine/ContiniousAudioSampleCache.h"
#include "engine/ContiniousAudioSampleCacheRestorable.h"
#include "engine/StoredBytes.h"

#include <gtest/gtest.h>

namespace
{

// A block whose channel c holds first + i + 1000 c at sample i.
juce::AudioBuffer<float> ramp (int numChannels, int numSamples, float first)
{
    juce::AudioBuffer<float> b (numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (c, i, first + static_cast<float> (i) + 1000.0f * static_cast<float> (c));
    return b;
}

std::vector<float> channel (const juce::AudioBuffer<float>& b, int c)
{
    return std::vector<float> (b.getReadPointer (c), b.getReadPointer (c) + b.getNumSamples());
}

juce::ValueTree storedCache (const ContiniousAudioSampleCache& cache)
{
    // Storing goes through a copy so the helper can take the cache by const reference.
    auto copy = cache;
    juce::ValueTree tree (ContiniousAudioSampleCacheRestorable::treeType());
    ContiniousAudioSampleCacheRestorable (&copy).store (tree);
    return tree;
}

} // namespace

TEST (ContiniousAudioSampleCache, RingOfFourWrittenWithThreeAndThreeKeepsTheNewestFour)
{
    ContiniousAudioSampleCache cache;
    cache.resize (1, 4);
    auto a = ramp (1, 3, 1.0f);
    auto b = ramp (1, 3, 4.0f);
    // Samples 1..6 pass through a ring of four, which keeps 3..6; the write index is 6 mod 4 = 2,
    // which is also the oldest slot once the ring is full.
    cache.append ({&a, 0, 3});
    cache.append ({&b, 0, 3});

    const auto& ring = cache.getRing (0);
    EXPECT_EQ (ring.filled, 4);
    EXPECT_EQ (ring.oldestIndex, 2);
    EXPECT_EQ (ring.writeIndex, 2);
    EXPECT_EQ (cache.getPosition(), 6);
    EXPECT_EQ (channel (cache.readAll(), 0), (std::vector<float>{3, 4, 5, 6}));
}

TEST (ContiniousAudioSampleCache, BlockLongerThanTheRingLeavesItsNewestSamples)
{
    // Table: ring capacity, samples already there, block length.
    const int cases[][3] = {{4, 0, 10}, {4, 3, 9}, {5, 2, 5}, {4800, 100, 19200}};
    for (const auto& c : cases)
    {
        ContiniousAudioSampleCache cache;
        cache.resize (2, c[0]);
        // At least one sample, since the buffer cannot be empty; nothing is appended when the case
        // has no earlier samples.
        auto before = ramp (2, juce::jmax (1, c[1]), -100.0f);
        if (c[1] > 0)
            cache.append ({&before, 0, c[1]});
        auto block = ramp (2, c[2], 0.0f);
        cache.append ({&block, 0, c[2]});

        const auto all = cache.readAll();
        ASSERT_EQ (all.getNumSamples(), c[0]);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < c[0]; ++i)
                ASSERT_EQ (all.getSample (ch, i), block.getSample (ch, c[2] - c[0] + i))
                    << c[0] << " " << c[2];
        // The position counts every appended sample, not just those still kept.
        EXPECT_EQ (cache.getPosition(), c[1] + c[2]);
    }
}

TEST (ContiniousAudioSampleCache, PositionChangeIsADiscontinuity)
{
    ContiniousAudioSampleCache cache;
    cache.resize (1, 8);
    auto a = ramp (1, 5, 0.0f);
    cache.append ({&a, 0, 5});
    // Setting the position it already has keeps the five samples; any other value empties the
    // cache.
    cache.setPosition (5);
    EXPECT_EQ (cache.getNumSamplesCached(), 5);
    cache.setPosition (100);
    EXPECT_EQ (cache.getNumSamplesCached(), 0);
    EXPECT_EQ (cache.getPosition(), 100);
    cache.reset();
    EXPECT_EQ (cache.getPosition(), 0);
}

TEST (ContiniousAudioSampleCache, TwoChannelCacheRoundTripsThroughATree)
{
    ContiniousAudioSampleCache cache;
    cache.resize (2, 4800);
    // Starting at 9000, a block of 1000 moves the position to 10000.
    cache.setPosition (9000);
    auto block = ramp (2, 1000, 0.5f);
    cache.append ({&block, 0, 1000});
    ASSERT_EQ (cache.getPosition(), 10000);

    const auto tree = storedCache (cache);
    // Position, channel count, ring size, cached count and one data property per channel.
    EXPECT_EQ (static_cast<juce::int64> (tree["POSITION"]), 10000);
    EXPECT_EQ (static_cast<int> (tree["NUMCHANNELS"]), 2);
    EXPECT_EQ (static_cast<int> (tree["CACHESIZE"]), 4800);
    EXPECT_EQ (static_cast<int> (tree["NUMSAMPLESCACHED"]), 1000);
    EXPECT_TRUE (tree.hasProperty ("CHANNELDATA0"));
    EXPECT_TRUE (tree.hasProperty ("CHANNELDATA1"));
    EXPECT_EQ (ContiniousAudioSampleCacheRestorable (&cache).getName(),
               "RestorableContiniousAudioSampleCache");

    // Also after the tree went through XML, which turns numbers into text.
    for (const auto& source : {tree, juce::ValueTree::fromXml (tree.toXmlString())})
    {
        ContiniousAudioSampleCache restored;
        // 0 means the tree was accepted and restored.
        ASSERT_EQ (ContiniousAudioSampleCacheRestorable (&restored).restore (source, juce::sendNotification),
                   0);
        EXPECT_EQ (restored.getPosition(), 10000);
        EXPECT_EQ (restored.getCacheSize(), 4800);
        EXPECT_EQ (restored.getNumSamplesCached(), 1000);
        const auto all = restored.readAll();
        EXPECT_EQ (channel (all, 0), channel (block, 0));
        EXPECT_EQ (channel (all, 1), channel (block, 1));
    }
}

TEST (ContiniousAudioSampleCache, HostileStoredTreesAreRefusedAndChangeNothing)
{
    ContiniousAudioSampleCache source;
    source.resize (2, 16);
    auto block = ramp (2, 10, 1.0f);
    source.append ({&block, 0, 10});
    const auto good = storedCache (source);

    auto with = [&] (const char* key, juce::var value)
    {
        auto t = good.createCopy();
        t.setProperty (key, value, nullptr);
        return t;
    };
    const juce::String hugeCount = "4000000000." + juce::String::repeatedString ("A", 6);
    const juce::ValueTree hostile[] = {
        with ("NUMCHANNELS", 100000),     // channel count beyond any layout
        with ("CACHESIZE", 2000000000),   // ring that would be gigabytes
        with ("NUMSAMPLESCACHED", 17),    // more samples than the ring holds
        with ("NUMSAMPLESCACHED", -1),    //
        with ("NUMCHANNELS", "two"),      //
        with ("CHANNELDATA1", hugeCount), // announces 4 GB
        with ("CHANNELDATA1", "40.AAAA"), // announces 10 floats, carries 3 bytes
        with ("NUMSAMPLESCACHED", 9),     // data of 10 floats for 9
        with ("POSITION", 1.5),           //
        with ("CHANNELDATA0", "40." + juce::String::repeatedString ("*", 54)), // foreign characters
    };

    for (const auto& tree : hostile)
    {
        ContiniousAudioSampleCache target;
        target.resize (1, 3);
        target.setPosition (77);
        ContiniousAudioSampleCacheRestorable restorable (&target);
        // Every malformed tree is refused with 2, and the target keeps one channel, a ring of
        // three and position 77.
        EXPECT_EQ (restorable.restore (tree, juce::sendNotification), 2) << tree.toXmlString();
        EXPECT_EQ (target.getNumChannels(), 1);
        EXPECT_EQ (target.getCacheSize(), 3);
        EXPECT_EQ (target.getPosition(), 77);
    }

    ContiniousAudioSampleCache target;
    // A tree that is not valid gives 1, for restore and for store alike.
    EXPECT_EQ (
        ContiniousAudioSampleCacheRestorable (&target).restore (juce::ValueTree(), juce::sendNotification),
        1);
    EXPECT_EQ (ContiniousAudioSampleCacheRestorable (&target).store (juce::ValueTree()), 1);
}

TEST (ContiniousAudioSampleCache, EmptyChannelDataEndsTheRestoreWithoutChanges)
{
    ContiniousAudioSampleCache empty;
    empty.resize (2, 8);
    empty.setPosition (50);
    const auto tree = storedCache (empty);

    ContiniousAudioSampleCache target;
    target.resize (1, 3);
    target.setPosition (7);
    // The tree is accepted with 0, yet the target keeps its channel count and position, since
    // there was no cached data to restore.
    EXPECT_EQ (ContiniousAudioSampleCacheRestorable (&target).restore (tree, juce::sendNotification), 0);
    EXPECT_EQ (target.getNumChannels(), 1);
    EXPECT_EQ (target.getPosition(), 7);
}

TEST (StoredBytes, AnnouncedSizeMustMatchTheText)
{
    const float values[3] = {1.0f, 2.0f, 3.0f};
    const auto text = StoredBytes::encode (values, sizeof (values));
    // The size is returned only when the text matches it and it is within the limit: 12 bytes
    // against a limit of 11 give -1.
    EXPECT_EQ (StoredBytes::getEncodedSize (text, 12), 12);
    EXPECT_EQ (StoredBytes::getEncodedSize (text, 11), -1);
    // Text with a character added or removed no longer matches its announced size.
    EXPECT_EQ (StoredBytes::getEncodedSize (text + "A", 100), -1);
    EXPECT_EQ (StoredBytes::getEncodedSize (text.dropLastCharacters (1), 100), -1);
    EXPECT_EQ (StoredBytes::getEncodedSize ("-4.AAA", 100), -1);
    EXPECT_EQ (StoredBytes::getEncodedSize ("", 100), -1);
    juce::MemoryBlock out;
    // decode fills out with exactly the original bytes.
    ASSERT_TRUE (StoredBytes::decode (text, 12, out));
    EXPECT_EQ (out, juce::MemoryBlock (values, sizeof (values)));
}
