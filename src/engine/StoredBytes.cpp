/*
 * Turns bytes into text for a state tree and back. Before decode allocates anything, it checks the
 * text with getEncodedSize: the leading decimal count must stay within a caller's limit and must
 * match the number of characters that follow.
 */
#include "engine/StoredBytes.h"

namespace StoredBytes
{

namespace
{
bool isEncodingCharacter (juce::juce_wchar c) noexcept
{
    return c == '.' || c == '+' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
} // namespace

juce::String encode (const void* data, std::size_t numBytes)
{
    return juce::MemoryBlock (data, numBytes).toBase64Encoding();
}

juce::int64 getEncodedSize (const juce::String& text, std::size_t maxBytes)
{
    // Well-formed text is plain ASCII, so its UTF-8 bytes are its characters; any other byte
    // fails the character test below.
    const char* chars = text.toRawUTF8();
    const auto length = text.getNumBytesAsUTF8();

    std::size_t dot = 0;
    while (dot < length && chars[dot] != '.')
        ++dot;
    // dot == 0 means no digits, and dot == length means no '.'. Allowing at most 19 digits keeps
    // count below 10^19, which fits in a uint64 without overflow.
    if (dot == 0 || dot == length || dot > 19)
        return -1;

    juce::uint64 count = 0;
    for (std::size_t i = 0; i < dot; ++i)
    {
        const auto c = chars[i];
        if (c < '0' || c > '9')
            return -1;
        count = count * 10 + static_cast<juce::uint64> (c - '0');
    }
    if (count > maxBytes)
        return -1;

    // Each character carries six bits, rounded up. Example: a count of 4 is 32 bits, and (32 + 5)
    // / 6 = 6 characters.
    const juce::uint64 numChars = ((count << 3) + 5) / 6;
    if (static_cast<juce::uint64> (length - dot - 1) != numChars)
        return -1;
    for (std::size_t i = dot + 1; i < length; ++i)
        if (!isEncodingCharacter (static_cast<juce::juce_wchar> (static_cast<unsigned char> (chars[i]))))
            return -1;
    return static_cast<juce::int64> (count);
}

bool decode (const juce::String& text, std::size_t maxBytes, juce::MemoryBlock& out)
{
    if (getEncodedSize (text, maxBytes) < 0)
        return false;
    // Decodes into a local block so that out changes only on success.
    juce::MemoryBlock decoded;
    if (!decoded.fromBase64Encoding (text))
        return false;
    out = std::move (decoded);
    return true;
}

} // namespace StoredBytes
