#pragma once

#include "framework/Algorithm.h"
#include "framework/AlgorithmExtensions.h"
#include "framework/Parameter.h"
#include "framework/Vector.h"
#include "metering/SpeechClassifierBase.h"

#include <memory>
#include <string>

namespace vantor::Metering
{
/** Runs a speech classifier, made by the "classifierFactory" parameter, on blocks of one channel.
    Each block of exactly the classifier's block size is answered with the latest decision. */
class SpeechClassifier : public Algorithm<Vector<float>, SpeechClassifierBase::Class>,
                         public AlgorithmExtensions::IntroducesLatency
{
public:
    explicit SpeechClassifier (const std::string& instanceName);
    ~SpeechClassifier() override;

    static const Parameter<SpeechClassifierFactory>& classifierFactory();
    static const Parameter<float>& sampleRate();

    Specification<Vector<float>> getMaximumInputSpecification() const override;
    /** Exactly the classifier's block size; unbounded while there is no classifier. */
    Specification<Vector<float>> getInputSpecification() const override;
    CheckResult canProcess (const Vector<float>& input,
                            const SpeechClassifierBase::Class& output) const override;
    /** Answers undetermined while there is no classifier. */
    void process (const Vector<float>& input, SpeechClassifierBase::Class& output) override;

    std::uint32_t getLatency() const override;

protected:
    void onPrepare (const ParameterMap& parameterMap) override;
    void onReset() override;
    void onRelease() override;

private:
    std::unique_ptr<SpeechClassifierBase> classifier;
};
} // namespace vantor::Metering
