/*
 * Tests StoredTreeReader::read, which turns the bytes written by juce::ValueTree::writeToStream
 * back into a tree, within limits passed in a Limits struct. One test writes a tree holding every
 * value kind and expects an equal tree back, with every byte used. The other test first shows that
 * each tree is read under roomy limits, then lowers one limit and expects the read to fail with an
 * error text.
 */
#include "engine/StoredTreeReader.h"

#include <gtest/gtest.h>

namespace
{
// false starts the block empty. flush() makes sure every written byte is in the block before it is
// returned.
juce::MemoryBlock written (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    tree.writeToStream (out);
    out.flush();
    return block;
}

// Only some limits are set here; the rest keep their Limits defaults. The first read in each case
// asserts that these are roomy enough for every test tree.
StoredTreeReader::Limits roomy()
{
    StoredTreeReader::Limits limits;
    limits.maxChildren = 4;
    limits.maxDepth = 3;
    limits.maxNameBytes = 1000;
    return limits;
}

// A tree with every kind of value the framework writes, and a child.
juce::ValueTree everyKind()
{
    juce::ValueTree tree ("root");
    tree.setProperty ("int", -7, nullptr);
    tree.setProperty ("int64", -(juce::int64 (1) << 40), nullptr);
    tree.setProperty ("double", 48000.5, nullptr);
    tree.setProperty ("yes", true, nullptr);
    tree.setProperty ("no", false, nullptr);
    // A multi-byte UTF-8 text, to check that non-ASCII text is read back correctly.
    tree.setProperty ("text", juce::String (juce::CharPointer_UTF8 ("gr\xc3\xbc\xc3\x9f")), nullptr);
    tree.setProperty ("empty", "", nullptr);
    // Three bytes, including zero bytes, so the binary data can't be read as a terminated string.
    tree.setProperty ("bytes", juce::MemoryBlock ("\0\1\2", 3), nullptr);
    // An array inside an array, plus a text element, to cover mixed nested arrays.
    tree.setProperty ("nested", juce::Array<juce::var> ({juce::Array<juce::var> ({1, 2.5}), "label"}),
                      nullptr);
    juce::ValueTree child ("child");
    child.setProperty ("position", juce::Array<juce::var> ({juce::int64 (96000), 48000.0}), nullptr);
    tree.appendChild (child, nullptr);
    return tree;
}
} // namespace

TEST (StoredTreeReader, ReadsWhatTheFrameworkWrites)
{
    const auto tree = everyKind();
    const auto block = written (tree);
    juce::String error;
    std::size_t used = 0;
    // used receives the number of bytes read; it must equal the block size, so nothing is left
    // unread.
    const auto read = StoredTreeReader::read (block.getData(), block.getSize(), roomy(), error, &used);
    ASSERT_TRUE (read.has_value()) << error;
    EXPECT_TRUE (read->isEquivalentTo (tree));
    EXPECT_EQ (used, block.getSize());
}

TEST (StoredTreeReader, RefusesWhatExceedsItsLimits)
{
    struct Case
    {
        const char* what;
        juce::ValueTree tree;
        std::function<void (StoredTreeReader::Limits&)> limit;
    };
    // Three levels, a → b → c, which a depth limit of 2 refuses.
    juce::ValueTree deep ("a");
    deep.appendChild (juce::ValueTree ("b"), nullptr);
    deep.getChild (0).appendChild (juce::ValueTree ("c"), nullptr);
    juce::ValueTree longName ("t");
    // A property name of 256 bytes, one more than the lowered limit of 255.
    longName.setProperty (juce::String::repeatedString ("n", 256), 1, nullptr);
    juce::ValueTree deepArray ("t");
    juce::var nestedArrays (1);
    // Wraps 1 three times, giving [[[1]]], three array levels against a limit of 2.
    for (int i = 0; i < 3; ++i)
    {
        juce::Array<juce::var> wrapper;
        wrapper.add (nestedArrays);
        nestedArrays = wrapper;
    }
    deepArray.setProperty ("a", nestedArrays, nullptr);

    // everyKind has nine properties and one child, so limits of 8 properties or 0 children refuse
    // it. Its arrays have two elements, more than a limit of 1.
    const Case cases[] = {
        {"more properties", everyKind(), [] (auto& l) { l.maxProperties = 8; }},
        {"more children", everyKind(), [] (auto& l) { l.maxChildren = 0; }},
        {"deeper trees", deep, [] (auto& l) { l.maxDepth = 2; }},
        {"a name of 256 bytes", longName, [] (auto& l) { l.maxNameBytes = 255; }},
        {"deeper arrays", deepArray, [] (auto& l) { l.maxArrayDepth = 2; }},
        {"longer arrays", everyKind(), [] (auto& l) { l.maxArrayElements = 1; }},
        {"more items", everyKind(), [] (auto& l) { l.maxItems = 12; }},
    };
    for (const auto& c : cases)
    {
        auto limits = roomy();
        const auto block = written (c.tree);
        juce::String error;
        // Each tree must first pass under roomy limits, so the later failure comes from the one
        // lowered limit alone.
        ASSERT_TRUE (StoredTreeReader::read (block.getData(), block.getSize(), limits, error).has_value())
            << c.what;
        c.limit (limits);
        EXPECT_FALSE (StoredTreeReader::read (block.getData(), block.getSize(), limits, error).has_value())
            << c.what;
        EXPECT_TRUE (error.isNotEmpty()) << c.what;
    }
}
