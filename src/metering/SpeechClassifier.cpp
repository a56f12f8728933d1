/*
 * Adapts a SpeechClassifierBase made by a factory function to the algorithm framework. onPrepare
 * reads the factory and sample rate straight from the parameter map, makes the classifier,
 * validates the rate and prepares the classifier for it. onReset passes a reset on, and onRelease
 * destroys the classifier. Between a release and the next prepare, process answers undetermined,
 * the latency is 0 and the input specification is unbounded.
 */
#include "metering/SpeechClassifier.h"

#include "framework/AlgorithmExceptions.h"
#include "framework/ToString.h"
#include "framework/Validator.h"

#include <cmath>
#include <exception>

namespace vantor::Metering
{
SpeechClassifier::SpeechClassifier (const std::string& instanceName)
    : Algorithm<Vector<float>, SpeechClassifierBase::Class> ("SpeechClassifier", instanceName)
{
}

SpeechClassifier::~SpeechClassifier() = default;

const Parameter<SpeechClassifierFactory>& SpeechClassifier::classifierFactory()
{
    // No constraint is attached; onPrepare checks the factory itself.
    static const Parameter<SpeechClassifierFactory> declaration ("classifierFactory");
    return declaration;
}

const Parameter<float>& SpeechClassifier::sampleRate()
{
    static const Parameter<float> declaration ("sampleRate", new IsGreaterThan<float> (0.0f));
    return declaration;
}

void SpeechClassifier::onPrepare (const ParameterMap& parameterMap)
{
    // Neither parameter is registered, so nothing has checked them before this point.
    const any* factoryEntry = parameterMap.find (classifierFactory().getName(), this);
    if (factoryEntry == nullptr)
        throw AlgorithmExceptions::MissingRequiredParameter (this, classifierFactory().getName());
    // The factory entry must hold a SpeechClassifierFactory, and an empty function pointer is
    // refused before it is called.
    const auto factory = any_cast<SpeechClassifierFactory> (*factoryEntry);
    if (factory == nullptr)
        throw AlgorithmExceptions::InvalidParameterValue (this, classifierFactory().getName(),
                                                          "the classifier factory is empty");
    // Takes ownership of the new classifier, destroying any earlier one.
    classifier.reset (factory());

    const any* rateEntry = parameterMap.find (sampleRate().getName(), this);
    if (rateEntry == nullptr)
        throw AlgorithmExceptions::MissingRequiredParameter (this, sampleRate().getName());
    const float rate = any_cast<float> (*rateEntry);
    // The rate is read before it is checked; the check applies the greater-than-zero constraint to
    // the raw entry.
    const CheckResult valid = sampleRate().check (*rateEntry);
    if (!valid.success())
        throw AlgorithmExceptions::InvalidParameterValue (this, sampleRate().getName(), valid.getMessage());

    if (classifier == nullptr)
        throw AlgorithmExceptions::CannotPrepare (this, "the classifier factory made no classifier");
    // A classifier that could not be set up would answer every block with nothing: refuse it here.
    if (!classifier->prepare (rate))
        throw AlgorithmExceptions::CannotPrepare (
            this, "the speech classifier could not be prepared for a sample rate of " + toString (rate) +
                      " Hz (speech detection runs at 16000 Hz)");
}

void SpeechClassifier::onReset()
{
    // Guards the case where there is no classifier, as after a release.
    if (classifier != nullptr)
        classifier->reset();
}

void SpeechClassifier::onRelease()
{
    classifier.reset();
}

Specification<Vector<float>> SpeechClassifier::getMaximumInputSpecification() const
{
    return getInputSpecification();
}

Specification<Vector<float>> SpeechClassifier::getInputSpecification() const
{
    if (classifier == nullptr)
        return Specification<Vector<float>>();
    // The classifier's float block size is truncated: 512.0 gives exactly 512 samples, and 512.9
    // also gives 512.
    return Specification<Vector<float>> (
        NumElementsSpecification ((int)std::trunc (classifier->getBlockSize())));
}

CheckResult SpeechClassifier::canProcess (const Vector<float>& input,
                                          const SpeechClassifierBase::Class&) const
{
    try
    {
        // Checked first because before prepare there is no classifier, and the specification would
        // then accept any size.
        if (!isPrepared())
            return CheckResult (false, "was not prepared");
        CheckResult result (true);
        // Failures of the size check are added under the label invalid input.
        result.merge ("invalid input", getInputSpecification().check (input));
        return result;
    }
    catch (const std::exception& e)
    {
        return CheckResult (false, e.what());
    }
    catch (...)
    {
        return CheckResult (false, "unknown exception");
    }
}

void SpeechClassifier::process (const Vector<float>& input, SpeechClassifierBase::Class& output)
{
    if (classifier == nullptr)
    {
        output = SpeechClassifierBase::Class::undetermined;
        return;
    }
    output = classifier->process (input.data(), input.size());
}

std::uint32_t SpeechClassifier::getLatency() const
{
    // With no classifier, as before prepare or after release, the latency is 0.
    return classifier != nullptr ? classifier->getLatency() : 0u;
}
} // namespace vantor::Metering
