/*
 * Saves a sample cache into a ValueTree and rebuilds it from one. store writes the position,
 * channel count, capacity, fill count and each channel's samples as encoded bytes. restore checks
 * every count and each channel's announced byte size, decodes all channels into a temporary
 * buffer, and only then resizes and refills the cache. Both return 0 on success and 1 without a
 * valid tree or cache; restore returns 2 for unreadable or inconsistent data.
 */
#include "engine/ContiniousAudioSampleCacheRestorable.h"

#include "engine/StoredBytes.h"

#include <cstring>
#include <limits>

const juce::Identifier& ContiniousAudioSampleCacheRestorable::treeType()
{
    static const juce::Identifier id ("RestorableContiniousAudioSampleCache");
    return id;
}

const juce::Identifier& ContiniousAudioSampleCacheRestorable::position()
{
    static const juce::Identifier id ("POSITION");
    return id;
}

const juce::Identifier& ContiniousAudioSampleCacheRestorable::numChannels()
{
    static const juce::Identifier id ("NUMCHANNELS");
    return id;
}

const juce::Identifier& ContiniousAudioSampleCacheRestorable::cacheSize()
{
    static const juce::Identifier id ("CACHESIZE");
    return id;
}

const juce::Identifier& ContiniousAudioSampleCacheRestorable::numSamplesCached()
{
    static const juce::Identifier id ("NUMSAMPLESCACHED");
    return id;
}

juce::Identifier ContiniousAudioSampleCacheRestorable::channelData (int channel)
{
    // Example: channel 2 is stored under "CHANNELDATA2".
    return juce::Identifier ("CHANNELDATA" + juce::String (channel));
}

juce::String ContiniousAudioSampleCacheRestorable::getName() const
{
    return treeType().toString();
}

int ContiniousAudioSampleCacheRestorable::store (juce::ValueTree tree)
{
    if (!tree.isValid() || cache == nullptr)
        return 1;

    tree.setProperty (position(), cache->getPosition(), nullptr);
    tree.setProperty (numChannels(), cache->getNumChannels(), nullptr);
    tree.setProperty (cacheSize(), cache->getCacheSize(), nullptr);
    tree.setProperty (numSamplesCached(), cache->getNumSamplesCached(), nullptr);

    // readAll yields the samples oldest first, so the stored samples end just before the stored
    // position.
    const auto all = cache->readAll();
    for (int c = 0; c < cache->getNumChannels(); ++c)
    {
        // A channel the read buffer lacks, as with an empty cache, is stored as zero bytes.
        const auto numSamples = static_cast<std::size_t> (c < all.getNumChannels() ? all.getNumSamples() : 0);
        const float* data = numSamples > 0 ? all.getReadPointer (c) : nullptr;
        tree.setProperty (channelData (c), StoredBytes::encode (data, numSamples * sizeof (float)), nullptr);
    }
    return 0;
}

namespace
{
// A stored whole number: an integer value, or text that is exactly an integer (a tree that went
// through XML holds text); false for anything else.
bool readInteger (const juce::var& v, juce::int64& out)
{
    // Only integer variants pass directly; doubles, bools and other types fall through to the text
    // check.
    if (v.isInt() || v.isInt64())
    {
        out = static_cast<juce::int64> (v);
        return true;
    }
    if (!v.isString())
        return false;
    const auto text = v.toString();
    // The text is accepted only if it is at most 20 characters of digits with at most one leading
    // minus. The round-trip comparison then also rejects leading zeros, "-0", a lone "-" and
    // values that did not fit.
    if (text.isEmpty() || text.length() > 20 || !text.containsOnly ("-0123456789") ||
        text.lastIndexOfChar ('-') > 0)
        return false;
    out = text.getLargeIntValue();
    return juce::String (out) == text;
}

// A stored count within [0, limit]; 0 when missing, -1 when unreadable or out of bounds.
juce::int64 readCount (const juce::ValueTree& tree, const juce::Identifier& key, juce::int64 limit)
{
    const auto* v = tree.getPropertyPointer (key);
    if (v == nullptr)
        return 0;
    juce::int64 n = 0;
    if (!readInteger (*v, n))
        return -1;
    // A missing key counts as 0, but a present key out of range rejects the whole tree.
    return n >= 0 && n <= limit ? n : -1;
}
} // namespace

int ContiniousAudioSampleCacheRestorable::restore (const juce::ValueTree& tree, juce::NotificationType)
{
    if (!tree.isValid() || cache == nullptr)
        return 1;

    const auto C = readCount (tree, numChannels(), channelLimit);
    const auto S = readCount (tree, cacheSize(), capacityLimit);
    const auto N = readCount (tree, numSamplesCached(), capacityLimit);
    // A ring cannot hold more samples than its capacity.
    if (C < 0 || S < 0 || N < 0 || N > S)
        return 2;
    juce::int64 P = 0;
    if (const auto* storedPosition = tree.getPropertyPointer (position()))
        if (!readInteger (*storedPosition, P))
            return 2;
    // A missing position means 0. This bound keeps the later P - N from going below the int64
    // minimum.
    if (P < std::numeric_limits<juce::int64>::min() + N)
        return 2;

    // Every channel's text must announce exactly N floats before any of it is decoded.
    const auto expectedBytes = static_cast<std::size_t> (N) * sizeof (float);
    for (int c = 0; c < static_cast<int> (C); ++c)
    {
        const auto text = tree.getProperty (channelData (c)).toString();
        // An empty channel text, or one that announces no bytes, ends the restore with 0 and
        // leaves the cache as it was.
        if (text.isEmpty())
            return 0;
        const auto announced = StoredBytes::getEncodedSize (text, expectedBytes);
        if (announced == 0)
            return 0;
        // A size mismatch in any channel rejects the tree before any channel is decoded.
        if (announced != static_cast<juce::int64> (expectedBytes))
            return 2;
    }

    // Decoding into a temporary buffer means that a channel failing here leaves the cache
    // untouched.
    juce::AudioBuffer<float> samples (static_cast<int> (C), static_cast<int> (N));
    for (int c = 0; c < static_cast<int> (C); ++c)
    {
        juce::MemoryBlock bytes;
        if (!StoredBytes::decode (tree.getProperty (channelData (c)).toString(), expectedBytes, bytes) ||
            bytes.getSize() != expectedBytes)
            return 2;
        std::memcpy (samples.getWritePointer (c), bytes.getData(), expectedBytes);
    }

    // resize empties the rings but keeps the old position. setPosition moves to where the oldest
    // stored sample began, and write lays in N samples without moving the position. Example: P
    // 1000, N 256 gives position 744, and advancePosition brings it back to 1000.
    cache->resize (static_cast<int> (C), static_cast<int> (S));
    cache->setPosition (P - N);
    cache->write ({&samples, 0, static_cast<int> (N)});
    cache->advancePosition (static_cast<int> (N));
    return 0;
}
