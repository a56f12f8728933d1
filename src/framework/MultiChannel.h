#pragma once

#include "framework/AlgorithmExceptions.h"
#include "framework/MultiChannelLayout.h"
#include "framework/NumElementsSpecification.h"
#include "framework/Vector.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vantor
{

template <class T> class SharedMultiChannelData;

/** Owns the channel records of a block; copies and sections of the block refer to it. */
template <> class SharedMultiChannelData<Vector<float>>
{
public:
    SharedMultiChannelData() noexcept = default;
    SharedMultiChannelData (const SharedMultiChannelData&) = delete;
    SharedMultiChannelData& operator= (const SharedMultiChannelData&) = delete;
    virtual ~SharedMultiChannelData() { clear(); }

    std::int32_t getNumChannels() const noexcept { return numChannels; }

    /** Throws AlgorithmExceptions::InvalidArgument "channel index out of bounds". */
    Vector<float>& getChannel (std::int32_t channelIndex) const;

    /** Replaces the records by numChannels new ones sized from a Specification object's maximum (all 0).
        When an allocation fails the old records stay as they were. */
    void create (std::int32_t newNumChannels, const NumElementsSpecification& samplesPerChannel);

    /** Releases every record and its owned samples. */
    void clear() noexcept;

    void swap (SharedMultiChannelData& other) noexcept;

private:
    std::int32_t numChannels = 0;
    std::unique_ptr<Vector<float>*[]> channels;
};

/** Base of every per-channel container: the channel layout, never null. */
class MultiChannelBase
{
public:
    virtual ~MultiChannelBase() = default;
    virtual std::int32_t getNumChannels() const = 0;
    /** Whether the data is this container's own, not a view of another container's. */
    virtual bool ownsStorage() const = 0;

    const MultiChannelLayout& getLayout() const noexcept { return *layout; }
    const MultiChannelLayout& getChannelLayout() const noexcept { return *layout; }

protected:
    MultiChannelBase() noexcept : layout (&MultiChannelLayout::getDefaultLayout()) {}
    explicit MultiChannelBase (const MultiChannelLayout& channelLayout) noexcept : layout (&channelLayout) {}
    MultiChannelBase (const MultiChannelBase&) noexcept = default;
    MultiChannelBase& operator= (const MultiChannelBase&) noexcept = default;

    void setLayoutPointer (const MultiChannelLayout& channelLayout) noexcept { layout = &channelLayout; }

    /** Throws AlgorithmExceptions::InvalidArgument "channel index out of bounds". */
    static void checkChannelIndex (std::int32_t channelIndex, std::int32_t numChannels);

    const MultiChannelLayout* layout;
};

template <class T> class MultiChannel;

template <class VectorType, class Reference, class Derived> class MultiChannelVector;

/** Per-channel sample storage with a layout, a start offset and a number of samples.

    Copies and sections are views: they never allocate and refer to the storage of the block that
    owns it, which must outlive them. A view sees whatever that storage holds, also after the owner
    rebuilt it. */
template <>
class MultiChannelVector<Vector<float>, float&, MultiChannel<Vector<float>>> : public MultiChannelBase
{
public:
    class ConstSection;
    using Channel = Vector<float>::Section;

    std::int32_t getNumChannels() const noexcept override { return storageInUse->getNumChannels(); }
    bool ownsStorage() const noexcept override { return storageInUse == &ownStorage; }
    std::int32_t getStartOffset() const noexcept { return startOffset; }
    std::int32_t getNumSamples() const noexcept { return numSamples; }

    /** The channel's samples within this block (a non-owning view). */
    Channel operator[] (std::int32_t channelIndex);
    const Channel operator[] (std::int32_t channelIndex) const;
    Channel getChannel (std::int32_t channelIndex) { return (*this)[channelIndex]; }
    /** The first sample of the channel within this block. */
    float* getChannelData (std::int32_t channelIndex) const;

    /** Changes the layout; prepare (or setDataToReferTo) makes the channels match it. */
    void setLayout (const MultiChannelLayout& channelLayout) noexcept { setLayoutPointer (channelLayout); }

    /** Makes the own storage match the layout and the fixed number of samples and selects it. Buffers
        of the same shape are kept with their samples. */
    void prepare (const NumElementsSpecification& samplesPerChannel);

    /** A view of samples [start, start + length) of every channel. */
    MultiChannel<Vector<float>> getSection (std::int32_t start, std::int32_t length) const;
    ConstSection getConstSection (std::int32_t start, std::int32_t length) const;

    /** Copies the other block's samples into this block's view; the channel counts, the numbers of
        samples and the layout objects must be the same. */
    void copyFrom (const MultiChannelVector& other);

    /** Every sample of the view becomes the value. */
    void fill (float value);

    /** Points every channel at caller memory without copying (taken over when ownsData is set). */
    void setDataToReferTo (const MultiChannelLayout& channelLayout, std::int32_t newNumSamples,
                           float* const* channelPointers, bool ownsData);

    /** The mean of all channels, sample by sample; out must have the block's number of samples. */
    void mixToMono (Vector<float>& out) const;

protected:
    MultiChannelVector() noexcept : storageInUse (&ownStorage) {}
    explicit MultiChannelVector (const MultiChannelLayout& channelLayout) noexcept
        : MultiChannelBase (channelLayout), storageInUse (&ownStorage)
    {
    }
    MultiChannelVector (const MultiChannelVector& other) noexcept;
    /** An owning block hands its storage over; a view stays a view. */
    MultiChannelVector (MultiChannelVector&& other) noexcept;
    MultiChannelVector& operator= (const MultiChannelVector& other) noexcept;
    MultiChannelVector& operator= (MultiChannelVector&& other) noexcept;
    ~MultiChannelVector() override = default;

    void becomeViewOf (const MultiChannelVector& other, std::int32_t offset, std::int32_t length) noexcept;
    void takeOver (MultiChannelVector& other) noexcept;

    SharedMultiChannelData<Vector<float>> ownStorage;
    SharedMultiChannelData<Vector<float>>* storageInUse;
    std::int32_t startOffset = 0;
    std::int32_t numSamples = 0;
};

/** A block of audio: one channel of samples per channel of its layout. */
template <>
class MultiChannel<Vector<float>>
    : public MultiChannelVector<Vector<float>, float&, MultiChannel<Vector<float>>>
{
public:
    /** Layout "empty", no channels, no samples. */
    MultiChannel() noexcept = default;
    /** Owns one zeroed channel of the fixed number of samples per channel of the layout. */
    MultiChannel (const MultiChannelLayout& channelLayout, const NumElementsSpecification& samplesPerChannel);
    MultiChannel (const MultiChannel& other) noexcept = default;
    MultiChannel (MultiChannel&& other) noexcept = default;
    MultiChannel& operator= (const MultiChannel& other) noexcept = default;
    MultiChannel& operator= (MultiChannel&& other) noexcept = default;
    ~MultiChannel() override = default;
};

/** A read-only view of part of a block. */
class MultiChannelVector<Vector<float>, float&, MultiChannel<Vector<float>>>::ConstSection
    : public MultiChannelBase
{
public:
    explicit ConstSection (const MultiChannel<Vector<float>>& block) noexcept
        : MultiChannelBase (block.getLayout()), view (block)
    {
    }

    std::int32_t getNumChannels() const noexcept override { return view.getNumChannels(); }
    bool ownsStorage() const noexcept override { return false; }
    std::int32_t getNumSamples() const noexcept { return view.getNumSamples(); }
    const Channel operator[] (std::int32_t channelIndex) const { return view[channelIndex]; }
    const MultiChannel<Vector<float>>& getBlock() const noexcept { return view; }

private:
    MultiChannel<Vector<float>> view;
};

/** One value per channel of a layout (per-channel results). Copies hold their own values. */
template <class T> class MultiChannel : public MultiChannelBase
{
public:
    MultiChannel() : valuesInUse (&ownValues) {}
    explicit MultiChannel (const MultiChannelLayout& channelLayout)
        : MultiChannelBase (channelLayout), valuesInUse (&ownValues)
    {
        resizeToLayout();
    }
    MultiChannel (const MultiChannel& other)
        : MultiChannelBase (other), ownValues (*other.valuesInUse), valuesInUse (&ownValues)
    {
    }
    MultiChannel& operator= (const MultiChannel& other)
    {
        if (this != &other)
        {
            MultiChannelBase::operator= (other);
            ownValues = *other.valuesInUse;
            valuesInUse = &ownValues;
        }
        return *this;
    }
    ~MultiChannel() override = default;

    std::int32_t getNumChannels() const noexcept override
    {
        return static_cast<std::int32_t> (valuesInUse->size());
    }
    bool ownsStorage() const noexcept override { return valuesInUse == &ownValues; }

    /** Sets the layout and resizes the values to its channel count; new values are 0. */
    void setLayout (const MultiChannelLayout& channelLayout)
    {
        setLayoutPointer (channelLayout);
        resizeToLayout();
    }

    T& operator[] (std::int32_t channelIndex)
    {
        checkChannelIndex (channelIndex, getNumChannels());
        return (*valuesInUse)[static_cast<std::size_t> (channelIndex)];
    }
    const T& operator[] (std::int32_t channelIndex) const
    {
        checkChannelIndex (channelIndex, getNumChannels());
        return (*valuesInUse)[static_cast<std::size_t> (channelIndex)];
    }

    void fill (const T& value)
    {
        for (auto& v : *valuesInUse)
            v = value;
    }

    const std::vector<T>& getValues() const noexcept { return *valuesInUse; }

private:
    void resizeToLayout() { ownValues.resize (static_cast<std::size_t> (layout->getNumChannels()), T{}); }

    std::vector<T> ownValues;
    std::vector<T>* valuesInUse;
};

} // namespace vantor
