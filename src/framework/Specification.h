#pragma once

#include "framework/AlgorithmExceptions.h"
#include "framework/CheckResult.h"
#include "framework/MultiChannel.h"
#include "framework/MultiChannelLayout.h"
#include "framework/NumElementsSpecification.h"
#include "framework/Optional.h"
#include "framework/ReferenceWrapper.h"
#include "framework/Vector.h"

#include <cstdint>
#include <string>

namespace vantor
{

/** Which values an algorithm accepts or produces. The general form is the empty specification, which
    accepts every value (scalars, tags). */
template <class T> class Specification
{
public:
    CheckResult check (const T&) const { return CheckResult (true); }
};

/** The number of samples of a vector, with the operations of its element-count bounds. */
template <> class Specification<Vector<float>> : public NumElementsSpecification
{
public:
    using NumElementsSpecification::NumElementsSpecification;
    /** Unbounded. */
    Specification() = default;
    Specification (const NumElementsSpecification& numSamples) : NumElementsSpecification (numSamples) {}

    using NumElementsSpecification::check;
    CheckResult check (const Vector<float>& vector) const
    {
        return check (static_cast<int> (vector.getSize()));
    }

    /** A new channel record (from the vector library, alignment 8) owning as many zeroed samples as the
        specification's maximum, or an empty record for a maximum of 0 or less. Release it with
        destroyInstance. Throws AlgorithmExceptions::InvalidState without a maximum. */
    static Vector<float>* createInstance (const NumElementsSpecification& numSamples);
    static void destroyInstance (Vector<float>* record) noexcept;

    /** A vector owning as many zeroed samples as the maximum. */
    Vector<float> createVector() const;
};

namespace detail
{
/** What every multichannel specification has: a channel count or a layout held by reference. */
template <class Derived> class MultiChannelSpecificationBase
{
public:
    using LayoutReference = ReferenceWrapper<const MultiChannelLayout>;

    const NumElementsSpecification& getNumChannels() const noexcept { return numChannels; }
    void setNumChannels (const NumElementsSpecification& channels) { numChannels = channels; }

    const optional<LayoutReference>& getLayout() const noexcept { return layout; }
    /** A generic layout becomes a fixed channel count; any other is held (the object must outlive this). */
    void setLayout (const MultiChannelLayout& channelLayout)
    {
        if (channelLayout.isGeneric())
        {
            numChannels = NumElementsSpecification (channelLayout.getNumChannels());
            layout.reset();
        }
        else
        {
            numChannels = NumElementsSpecification();
            layout = LayoutReference (channelLayout);
        }
    }
    void clearLayout() { layout.reset(); }

    /** The layout for a buffer that satisfies this specification: the generic layout of a fixed channel
        count, else the held layout; throws AlgorithmExceptions::InvalidState when there is neither. */
    const MultiChannelLayout& getChannelLayout() const
    {
        if (numChannels.isFixed())
            return MultiChannelLayout::getGenericLayout (numChannels.getFixedNumElements());
        if (layout.has_value() && layout->isSet())
            return layout->get();
        throw AlgorithmExceptions::InvalidState (
            static_cast<const Derived*> (this),
            "either a channel layout or a fixed number of channels must be set");
    }

protected:
    MultiChannelSpecificationBase() = default;
    explicit MultiChannelSpecificationBase (const MultiChannelLayout& channelLayout)
    {
        setLayout (channelLayout);
    }
    explicit MultiChannelSpecificationBase (const NumElementsSpecification& channels) : numChannels (channels)
    {
    }

    /** The channel count, then the layout object. */
    CheckResult checkChannels (const MultiChannelBase& value) const
    {
        CheckResult result (true);
        if (numChannels.isFixed() && numChannels.getFixedNumElements() != value.getNumChannels())
        {
            result.addError ("actual number of channels: " + std::to_string (value.getNumChannels()) +
                             "; specified number of channels: " + numChannels.toString());
        }
        else if (layout.has_value() && layout->isSet())
        {
            const MultiChannelLayout& held = layout->get();
            if (!held.isGeneric() && held.getNumChannels() > 0 && &value.getLayout() != &held)
                result.addError ("actual channel layout: " + value.getLayout().getName() +
                                 "; specified channel layout: " + held.getName());
        }
        return result;
    }

    NumElementsSpecification numChannels;
    optional<LayoutReference> layout;
};
} // namespace detail

/** Blocks of audio: samples per channel, and a channel count or a layout. */
template <>
class Specification<MultiChannel<Vector<float>>>
    : public detail::MultiChannelSpecificationBase<Specification<MultiChannel<Vector<float>>>>
{
public:
    /** Unbounded: any samples per channel, any channel count, no layout. */
    Specification() = default;
    /** A generic layout fixes the channel count; any other layout is held by reference. */
    Specification (const MultiChannelLayout& channelLayout,
                   const Specification<Vector<float>>& samplesPerChannelBounds)
        : MultiChannelSpecificationBase (channelLayout), samplesPerChannel (samplesPerChannelBounds)
    {
    }
    Specification (const NumElementsSpecification& channels,
                   const Specification<Vector<float>>& samplesPerChannelBounds)
        : MultiChannelSpecificationBase (channels), samplesPerChannel (samplesPerChannelBounds)
    {
    }

    const Specification<Vector<float>>& getSamplesPerChannel() const noexcept { return samplesPerChannel; }
    void setSamplesPerChannel (const Specification<Vector<float>>& samples) { samplesPerChannel = samples; }

    CheckResult check (const MultiChannel<Vector<float>>& value) const;

private:
    Specification<Vector<float>> samplesPerChannel;
};

/** Per-channel values: a channel count or a layout (the element specification accepts every value). */
template <class T>
class Specification<MultiChannel<T>>
    : public detail::MultiChannelSpecificationBase<Specification<MultiChannel<T>>>
{
    using Base = detail::MultiChannelSpecificationBase<Specification<MultiChannel<T>>>;

public:
    Specification() = default;
    explicit Specification (const MultiChannelLayout& channelLayout) : Base (channelLayout) {}
    explicit Specification (const NumElementsSpecification& channels) : Base (channels) {}

    const Specification<T>& getElementSpecification() const noexcept { return elementSpecification; }

    CheckResult check (const MultiChannel<T>& value) const { return this->checkChannels (value); }

private:
    Specification<T> elementSpecification;
};

} // namespace vantor
