/*
 * K-weights one channel through two biquads in series, a shelf and then a high-pass. Each biquad
 * is a child that prepareChild prepares and then loads with the set computeCoefficients returns
 * for the sample rate. onPrepare sizes a buffer between the stages to maxInputBlockSize. process
 * runs both stages in one series pass when the block fits, and otherwise falls back to two checked
 * passes through that buffer. processChannels filters many channels at once, eight KFilters per
 * batch, working directly on their stages.
 */
#include "metering/KFilter.h"

#include "framework/ReferenceWrapper.h"
#include "framework/Validator.h"

#include <cmath>
#include <exception>

namespace vantor::Metering
{

const Parameter<float>& KFilter::sampleRate()
{
    static const Parameter<float> declaration ("sampleRate", new IsGreaterThan<float> (0.0f));
    return declaration;
}

const Parameter<unsigned int>& KFilter::maxInputBlockSize()
{
    static const Parameter<unsigned int> declaration ("maxInputBlockSize",
                                                      new IsGreaterThan<unsigned int> (0u));
    return declaration;
}

KFilter::KFilter (std::string instanceName)
    : Algorithm ("KFilter", std::move (instanceName)), shelf (std::string()), highPass (std::string())
{
    addChild (&shelf, AlgorithmBase::ChildOptions::none);
    addChild (&highPass, AlgorithmBase::ChildOptions::none);
    addParameter (sampleRate());
    addParameter (maxInputBlockSize());
}

KFilter::~KFilter() = default;

Filter::Coefficients KFilter::computeCoefficients (float fs, int stage)
{
    // Both vectors hold three taps. A stage number other than the two leaves them exactly as
    // allocate made them.
    Filter::Coefficients set;
    set.feedForward.allocate (3);
    set.feedBack.allocate (3);
    auto assign = [] (Vector<float>& v, float c0, float c1, float c2)
    {
        v[0] = c0;
        v[1] = c1;
        v[2] = c2;
    };

    if (stage == shelfStage)
    {
        // Only an exact 48000 takes the fixed set; 47999.9 Hz and 44100 Hz both go through the
        // formula below.
        if (fs == 48000.0f)
        {
            assign (set.feedForward, 1.53512485958697f, -2.69169618940638f, 1.19839281085285f);
            assign (set.feedBack, 1.0f, -1.69065929318241f, 0.73248077421585f);
        }
        else
        {
            // K, Q and the two gains share one denominator d. Dividing every tap by d makes the
            // first feedback tap exactly 1.
            const double K = std::tan (5284.0787256905105 / static_cast<double> (fs));
            const double Q = 0.7071752369554196;
            const double Vh = 1.584864701130855;
            const double Vb = 1.258720930232562;
            const double d = K / Q + K * K + 1.0;
            assign (set.feedForward, static_cast<float> ((Vb * K / Q + K * K + Vh) / d),
                    static_cast<float> (2.0 * (K * K - Vh) / d),
                    static_cast<float> ((K * K - Vb * K / Q + Vh) / d));
            assign (set.feedBack, 1.0f, static_cast<float> (2.0 * (K * K - 1.0) / d),
                    static_cast<float> ((K * K - K / Q + 1.0) / d));
        }
    }
    else if (stage == highPassStage)
    {
        // The numerator is never normalised: the stage's gain is set by the shelf.
        assign (set.feedForward, 1.0f, -2.0f, 1.0f);
        if (fs == 48000.0f)
        {
            assign (set.feedBack, 1.0f, -1.99004745483398f, 0.99007225036621f);
        }
        else
        {
            // The denominator has the same form with this stage's own K and Q; only the feedback
            // taps depend on the rate.
            const double K = std::tan (119.80611847921479 / static_cast<double> (fs));
            const double Q = 0.5003270373238773;
            const double d = K / Q + K * K + 1.0;
            assign (set.feedBack, 1.0f, static_cast<float> (2.0 * (K * K - 1.0) / d),
                    static_cast<float> ((K * K - K / Q + 1.0) / d));
        }
    }
    return set;
}

CheckResult KFilter::checkChild (const ParameterMap&, AlgorithmBase* child) const
{
    // The stages need no parameters at prepare; they get their coefficients afterwards.
    return CheckResult (child == &shelf || child == &highPass);
}

void KFilter::prepareChild (const ParameterMap& parameterMap, AlgorithmBase* child)
{
    // Any child other than the two stages goes to the base class unchanged.
    auto* stage = child == &shelf ? &shelf : child == &highPass ? &highPass : nullptr;
    if (stage == nullptr)
    {
        Algorithm::prepareChild (parameterMap, child);
        return;
    }
    const float fs = parameterMap.get (sampleRate(), this);
    // The set is computed before the stage is prepared. The stage is prepared with an empty map,
    // since its check needs nothing, and only then takes the set through setParameter.
    const Filter::Coefficients set = computeCoefficients (fs, stage == &shelf ? shelfStage : highPassStage);
    stage->prepare (ParameterMap(), true);
    stage->setParameter (BiquadFilter::coefficients().getName(),
                         ReferenceWrapper<const Filter::Coefficients> (set));
}

void KFilter::onPrepare (const ParameterMap& parameterMap)
{
    // intermediate is used only by process's fallback path; its length bounds every block that
    // path accepts.
    const unsigned int size = parameterMap.get (maxInputBlockSize(), this);
    intermediate.clear();
    intermediate.allocate (static_cast<std::int32_t> (size));
    maxBlockSize = static_cast<std::int32_t> (size);
}

void KFilter::onRelease() {}

Specification<Vector<float>> KFilter::getMaximumInputSpecification() const
{
    return Specification<Vector<float>> (NumElementsSpecification (maxBlockSize));
}

Specification<Vector<float>> KFilter::getInputSpecification() const
{
    // The upper end is at least 1, so before prepare, while maxBlockSize is 0, the range is 1 to 1
    // rather than empty.
    return Specification<Vector<float>> (
        NumElementsSpecification (optional<int> (1), optional<int> (maxBlockSize > 1 ? maxBlockSize : 1)));
}

Specification<Vector<float>> KFilter::getMaximumOutputSpecification() const
{
    return getMaximumInputSpecification();
}

Specification<Vector<float>> KFilter::getOutputSpecification() const
{
    return getInputSpecification();
}

CheckResult KFilter::canProcess (const Vector<float>& input, const Vector<float>& output) const
{
    if (!isPrepared())
        return CheckResult (false, "was not prepared");
    // Both errors can land in one result; nothing here throws.
    CheckResult result (true);
    if (input.getSize() != output.getSize())
        result.addError ("input and output must have the same length");
    if (input.getSize() > maxBlockSize)
        result.addError ("input and output length must not be greater than maxInputBlockSize");
    return result;
}

void KFilter::process (const Vector<float>& input, Vector<float>& output)
{
    // When both lengths match and fit the bound, both stages run in one series pass without the
    // buffer.
    if (input.getSize() == output.getSize() && input.getSize() <= maxBlockSize)
    {
        BiquadFilter::processInSeries (shelf, highPass, input, output);
        return;
    }
    // Too long a block would overrun the buffer between the stages; blocks of two lengths are left
    // to the stages' own checks, which say what is wrong.
    if (input.getSize() > maxBlockSize)
        throw AlgorithmExceptions::CannotProcess (
            this, "input and output length must not be greater than maxInputBlockSize");
    // In the fallback, the shelf writes into the first input.getSize() samples of intermediate and
    // the high-pass reads them into output. A length mismatch is then reported by the stages'
    // processChecked.
    Vector<float>::Section shelfOutput (intermediate.getData(), input.getSize());
    shelf.processChecked (input, shelfOutput);
    highPass.processChecked (shelfOutput, output);
}

void KFilter::processChannels (KFilter* const* filters, std::int32_t numChannels,
                               const MultiChannel<Vector<float>>& input, MultiChannel<Vector<float>>& output)
{
    // A fixed batch keeps the audio path free of allocation; pairs never straddle two batches
    // because the batch is even.
    constexpr std::int32_t batchSize = 8;
    // Example: 11 channels run as one batch of 8 (channels 0–7) and one of 3 (channels 8–10). Each
    // channel is filtered over input.getNumSamples() samples, and nothing here calls canProcess.
    BiquadFilter::SeriesChannel batch[batchSize];
    for (std::int32_t start = 0; start < numChannels; start += batchSize)
    {
        const std::int32_t count = numChannels - start < batchSize ? numChannels - start : batchSize;
        for (std::int32_t j = 0; j < count; ++j)
        {
            KFilter& filter = *filters[start + j];
            batch[j] = {&filter.shelf, &filter.highPass, input.getChannelData (start + j),
                        output.getChannelData (start + j)};
        }
        BiquadFilter::processInSeriesMulti (batch, count, input.getNumSamples());
        // Each filter is marked processed only after its whole batch has run.
        for (std::int32_t j = 0; j < count; ++j)
            filters[start + j]->setProcessed (true);
    }
}

} // namespace vantor::Metering
