#pragma once

#include "framework/MultiChannel.h"

#include <cstdint>

namespace vantor
{

/** A multi-channel sample queue with an initial latency, used to cut incoming audio into blocks of
    another size. One slot of the storage always stays free, so full and empty differ. Errors are
    std::runtime_error with a bare message; a failed write or read changes nothing. */
class MultiChannelRingBuffer
{
public:
    MultiChannelRingBuffer() = default;

    /** Room for bufferLength samples per channel, starting with initialLatency zeros (0 to bufferLength).
        When it throws, the buffer is left empty and safe to use. */
    void init (std::int32_t bufferLength, std::int32_t numChannels, std::int32_t initialLatency);

    /** Appends the block's samples; throws when its channel count differs or it does not fit. */
    void write (const MultiChannel<Vector<float>>& block);

    /** Fills the block's view with the oldest samples; throws when its channel count differs or not
        enough samples are stored. */
    void read (MultiChannel<Vector<float>>& block);
    void read (MultiChannel<Vector<float>>&& block) { read (block); }

    bool hasAvailable (std::int32_t numSamples) const noexcept { return getNumAvailable() >= numSamples; }
    std::int32_t getNumAvailable() const noexcept;
    std::int32_t getCapacity() const noexcept { return bufferLength > 0 ? bufferLength - 1 : 0; }
    std::int32_t getNumChannels() const noexcept { return storage.getNumChannels(); }

    /** Drops every stored sample and starts again with the latency (0 to the capacity) in zeros. */
    void setLatency (std::int32_t latency);

    /** Back to the uninitialised state; the storage is released. */
    void clear();

private:
    void startWithLatency (std::int32_t latency) noexcept;

    std::int32_t bufferLength = 0;
    std::int32_t readPosition = 0;
    std::int32_t writePosition = 0;
    MultiChannel<Vector<float>> storage;
};

} // namespace vantor
