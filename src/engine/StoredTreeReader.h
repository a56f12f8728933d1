#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <optional>

// Reads a juce::ValueTree written by juce::ValueTree::writeToStream from bytes that came from
// outside (a file, a host). The framework's own reader allocates whatever counts and sizes the
// bytes claim; this one checks every count and size against the limits and against the bytes
// that are left before it allocates anything, and refuses the whole tree at the first fault.
namespace StoredTreeReader
{

struct Limits
{
    int maxProperties = 16;          // per tree
    int maxChildren = 0;             // per tree
    int maxDepth = 1;                // trees nested in trees, the outermost counting 1
    int maxArrayDepth = 4;           // arrays nested in a property value
    int maxNameBytes = 255;          // type and property names, without their terminating zero
    int maxArrayElements = 4096;     // per array
    std::size_t maxItems = 1u << 20; // trees, properties and array elements of the whole tree
    bool wholeInput = true;          // nothing may follow the tree
};

// The tree, or nothing with the reason in error. bytesUsed (when given) receives the length of
// the tree's bytes.
std::optional<juce::ValueTree> read (const void* data, std::size_t size, const Limits& limits,
                                     juce::String& error, std::size_t* bytesUsed = nullptr);

} // namespace StoredTreeReader
