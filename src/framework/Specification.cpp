/*
 * Creates and destroys Vector<float> records whose memory comes from the vector library, sized by
 * a specification's maximum, and builds owned vectors the same way. It also checks multichannel
 * audio blocks against the channel bounds and the per-channel sample bounds.
 */
#include "framework/Specification.h"

#include "framework/VectorLib.h"

#include <new>

namespace vantor
{

Vector<float>* Specification<Vector<float>>::createInstance (const NumElementsSpecification& numSamples)
{
    if (!numSamples.hasMaximum())
        throw AlgorithmExceptions::InvalidState (
            nullptr, "cannot create an instance with an unbounded number of elements");
    // The record is placed into library memory with placement new, so destroyInstance must run the
    // destructor and free the memory itself instead of using delete.
    void* memory = VectorLib::allocate (sizeof (Vector<float>), 8);
    auto* record = new (memory) Vector<float>();
    try
    {
        if (numSamples.getMaximum() > 0)
            record->allocate (numSamples.getMaximum());
    }
    catch (...)
    {
        // If sample allocation throws, the half-built record is released before the exception is
        // rethrown.
        destroyInstance (record);
        throw;
    }
    return record;
}

void Specification<Vector<float>>::destroyInstance (Vector<float>* record) noexcept
{
    if (record == nullptr)
        return;
    record->~Vector();
    VectorLib::free (record);
}

Vector<float> Specification<Vector<float>>::createVector() const
{
    if (!hasMaximum())
        throw AlgorithmExceptions::InvalidState (
            nullptr, "cannot create an instance with an unbounded number of elements");
    // A maximum of zero or below yields an empty vector.
    return Vector<float> (getMaximum() > 0 ? getMaximum() : 0);
}

CheckResult Specification<MultiChannel<Vector<float>>>::check (const MultiChannel<Vector<float>>& value) const
{
    CheckResult result = checkChannels (value);
    const std::int32_t channels = value.getNumChannels();
    for (std::int32_t ch = 0; ch < channels; ++ch)
        result &= samplesPerChannel.check (static_cast<int> (value.getNumSamples()));
    return result;
}

} // namespace vantor
