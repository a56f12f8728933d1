/*
 * Implements a fixed-size circular buffer with one storage channel per audio channel, sharing one
 * read and one write position across all channels. init or setLatency puts the write position that
 * many samples ahead of the read position, over zeroed samples. write copies a block in at the
 * write position, and read copies the oldest samples out. Both split the copy in two where it
 * passes the end of storage, and the stored count is the distance between the positions modulo the
 * storage length.
 */
#include "framework/MultiChannelRingBuffer.h"

#include "framework/VectorLib.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace vantor
{
namespace
{
const char* const latencyOutOfRange =
    "initialLatency must be equal or greater than 0 and less than bufferLength";

// Skips memcpy for a zero or negative count, so the second half of a copy that does not wrap does
// nothing.
void copySamples (float* dst, const float* src, std::int32_t count)
{
    if (count > 0)
        std::memcpy (dst, src, static_cast<std::size_t> (count) * sizeof (float));
}
} // namespace

void MultiChannelRingBuffer::init (std::int32_t newBufferLength, std::int32_t numChannels,
                                   std::int32_t initialLatency)
{
    if (numChannels <= 0)
        throw std::runtime_error ("numChannels must be greater than 0");
    if (newBufferLength <= 0)
        throw std::runtime_error ("bufferLength must be greater than 0");
    // The storage gets one extra sample, and that + 1 would overflow at the int32 maximum.
    if (newBufferLength == std::numeric_limits<std::int32_t>::max())
        throw std::runtime_error ("bufferLength is too big");

    try
    {
        storage.setLayout (MultiChannelLayout::getGenericLayout (numChannels));
        storage.prepare (NumElementsSpecification (newBufferLength + 1));
    }
    catch (...)
    {
        // Falls back to the zero-length default storage and zero positions rather than leaving
        // half-prepared storage.
        clear();
        throw;
    }
    // For example, init (4, 2, 1) stores 5 samples per channel: capacity 4, read position 0, write
    // position 1, and one zero available.
    bufferLength = newBufferLength + 1;

    if (initialLatency < 0 || initialLatency >= bufferLength)
    {
        // Positions of the old length could lie outside the new storage: start empty instead.
        readPosition = 0;
        writePosition = 0;
        throw std::runtime_error (latencyOutOfRange);
    }
    startWithLatency (initialLatency);
}

void MultiChannelRingBuffer::startWithLatency (std::int32_t latency) noexcept
{
    readPosition = 0;
    writePosition = latency;
    // Only the first latency samples of each channel are zeroed; they are the ones read first.
    for (std::int32_t ch = 0; ch < storage.getNumChannels(); ++ch)
        VectorLib::setZero (storage.getChannelData (ch), latency);
}

std::int32_t MultiChannelRingBuffer::getNumAvailable() const noexcept
{
    if (bufferLength <= 0)
        return 0;
    // C++ % keeps the sign of the left operand: write 1, read 3 and length 5 give -2, which is
    // corrected to 3.
    const std::int32_t stored = (writePosition - readPosition) % bufferLength;
    return stored < 0 ? stored + bufferLength : stored;
}

void MultiChannelRingBuffer::write (const MultiChannel<Vector<float>>& block)
{
    if (block.getNumChannels() != storage.getNumChannels())
        throw std::runtime_error ("Block has incorrect number of channels.");
    const std::int32_t length = block.getNumSamples();
    // The space check comes before any copy, so a refused block leaves the positions and samples
    // unchanged.
    if (length > getCapacity() - getNumAvailable())
        throw std::runtime_error ("Block is too big to copy it to the buffer.");
    if (length <= 0)
        return;
    // With length 5, write position 3 and a 4-sample block, 2 samples go to slots 3 and 4, the
    // other 2 to slots 0 and 1, and the write position ends at 2.
    const std::int32_t first = std::min (length, bufferLength - writePosition);
    for (std::int32_t ch = 0; ch < storage.getNumChannels(); ++ch)
    {
        const float* src = block.getChannelData (ch);
        float* dst = storage.getChannelData (ch);
        copySamples (dst + writePosition, src, first);
        copySamples (dst, src + first, length - first);
    }
    writePosition = (writePosition + length) % bufferLength;
}

void MultiChannelRingBuffer::read (MultiChannel<Vector<float>>& block)
{
    if (block.getNumChannels() != storage.getNumChannels())
        throw std::runtime_error ("Block has incorrect number of channels.");
    const std::int32_t length = block.getNumSamples();
    if (length > getNumAvailable())
        throw std::runtime_error ("Not enough samples to fill the block.");
    if (length <= 0)
        return;
    // Same split as in write, from the read position, so samples come out in the order they went
    // in.
    const std::int32_t first = std::min (length, bufferLength - readPosition);
    for (std::int32_t ch = 0; ch < storage.getNumChannels(); ++ch)
    {
        const float* src = storage.getChannelData (ch);
        float* dst = block.getChannelData (ch);
        copySamples (dst, src + readPosition, first);
        copySamples (dst + first, src, length - first);
    }
    readPosition = (readPosition + length) % bufferLength;
}

void MultiChannelRingBuffer::setLatency (std::int32_t latency)
{
    if (bufferLength <= 0)
        throw std::runtime_error ("instance is not initialized");
    if (latency < 0 || latency >= bufferLength)
        throw std::runtime_error (latencyOutOfRange);
    startWithLatency (latency);
}

void MultiChannelRingBuffer::clear()
{
    bufferLength = 0;
    readPosition = 0;
    writePosition = 0;
    // The default layout has no channels, so a cleared buffer reports 0 channels and 0 capacity.
    storage.setLayout (MultiChannelLayout::getDefaultLayout());
    storage.prepare (NumElementsSpecification (0));
}

} // namespace vantor
