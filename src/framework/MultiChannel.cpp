/*
 * Implements multi-channel audio blocks on top of shared channel records. SharedMultiChannelData
 * owns an array of per-channel vectors. A block owns one such object and points storageInUse
 * either at it or at another block's, in which case the block is a view. Copy construction and
 * copy assignment always produce views, moves hand owned storage over, and getSection builds a
 * view with its own offset and length. All sample access goes through getChannelData, which checks
 * the view against the record's current size.
 */
#include "framework/MultiChannel.h"

#include "framework/Specification.h"
#include "framework/VectorLib.h"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace vantor
{
// --- SharedMultiChannelData ------------------------------------------------------------------------

Vector<float>& SharedMultiChannelData<Vector<float>>::getChannel (std::int32_t channelIndex) const
{
    if (channelIndex < 0 || channelIndex >= numChannels)
        throw AlgorithmExceptions::InvalidArgument (nullptr, "channel index out of bounds");
    return *channels[static_cast<std::size_t> (channelIndex)];
}

void SharedMultiChannelData<Vector<float>>::create (std::int32_t newNumChannels,
                                                    const NumElementsSpecification& samplesPerChannel)
{
    // Negative counts are treated as zero, and then no array is allocated.
    const std::int32_t count = newNumChannels > 0 ? newNumChannels : 0;
    std::unique_ptr<Vector<float>*[]> fresh;
    if (count > 0)
        fresh.reset (new Vector<float>*[static_cast<std::size_t> (count)]());
    std::int32_t made = 0;
    try
    {
        for (; made < count; ++made)
            fresh[static_cast<std::size_t> (made)] =
                Specification<Vector<float>>::createInstance (samplesPerChannel);
    }
    catch (...)
    {
        // Only the records made before the failure are destroyed, and the old records have not
        // been touched yet.
        for (std::int32_t i = 0; i < made; ++i)
            Specification<Vector<float>>::destroyInstance (fresh[static_cast<std::size_t> (i)]);
        throw;
    }
    // The old records are released only after the complete new set exists, which keeps the
    // documented promise that a failed create leaves them as they were.
    clear();
    channels = std::move (fresh);
    numChannels = count;
}

void SharedMultiChannelData<Vector<float>>::clear() noexcept
{
    for (std::int32_t i = 0; i < numChannels; ++i)
        Specification<Vector<float>>::destroyInstance (channels[static_cast<std::size_t> (i)]);
    channels.reset();
    numChannels = 0;
}

void SharedMultiChannelData<Vector<float>>::swap (SharedMultiChannelData& other) noexcept
{
    // Swapping only the count and the array pointer exchanges every record without touching its
    // samples, and takeOver relies on this.
    std::swap (numChannels, other.numChannels);
    std::swap (channels, other.channels);
}

// --- MultiChannelBase ------------------------------------------------------------------------------

void MultiChannelBase::checkChannelIndex (std::int32_t channelIndex, std::int32_t numChannels)
{
    if (channelIndex < 0 || channelIndex >= numChannels)
        throw AlgorithmExceptions::InvalidArgument (nullptr, "channel index out of bounds");
}

// --- MultiChannelVector ----------------------------------------------------------------------------

using BlockBase = MultiChannelVector<Vector<float>, float&, MultiChannel<Vector<float>>>;

// A copy never owns data: its own storage stays empty, and it views the storage the source uses
// with the same offset and length, so a copy of a view still reaches the original owner.
BlockBase::MultiChannelVector (const MultiChannelVector& other) noexcept
    : MultiChannelBase (other), storageInUse (&ownStorage)
{
    becomeViewOf (other, other.startOffset, other.numSamples);
}

BlockBase::MultiChannelVector (MultiChannelVector&& other) noexcept
    : MultiChannelBase (other), storageInUse (&ownStorage)
{
    // An owning source hands its records over, while a source that is itself a view is simply
    // viewed.
    if (other.ownsStorage())
        takeOver (other);
    else
        becomeViewOf (other, other.startOffset, other.numSamples);
}

BlockBase& BlockBase::operator= (const MultiChannelVector& other) noexcept
{
    if (this != &other)
    {
        MultiChannelBase::operator= (other);
        becomeViewOf (other, other.startOffset, other.numSamples);
    }
    return *this;
}

BlockBase& BlockBase::operator= (MultiChannelVector&& other) noexcept
{
    if (this != &other)
    {
        MultiChannelBase::operator= (other);
        if (other.ownsStorage())
            takeOver (other);
        else
            becomeViewOf (other, other.startOffset, other.numSamples);
    }
    return *this;
}

void BlockBase::becomeViewOf (const MultiChannelVector& other, std::int32_t offset,
                              std::int32_t length) noexcept
{
    // Our own storage stays allocated (views of it stay valid) but is no longer in use.
    storageInUse = other.storageInUse;
    startOffset = offset;
    numSamples = length;
}

void BlockBase::takeOver (MultiChannelVector& other) noexcept
{
    // After the swap, other holds this block's previous records; clearing them leaves other owning
    // empty storage with no samples.
    ownStorage.swap (other.ownStorage);
    other.ownStorage.clear();
    // Pointing back at our own storage matters when this block was a view before the move.
    storageInUse = &ownStorage;
    startOffset = other.startOffset;
    numSamples = other.numSamples;
    other.startOffset = 0;
    other.numSamples = 0;
}

float* BlockBase::getChannelData (std::int32_t channelIndex) const
{
    // getChannel throws for an index outside [0, number of channels).
    Vector<float>& record = storageInUse->getChannel (channelIndex);
    // A view whose owner was rebuilt smaller must not reach past the samples that exist now.
    if (static_cast<std::int64_t> (startOffset) + numSamples > record.getSize())
        throw AlgorithmExceptions::InvalidArgument (nullptr, "section is out of bounds");
    // With no samples, the record's base pointer is returned instead of an offset one.
    return numSamples > 0 ? record.getData() + startOffset : record.getData();
}

BlockBase::Channel BlockBase::operator[] (std::int32_t channelIndex)
{
    return Channel (getChannelData (channelIndex), numSamples);
}

const BlockBase::Channel BlockBase::operator[] (std::int32_t channelIndex) const
{
    return Channel (getChannelData (channelIndex), numSamples);
}

void BlockBase::prepare (const NumElementsSpecification& samplesPerChannel)
{
    const std::int32_t n = layout->getNumChannels();
    const std::int32_t k = samplesPerChannel.getFixedNumElements();
    // The existing records are kept when the channel count matches and either there is no positive
    // fixed count or channel 0 already has that size. Example: 2 channels at a fixed 512 keeps
    // storage of 2 channels whose first channel has 512 samples.
    const bool keep =
        n == ownStorage.getNumChannels() && (n <= 0 || k <= 0 || ownStorage.getChannel (0).getSize() == k);
    if (!keep)
        ownStorage.create (n, samplesPerChannel);
    // Selecting its own storage turns a view back into an owner, even when the records were kept.
    storageInUse = &ownStorage;
    startOffset = 0;
    // The length comes from channel 0, so kept records keep their old length when no fixed count
    // was given.
    numSamples = n > 0 ? ownStorage.getChannel (0).getSize() : 0;
}

MultiChannel<Vector<float>> BlockBase::getSection (std::int32_t start, std::int32_t length) const
{
    if (start < 0)
        throw AlgorithmExceptions::InvalidArgument (nullptr, "start index must be greater or equal than 0");
    if (length < 0)
        throw AlgorithmExceptions::InvalidArgument (nullptr, "length must be greater or equal than 0");
    // The 64-bit sum cannot overflow. Example: with 100 samples, start 90 with length 10 is
    // accepted and length 11 is rejected.
    if (static_cast<std::int64_t> (start) + length > numSamples)
        throw AlgorithmExceptions::InvalidArgument (nullptr, "section is out of bounds");
    MultiChannel<Vector<float>> section;
    section.setLayoutPointer (*layout);
    // Offsets add up: a section at 10 of a section that starts at 20 begins at sample 30 of the
    // owner.
    section.becomeViewOf (*this, startOffset + start, length);
    return section;
}

BlockBase::ConstSection BlockBase::getConstSection (std::int32_t start, std::int32_t length) const
{
    return ConstSection (getSection (start, length));
}

void BlockBase::copyFrom (const MultiChannelVector& other)
{
    if (getNumChannels() != other.getNumChannels())
        throw AlgorithmExceptions::InvalidState (nullptr, "cannot copy: different number of channels");
    if (numSamples != other.numSamples)
        throw AlgorithmExceptions::InvalidState (nullptr, "cannot copy: different number of elements");
    if (layout != other.layout)
        throw AlgorithmExceptions::InvalidState (nullptr, "cannot copy: different channel layouts");
    // With no channels or no samples there is nothing to move, but the checks above still reject
    // mismatched shapes.
    if (getNumChannels() < 1 || numSamples < 1)
        return;
    for (std::int32_t ch = 0; ch < getNumChannels(); ++ch)
    {
        float* dst = getChannelData (ch);
        const float* src = other.getChannelData (ch);
        // Equal pointers, as when a block is copied onto a view of the same samples, skip the
        // copy; memmove handles sections that partly overlap.
        if (dst != src)
            std::memmove (dst, src, static_cast<std::size_t> (numSamples) * sizeof (float));
    }
}

void BlockBase::fill (float value)
{
    for (std::int32_t ch = 0; ch < getNumChannels(); ++ch)
    {
        float* data = getChannelData (ch);
        VectorLib::setZero (data, numSamples);
        VectorLib::addScalar (data, value, numSamples);
    }
}

void BlockBase::setDataToReferTo (const MultiChannelLayout& channelLayout, std::int32_t newNumSamples,
                                  float* const* channelPointers, bool ownsData)
{
    if (newNumSamples < 0)
        throw AlgorithmExceptions::InvalidArgument (nullptr,
                                                    "number of samples must be greater or equal than 0");
    setLayoutPointer (channelLayout);
    // A fixed count of 0 rebuilds the records only when the channel count differs, and in every
    // case it selects the block's own storage.
    prepare (NumElementsSpecification (0));
    std::int32_t length = newNumSamples;
    for (std::int32_t ch = 0; ch < ownStorage.getNumChannels(); ++ch)
    {
        Vector<float>& record = ownStorage.getChannel (ch);
        // channelPointers must hold one pointer for each channel of the layout.
        if (channelPointers != nullptr)
            record.setDataToReferTo (channelPointers[ch], newNumSamples, ownsData);
        else if (record.getSize() < length)
            length = record.getSize(); // without new memory the block cannot be longer than its channels
    }
    startOffset = 0;
    numSamples = length;
}

void BlockBase::mixToMono (Vector<float>& out) const
{
    // This check runs first, so a mismatch throws even for a block with no channels.
    if (out.getSize() != numSamples)
        throw std::runtime_error ("Number of samples in of input and output must match.");
    const std::int32_t channels = getNumChannels();
    if (channels <= 0)
        return;
    const float* first = getChannelData (0);
    // Channel 0 is copied first, so out may be that channel itself; the other channels are then
    // added and the sum divided by the count. Example: 1 and 3 at one sample give 2.
    if (numSamples > 0 && out.getData() != first)
        std::memmove (out.getData(), first, static_cast<std::size_t> (numSamples) * sizeof (float));
    for (std::int32_t ch = 1; ch < channels; ++ch)
        VectorLib::add (out.getData(), getChannelData (ch), numSamples);
    VectorLib::mulScalar (out.getData(), 1.0f / static_cast<float> (channels), numSamples);
}

// --- MultiChannel<Vector<float>> -------------------------------------------------------------------

MultiChannel<Vector<float>>::MultiChannel (const MultiChannelLayout& channelLayout,
                                           const NumElementsSpecification& samplesPerChannel)
    : MultiChannelVector (channelLayout)
{
    // The block starts as the owner of fresh or kept storage, at offset 0.
    prepare (samplesPerChannel);
}

} // namespace vantor
