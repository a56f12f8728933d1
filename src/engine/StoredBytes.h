#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// Bytes kept in a state tree as juce::MemoryBlock::toBase64Encoding text: the byte count in
// decimal, a '.', then six bits per character. Stored trees are outside input, so the text is
// checked before anything is allocated: the count must be plain digits within the limit, and the
// number of characters must be exactly what that count needs.
namespace StoredBytes
{

juce::String encode (const void* data, std::size_t numBytes);

// The byte count the text announces, or -1 when the text is not well formed (or announces more
// than maxBytes).
juce::int64 getEncodedSize (const juce::String& text, std::size_t maxBytes);

// Decodes well-formed text of at most maxBytes bytes; false (and out untouched) otherwise.
bool decode (const juce::String& text, std::size_t maxBytes, juce::MemoryBlock& out);

} // namespace StoredBytes
