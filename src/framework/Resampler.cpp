/*
 * Wraps a single-channel float resampling core in the framework's algorithm lifecycle. Each
 * parameter is declared once as a function-local static. checkParameters and onPrepare both derive
 * the block limits through computeBlockLimits, and onPrepare then creates the core sized for the
 * largest input block. Runtime changes arrive through checkParameterChange, which updates
 * blockSize, and the specification getters recompute the block lengths from blockSize and the
 * rates on every query. fractionalInputBlockOffset and prefillSamples are accepted only while
 * justReset is set, that is, after onReset and before the next process call.
 */
#include "framework/Resampler.h"

#include "framework/AlgorithmExceptions.h"
#include "framework/Validator.h"
#include "framework/VectorLib.h"

#include <climits>
#include <cmath>

namespace vantor
{
namespace Resample
{

namespace
{
// Block sizes stay far enough below the int range that the arithmetic on them cannot overflow.
constexpr double largestBlock = INT_MAX / 4;

// Pins the vector length to exactly numSamples. Every specification getter and the output check in
// process build their specifications here.
Specification<Vector<float>> fixedSize (int numSamples)
{
    return Specification<Vector<float>> (NumElementsSpecification (numSamples));
}
} // namespace

//==============================================================================
const Parameter<float>& Resampler::Parameters::inputSampleRate()
{
    // Each declaration is built on its first call and the same object is returned afterwards, so
    // its name stays a stable key in the parameter maps. Rates of zero or below are rejected.
    static const Parameter<float> declaration ("inputSampleRate", new IsGreaterThan<float> (0.0f));
    return declaration;
}

const Parameter<float>& Resampler::Parameters::outputSampleRate()
{
    static const Parameter<float> declaration ("outputSampleRate", new IsGreaterThan<float> (0.0f));
    return declaration;
}

const Parameter<bool>& Resampler::Parameters::useFixedInputBlockSize()
{
    static const Parameter<bool> declaration ("useFixedInputBlockSize");
    return declaration;
}

const Parameter<int>& Resampler::Parameters::maxFixedBlockSize()
{
    static const Parameter<int> declaration ("maxFixedBlockSize", new IsGreaterThan<int> (0));
    return declaration;
}

const OptionalParameter<int>& Resampler::Parameters::interpolatorLength()
{
    // Left unset, the interpolator length is 16, and a set value must lie between 1 and 120.
    static const OptionalParameter<int> declaration ("interpolatorLength", 16, new IsInRange<int> (1, 120, true));
    return declaration;
}

const Parameter<int>& Resampler::RuntimeParameters::fixedBlockSize()
{
    // Runtime parameters carry no validator, because their valid ranges depend on the prepared
    // limits and are checked in checkParameterChange.
    static const Parameter<int> declaration ("fixedBlockSize");
    return declaration;
}

const Parameter<int>& Resampler::RuntimeParameters::desiredNonFixedBlockSize()
{
    static const Parameter<int> declaration ("desiredNonFixedBlockSize");
    return declaration;
}

const Parameter<float>& Resampler::RuntimeParameters::fractionalInputBlockOffset()
{
    static const Parameter<float> declaration ("fractionalInputBlockOffset");
    return declaration;
}

const Parameter<ReferenceWrapper<const Vector<float>>>& Resampler::RuntimeParameters::prefillSamples()
{
    static const Parameter<ReferenceWrapper<const Vector<float>>> declaration ("prefillSamples");
    return declaration;
}

const Parameter<int>& Resampler::AuxOutputs::numberOfPrefillSamples()
{
    static const Parameter<int> declaration ("numberOfPrefillSamples");
    return declaration;
}

//==============================================================================
Resampler::Resampler (const std::string& instanceName) : Algorithm ("Resampler", instanceName)
{
    // The set-up parameters are validated before prepare, while the runtime parameters registered
    // below can only take effect once checkParameterChange finds a prepared core.
    addParameter (Parameters::inputSampleRate());
    addParameter (Parameters::outputSampleRate());
    addParameter (Parameters::useFixedInputBlockSize());
    addParameter (Parameters::maxFixedBlockSize());
    addParameter (Parameters::interpolatorLength());
    addRuntimeParameter (RuntimeParameters::fixedBlockSize());
    addRuntimeParameter (RuntimeParameters::fractionalInputBlockOffset());
    addRuntimeParameter (RuntimeParameters::prefillSamples());
    addAuxOutput (AuxOutputs::numberOfPrefillSamples());
}

Resampler::~Resampler()
{
    core.reset();
}

bool Resampler::computeBlockLimits (float in, float out, bool fixedInputSide, int maxFixed, int L, BlockLimits& limits)
{
    // A fixed size below 1, or a rate pair the core cannot handle at this interpolator length,
    // fails before any block arithmetic.
    if (maxFixed < 1 || !CResampleBase::supportsRates (L, in, out))
        return false;

    if (fixedInputSide)
    {
        // The output of a fixed input block is the rounded rate ratio times the block size, plus
        // one. For example, 44100 to 48000 Hz with 512 input samples gives trunc(557.28 + 0.5) + 1
        // = 558.
        const double maxOutput = std::trunc (double (out) / double (in) * maxFixed + 0.5) + 1.0;
        // The comparison is negated so that a NaN or infinite result from the division also fails.
        if (!(maxOutput <= largestBlock))
            return false;
        limits.maxInput = maxFixed;
        limits.maxOutput = static_cast<int> (maxOutput);
    }
    else
    {
        // A fresh core answers with the input the first block needs, the largest of all.
        CResampleBase* raw = nullptr;
        // This throwaway core exists only to answer the query below and is released when the
        // function returns.
        if (createResampleCore (&raw, L, 1, 1, SampleType::floatSamples) != Status::ok)
            return false;
        ResampleCorePtr temporary (raw);
        const int maxInput = temporary->getNumInputSamplesBuffered (maxFixed, in, out);
        // A non-positive answer, or one at or above the overflow guard, rejects the set-up.
        if (maxInput < 1 || maxInput >= largestBlock)
            return false;
        limits.maxInput = maxInput;
        limits.maxOutput = maxFixed;
    }
    // The limits are already written even when this final fit check fails, so callers must act
    // only on the return value.
    return CResampleBase::roomsFit (L, limits.maxInput, 1);
}

CheckResult Resampler::checkParameters (const ParameterMap& parameterMap) const
{
    // The base check runs first, because the typed reads below rely on it having accepted every
    // value.
    CheckResult result = Algorithm::checkParameters (parameterMap);
    if (!result.success())
        return result;

    const float in = parameterMap.get (Parameters::inputSampleRate(), this);
    const float out = parameterMap.get (Parameters::outputSampleRate(), this);
    const bool fixedInputSide = parameterMap.get (Parameters::useFixedInputBlockSize(), this);
    const int maxFixed = parameterMap.get (Parameters::maxFixedBlockSize(), this);
    const int L = parameterMap.get (Parameters::interpolatorLength(), this);

    // This is tested separately so that the rate problem gets its own message before
    // computeBlockLimits would fail on it too.
    if (!CResampleBase::supportsRates (L, in, out))
    {
        result.addError ("inputSampleRate and outputSampleRate are too far apart for the resampler's history");
        return result;
    }
    BlockLimits limits;
    // The same routine as in onPrepare, so a map that passes here cannot fail preparation for its
    // block limits.
    if (!computeBlockLimits (in, out, fixedInputSide, maxFixed, L, limits))
        result.addError ("maxFixedBlockSize leads to blocks larger than the resampler can hold");
    return result;
}

void Resampler::onPrepare (const ParameterMap& parameterMap)
{
    // The old core is dropped first, so a throw below leaves the instance unprepared, and every
    // getter and process then see a null core.
    core.reset();
    inputRate = parameterMap.get (Parameters::inputSampleRate(), this);
    outputRate = parameterMap.get (Parameters::outputSampleRate(), this);
    fixedInput = parameterMap.get (Parameters::useFixedInputBlockSize(), this);
    const int maxFixed = parameterMap.get (Parameters::maxFixedBlockSize(), this);
    const int L = parameterMap.get (Parameters::interpolatorLength(), this);

    BlockLimits limits;
    if (!computeBlockLimits (inputRate, outputRate, fixedInput, maxFixed, L, limits))
        throw AlgorithmExceptions::CannotPrepare (this, "maxFixedBlockSize leads to blocks larger than the resampler can hold");
    maxInputBlockSize = limits.maxInput;
    maxOutputBlockSize = limits.maxOutput;
    // blockSize starts at the largest fixed size. It counts input samples when fixedInput is set
    // and output samples otherwise.
    blockSize = maxFixed;

    CResampleBase* raw = nullptr;
    // The core is sized for the largest input block that computeBlockLimits allowed.
    const int status = createResampleCore (&raw, L, maxInputBlockSize, 1, SampleType::floatSamples);
    if (status != Status::ok)
        throw AlgorithmExceptions::CannotPrepare (this, "cannot create the resampler core, status " + std::to_string (status));
    // The core takes ownership only after creation has reported success.
    core.reset (raw);
    core->setGain (1.0f);
}

void Resampler::onReset()
{
    // onReset may run before prepare, when there is no core to reset. Setting justReset afterwards
    // opens the window for the offset and prefill runtime parameters.
    if (core != nullptr)
        core->resetWithOffset (0.0, inputRate, outputRate);
    justReset = true;
}

void Resampler::onRelease()
{
    core.reset();
}

CheckResultAndFlag Resampler::checkParameterChange (const std::string& name, const any& value)
{
    // Before prepare, or after release, every change is left to the base class.
    if (core == nullptr)
        return AlgorithmBase::checkParameterChange (name, value);

    if (name == RuntimeParameters::fixedBlockSize().getName())
    {
        // A value of the wrong type is not rejected here but passed on to the base class.
        const int* n = any_cast<int> (&value);
        if (n == nullptr)
            return AlgorithmBase::checkParameterChange (name, value);
        // The limit is that of whichever side holds the fixed size.
        const int maxOfFixedSide = fixedInput ? maxInputBlockSize : maxOutputBlockSize;
        if (*n > maxOfFixedSide)
            return {CheckResult (false, "fixedBlockSize is greater than the specified maxFixedBlockSize"), false};
        if (*n < 0)
            return {CheckResult (false, "fixedBlockSize must not be negative"), false};
        // blockSize changes only after both checks pass, so a refused change leaves the previous
        // size in effect.
        blockSize = *n;
        return CheckResult (true);
    }

    if (name == RuntimeParameters::desiredNonFixedBlockSize().getName())
    {
        const int* d = any_cast<int> (&value);
        if (d == nullptr)
            return AlgorithmBase::checkParameterChange (name, value);
        if (*d < 0)
            return CheckResult (false, "desiredNonFixedBlockSize must not be negative");
        // The desired size is for the side that is not fixed. It is converted into the fixed
        // side's count, and blockSize stores that count, matching what the specification getters
        // expect.
        if (fixedInput)
        {
            if (*d > maxOutputBlockSize)
                return CheckResult (false, "desiredNonFixedBlockSize is greater than the maximum output block size");
            const int n = core->getNumInputSamples (*d, inputRate, outputRate);
            if (n > maxInputBlockSize)
                return CheckResult (false, "desiredNonFixedBlockSize leads to input block size greater than the "
                                           "maximum input block size");
            // In fixed-input mode blockSize holds the input count that yields the desired output
            // size.
            blockSize = n;
        }
        else
        {
            if (*d > maxInputBlockSize)
                return CheckResult (false, "desiredNonFixedBlockSize is greater than the maximum input block size");
            // Here the desired input size is converted into the output count that blockSize then
            // stores.
            const int n = core->getNumOutputSamples (*d, inputRate, outputRate);
            if (n > maxOutputBlockSize || n < 0)
                return CheckResult (false, "desiredNonFixedBlockSize leads to output block size greater than the "
                                           "maximum output block size");
            blockSize = n;
        }
        return CheckResult (true);
    }

    if (name == RuntimeParameters::fractionalInputBlockOffset().getName())
    {
        const float* x = any_cast<float> (&value);
        if (x == nullptr)
            return AlgorithmBase::checkParameterChange (name, value);
        // Setting the offset does not clear justReset, so it can be set again, or followed by a
        // prefill, before the next block.
        if (!justReset)
            return CheckResult (false, "fractionalInputBlockOffset can only be set when instance was just reset");
        // Further than one input sample either way the kernel would reach past the held history.
        if (!(*x >= 0.0f && *x <= 1.0f))
            return CheckResult (false, "fractionalInputBlockOffset must be between 0 and 1");
        // The core is reset again, this time with the requested offset in place of the 0 that
        // onReset used.
        core->resetWithOffset (*x, inputRate, outputRate);
        return CheckResult (true);
    }

    if (name == RuntimeParameters::prefillSamples().getName())
    {
        const auto* v = any_cast<ReferenceWrapper<const Vector<float>>> (&value);
        if (v == nullptr)
            return AlgorithmBase::checkParameterChange (name, value);
        if (!justReset)
            return CheckResult (false, "prefillSamples can only be set when instance was just reset");
        // The length must equal the count that getAuxOutputValue reports for the current rates.
        if (!v->isSet() || v->get().getSize() != core->getNumPrefillSamples (inputRate, outputRate))
            return CheckResult (false, "Number of samples must be the same as returned by "
                                       "Resampler::AuxOutputs::numberOfPrefillSamples");
        // The samples are handed to the core as a single channel.
        if (!core->prefill (v->get().getData(), 1, v->get().getSize()))
            return CheckResult (false, "prefillSamples could not be taken over");
        return CheckResult (true);
    }

    return AlgorithmBase::checkParameterChange (name, value);
}

CheckResultAndFlag Resampler::checkAuxOutput (const std::string& name, const std::type_info* type) const
{
    const auto& declaration = AuxOutputs::numberOfPrefillSamples();
    // The aux output is recognised only when both its name and its type match. A null type or
    // another name goes to the base class.
    if (name == declaration.getName() && type != nullptr && *type == declaration.getType())
    {
        if (!isPrepared())
            return CheckResult (false, "was not prepared");
        return CheckResult (true);
    }
    return Algorithm::checkAuxOutput (name, type);
}

any Resampler::getAuxOutputValue (const std::string& name)
{
    // The count is computed on each request from the current rates. Without a core, the request
    // falls through to the base class.
    if (name == AuxOutputs::numberOfPrefillSamples().getName() && core != nullptr)
        return any (core->getNumPrefillSamples (inputRate, outputRate));
    return Algorithm::getAuxOutputValue (name);
}

Specification<Vector<float>> Resampler::getMaximumInputSpecification() const
{
    if (core == nullptr)
        return {};
    return fixedSize (maxInputBlockSize);
}

Specification<Vector<float>> Resampler::getInputSpecification() const
{
    if (core == nullptr)
        return {};
    if (fixedInput)
        return fixedSize (blockSize);
    // In output-fixed mode the input length is asked from the core's current state on each call,
    // so it can differ from block to block, for instance on the first block after a reset.
    return fixedSize (core->getNumInputSamplesBuffered (blockSize, inputRate, outputRate));
}

Specification<Vector<float>> Resampler::getMaximumOutputSpecification() const
{
    if (core == nullptr)
        return {};
    return fixedSize (maxOutputBlockSize);
}

Specification<Vector<float>> Resampler::getOutputSpecification() const
{
    if (core == nullptr)
        return {};
    // In fixed-input mode the output length follows from the input block size and the rates.
    if (fixedInput)
        return fixedSize (core->getNumOutputSamples (blockSize, inputRate, outputRate));
    return fixedSize (blockSize);
}

void Resampler::process (const Vector<float>& input, Vector<float>& output)
{
    // The core writes as many samples as it computes; a block that does not fit is refused here
    // rather than written past its end.
    if (core == nullptr)
        throw AlgorithmExceptions::CannotProcess (this, "was not prepared");
    const int numIn = input.getSize();
    const int numOut = output.getSize();
    // The error message comes from checking the input against the maximum input specification.
    if (numIn < 0 || numIn > maxInputBlockSize)
        throw AlgorithmExceptions::CannotProcess (
            this, "invalid input: " + getMaximumInputSpecification().check (input).getMessage());

    int produced = -1;
    if (fixedInput)
    {
        // In fixed-input mode the caller's output must have exactly the length the core will
        // write, or the block is refused before processing.
        const int expected = core->getNumOutputSamples (numIn, inputRate, outputRate);
        if (expected != numOut)
            throw AlgorithmExceptions::CannotProcess (this, "invalid output: " + fixedSize (expected).check (output).getMessage());
        produced = core->process (input.getData(), output.getData(), inputRate, outputRate, 1, numIn);
    }
    else
    {
        produced = core->processBuffered (input.getData(), output.getData(), inputRate, outputRate, 1, numIn, numOut);
        // If the core delivers fewer samples than the output holds, the remainder is zeroed so no
        // stale data is left at the end.
        if (produced >= 0 && produced < numOut)
            VectorLib::setZero (output.getData() + produced, numOut - produced);
    }
    // justReset is cleared even when the core refuses the block, so a failed block also closes the
    // offset and prefill window.
    justReset = false;
    if (produced < 0)
        throw AlgorithmExceptions::CannotProcess (this, "the resampler core refused the block");
}

} // namespace Resample
} // namespace vantor
