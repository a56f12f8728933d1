/*
 * Measures loudness on a grid of hops. Each hop of multichannel audio is K-weighted by one filter
 * per channel (unless disabled), reduced to one energy by the energy processor and stored at its
 * time index in hopEnergies. Every run of numHopsPerBlock consecutive stored hops forms a block;
 * its loudness goes to blockLoudness and is counted in a histogram, and a replaced block is
 * uncounted first. Integrated loudness, gating threshold and loudness range come from the
 * histogram on request and stay cached until a block changes. Callers may jump the time index
 * between hops, and the stored state holds only hop energies, so blocks and counts are rebuilt on
 * restore.
 */
#include "metering/TimeAlignedLoudnessMeter.h"

#include "framework/AlgorithmExceptions.h"
#include "framework/Validator.h"
#include "metering/KFilter.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <new>
#include <vector>

namespace vantor::Metering
{

namespace
{
using Wrapper = MultiMonoAlgorithmWrapper<Vector<float>, Vector<float>>;

// Larger grids cost memory and time for every result without adding anything a display could show.
constexpr std::int64_t maxHistogramBins = std::int64_t (1) << 24;

// Reasons returned by checkAuxOutput when a result cannot be given yet.
const char* const noBlocksInHistogram = "No loudness blocks in histogram";
const char* const noBlockAboveAbsoluteThreshold = "No loudness block above absolute threshold";
const char* const noLatestBlock =
    "Not enough data to compute a full loudness block before the latest input hop.";
const char* const noBlockYet = "Not enough data to compute a full loudness block.";

// The lower edge of the histogram: the combined gate lowered by one for each decimal place. With a
// = -70, r = -10 and d = 1 it is -81, while the upper edge used with it, -(a + r), is 80.
float lowerHistogramBound (float absoluteGate, float relativeGate, unsigned int decimalPlaces)
{
    return absoluteGate + relativeGate - static_cast<float> (decimalPlaces);
}

/** The aux-output declaration of that name, or null. Callers normally pass the declaration's own name
    string, which is found by its address without comparing any text. */
const ParameterBase* auxOutputNamed (const std::string& name)
{
    using Meter = TimeAlignedLoudnessMeter;
    // Listed in the same order the constructor registers its aux outputs. A name not listed here
    // is unsupported in checkAuxOutput and falls to the base class in getAuxOutputValue.
    static const ParameterBase* const declarations[] = {
        &Meter::integratedLoudnessInLUFS(),
        &Meter::gatingThesholdInLUFS(),
        &Meter::loudnessRangeInLUFS(),
        &Meter::latestInstantaneousLoudnessInLUFS(),
        &Meter::maxInstantaneousLoudnessInLUFS(),
        &Meter::timeIndexRangeOfModifiedInstantaneousLoudness(),
        &Meter::timeIndexRangeOfContiniousModifiedInstantaneousLoudness(),
        &Meter::loudnessHistogram(),
    };
    for (const ParameterBase* declaration : declarations)
        if (&declaration->getName() == &name)
            return declaration;
    // A name string built elsewhere has a different address, so the text is compared in a second
    // pass.
    for (const ParameterBase* declaration : declarations)
        if (declaration->getName() == name)
            return declaration;
    return nullptr;
}
} // namespace

// Declarations ------------------------------------------------------------------------------------

const Parameter<float>& TimeAlignedLoudnessMeter::sampleRate()
{
    static const Parameter<float> declaration ("sampleRate", new IsGreaterThan<float> (0.0f));
    return declaration;
}

const Parameter<TimeAlignedLoudnessMeter::LayoutReference>& TimeAlignedLoudnessMeter::channelLayout()
{
    static const Parameter<LayoutReference> declaration (
        "channelLayout", new NumChannelsIsGreaterOrEqualThan<const SurroundChannelLayout> (1));
    return declaration;
}

const Parameter<unsigned int>& TimeAlignedLoudnessMeter::hopSize()
{
    static const Parameter<unsigned int> declaration ("hopSize", new IsGreaterThan<unsigned int> (0u));
    return declaration;
}

const Parameter<unsigned int>& TimeAlignedLoudnessMeter::numHopsPerBlock()
{
    static const Parameter<unsigned int> declaration ("numHopsPerBlock",
                                                      new IsGreaterThan<unsigned int> (0u));
    return declaration;
}

const Parameter<float>& TimeAlignedLoudnessMeter::absoluteGatingThresholdInLUFS()
{
    static const Parameter<float> declaration ("absoluteGatingThresholdInLUFS",
                                               new IsLessThanOrEqual<float> (0.0f));
    return declaration;
}

const Parameter<float>& TimeAlignedLoudnessMeter::relativeGatingThresholdInLU()
{
    static const Parameter<float> declaration ("relativeGatingThresholdInLU",
                                               new IsLessThanOrEqual<float> (0.0f));
    return declaration;
}

// Defaults to 1 and must be positive. It sets the histogram's resolution and, through
// lowerHistogramBound, its lower edge.
const OptionalParameter<unsigned int>& TimeAlignedLoudnessMeter::resultResolutionInDecimalPlaces()
{
    static const OptionalParameter<unsigned int> declaration ("resultResolutionInDecimalPlaces", 1u,
                                                              new IsGreaterThan<unsigned int> (0u));
    return declaration;
}

const OptionalParameter<bool>& TimeAlignedLoudnessMeter::disableKFilter()
{
    static const OptionalParameter<bool> declaration ("disableKFilter", false);
    return declaration;
}

const Parameter<int>& TimeAlignedLoudnessMeter::timeIndexOfNextInput()
{
    // No validator, so any int index is accepted; checkParameterChange acts on it.
    static const Parameter<int> declaration ("timeIndexOfNextInput");
    return declaration;
}

const Parameter<bool>& TimeAlignedLoudnessMeter::resetTimeIndexRangeOfModifiedInstantaneousLoudness()
{
    // Only a true value clears the block history's modified range; false leaves it as it is.
    static const Parameter<bool> declaration ("resetTimeIndexRangeOfModifiedInstantaneousLoudness");
    return declaration;
}

const Parameter<bool>&
TimeAlignedLoudnessMeter::resetTimeIndexRangeOfContinuousModifiedInstantaneousLoudness()
{
    static const Parameter<bool> declaration ("resetTimeIndexRangeOfContinuousModifiedInstantaneousLoudness");
    return declaration;
}

const Parameter<float>& TimeAlignedLoudnessMeter::integratedLoudnessInLUFS()
{
    static const Parameter<float> declaration ("integratedLoudnessInLUFS");
    return declaration;
}

const Parameter<float>& TimeAlignedLoudnessMeter::gatingThesholdInLUFS()
{
    static const Parameter<float> declaration ("gatingThesholdInLUFS");
    return declaration;
}

const Parameter<Range<float>>& TimeAlignedLoudnessMeter::loudnessRangeInLUFS()
{
    static const Parameter<Range<float>> declaration ("loudnessRangeInLUFS");
    return declaration;
}

const Parameter<float>& TimeAlignedLoudnessMeter::latestInstantaneousLoudnessInLUFS()
{
    static const Parameter<float> declaration ("latestInstantaneousLoudnessInLUFS");
    return declaration;
}

const Parameter<float>& TimeAlignedLoudnessMeter::maxInstantaneousLoudnessInLUFS()
{
    static const Parameter<float> declaration ("maxInstantaneousLoudnessInLUFS");
    return declaration;
}

const Parameter<optional<TimeAlignedLoudnessMeter::IndexRange>>&
TimeAlignedLoudnessMeter::timeIndexRangeOfModifiedInstantaneousLoudness()
{
    static const Parameter<optional<IndexRange>> declaration (
        "timeIndexRangeOfModifiedInstantaneousLoudness");
    return declaration;
}

const Parameter<optional<TimeAlignedLoudnessMeter::IndexRange>>&
TimeAlignedLoudnessMeter::timeIndexRangeOfContiniousModifiedInstantaneousLoudness()
{
    static const Parameter<optional<IndexRange>> declaration (
        "timeIndexRangeOfContiniousModifiedInstantaneousLoudness");
    return declaration;
}

const Parameter<ReferenceWrapper<const LoudnessHistogram>>& TimeAlignedLoudnessMeter::loudnessHistogram()
{
    static const Parameter<ReferenceWrapper<const LoudnessHistogram>> declaration ("loudnessHistogram");
    return declaration;
}

// Construction ------------------------------------------------------------------------------------

TimeAlignedLoudnessMeter::TimeAlignedLoudnessMeter (std::string instanceName)
    : Algorithm ("TimeAlignedLoudnessMeter", std::move (instanceName)), kFilterWrapper (std::string()),
      energyProcessor (std::string())
{
    // Both children are prepared through prepareChild and checked through checkChild below.
    addChild (&kFilterWrapper, AlgorithmBase::ChildOptions::none);
    addChild (&energyProcessor, AlgorithmBase::ChildOptions::none);

    addRuntimeParameter (sampleRate());
    addRuntimeParameter (channelLayout());
    addRuntimeParameter (hopSize());
    addRuntimeParameter (numHopsPerBlock());
    addRuntimeParameter (absoluteGatingThresholdInLUFS());
    addRuntimeParameter (relativeGatingThresholdInLU());
    addParameter (resultResolutionInDecimalPlaces());
    addParameter (disableKFilter());
    addRuntimeParameter (timeIndexOfNextInput());
    addRuntimeParameter (resetTimeIndexRangeOfModifiedInstantaneousLoudness());
    addRuntimeParameter (resetTimeIndexRangeOfContinuousModifiedInstantaneousLoudness());

    addAuxOutput (integratedLoudnessInLUFS());
    addAuxOutput (gatingThesholdInLUFS());
    addAuxOutput (loudnessRangeInLUFS());
    addAuxOutput (latestInstantaneousLoudnessInLUFS());
    addAuxOutput (maxInstantaneousLoudnessInLUFS());
    addAuxOutput (timeIndexRangeOfModifiedInstantaneousLoudness());
    addAuxOutput (timeIndexRangeOfContiniousModifiedInstantaneousLoudness());
    addAuxOutput (loudnessHistogram());
}

TimeAlignedLoudnessMeter::~TimeAlignedLoudnessMeter() = default;

// Preparing ---------------------------------------------------------------------------------------

void TimeAlignedLoudnessMeter::prepare (const ParameterMap& parameterMap, bool resetAfterPrepare)
{
    // Undoes a partial prepare. If the base prepare threw before the meter counts as prepared,
    // both children and this meter's buffers are released; a meter that still counts as prepared
    // is left as it is.
    auto rollBack = [this]
    {
        if (isPrepared())
            return;
        kFilterWrapper.release();
        energyProcessor.release();
        onRelease();
    };
    // Library errors and allocation failures pass on unchanged. Any other standard exception
    // becomes CannotPrepare carrying its message.
    try
    {
        Algorithm::prepare (parameterMap, resetAfterPrepare);
    }
    catch (const AlgorithmExceptions::Error&)
    {
        rollBack();
        throw;
    }
    catch (const std::bad_alloc&)
    {
        rollBack();
        throw;
    }
    catch (const std::exception& e)
    {
        rollBack();
        throw AlgorithmExceptions::CannotPrepare (this, e.what());
    }
}

CheckResult TimeAlignedLoudnessMeter::checkParameters (const ParameterMap& parameterMap) const
{
    CheckResult result = Algorithm::checkParameters (parameterMap);

    // Every prepare parameter is tested here, so that prepare either fails as a whole or succeeds.
    auto checkOne = [&] (const ParameterBase& declaration)
    {
        const auto check = parameterMap.check (declaration, this);
        result.merge (declaration.getName(), check);
        return check.success();
    };
    checkOne (sampleRate());
    checkOne (channelLayout());
    const bool hopValid = checkOne (hopSize());
    const bool hopsValid = checkOne (numHopsPerBlock());
    const bool absoluteValid = checkOne (absoluteGatingThresholdInLUFS());
    const bool relativeValid = checkOne (relativeGatingThresholdInLU());

    if (hopValid && hopsValid)
    {
        // Multiplied in 64 bits so the product cannot wrap before the test, because onPrepare
        // keeps the block size as an int32. For example hopSize 65536 with 40000 hops gives
        // 2621440000 samples, which is refused.
        const auto blockSize = std::uint64_t (parameterMap.get (hopSize(), this)) *
                               std::uint64_t (parameterMap.get (numHopsPerBlock(), this));
        if (blockSize > std::uint64_t (std::numeric_limits<std::int32_t>::max()))
            result.addError ("hopSize * numHopsPerBlock must not exceed " +
                             std::to_string (std::numeric_limits<std::int32_t>::max()) + " samples");
    }

    // Looked up whenever both entries are present as floats, even if a validator failed, so a sum
    // at or above zero is reported in its own right. With a = -70 and r = -10 the sum is -80 and
    // passes; a = 0 with r = 0 is refused.
    const any* absoluteEntry = parameterMap.find<float> (absoluteGatingThresholdInLUFS().getName(), this);
    const any* relativeEntry = parameterMap.find<float> (relativeGatingThresholdInLU().getName(), this);
    if (absoluteEntry != nullptr && relativeEntry != nullptr)
    {
        const float a = any_cast<float> (*absoluteEntry);
        const float r = any_cast<float> (*relativeEntry);
        const float sum = a + r;
        if (sum >= 0.0f)
            result.addError (
                "absoluteGatingThresholdInLUFS + relativeGatingThresholdInLU must not exceed 0 LUFS");
        else if (absoluteValid && relativeValid && std::isfinite (sum) &&
                 parameterMap.check<unsigned int> (resultResolutionInDecimalPlaces(), this).success())
        {
            // Gates of minus infinity are accepted here: a caller may test such a meter without
            // preparing it.
            const unsigned int d = parameterMap.get (resultResolutionInDecimalPlaces(), this);
            // Uses the same bounds and resolution as onPrepare's histogram setup. A meter that
            // passes here therefore gets a histogram with 1 to maxHistogramBins bins.
            const std::int32_t bins = LoudnessHistogram::numberOfBinsFor (
                lowerHistogramBound (a, r, d), -sum,
                LoudnessHistogram::binWidthForDecimalPlaces (static_cast<std::int32_t> (d)));
            if (bins <= 0 || bins > maxHistogramBins)
                result.addError ("resultResolutionInDecimalPlaces " + std::to_string (d) +
                                 " gives no usable loudness histogram");
        }
    }
    return result;
}

CheckResult TimeAlignedLoudnessMeter::checkChild (const ParameterMap& parameterMap,
                                                  AlgorithmBase* child) const
{
    // The filter is checked as a temporary KFilter, with the hop as its largest block, the same
    // way each per-channel filter is prepared.
    if (child == &kFilterWrapper)
    {
        // Missing or invalid values were reported by checkParameters already.
        if (!parameterMap.check<float> (sampleRate(), this).success() ||
            !parameterMap.check<unsigned int> (hopSize(), this).success())
            return CheckResult (false);
        ParameterMap filterParameters;
        filterParameters.set (KFilter::sampleRate(), parameterMap.get (sampleRate(), this));
        filterParameters.set (KFilter::maxInputBlockSize(), parameterMap.get (hopSize(), this));
        const KFilter temporary;
        return temporary.canPrepare (filterParameters);
    }
    if (child == &energyProcessor)
    {
        if (!parameterMap.check<LayoutReference> (channelLayout(), this).success())
            return CheckResult (false);
        ParameterMap energyParameters;
        energyParameters.set (InstantaneousEnergyProcessor::channelLayout(),
                              parameterMap.get (channelLayout(), this));
        // The energy processor checks itself, given only the layout.
        return energyProcessor.canPrepare (energyParameters);
    }
    return Algorithm::checkChild (parameterMap, child);
}

void TimeAlignedLoudnessMeter::prepareChild (const ParameterMap& parameterMap, AlgorithmBase* child)
{
    if (child == &kFilterWrapper)
    {
        const SurroundChannelLayout& layout = parameterMap.get (channelLayout(), this).get();
        std::vector<Wrapper::ChannelAlgorithm*> filters;
        filters.reserve (static_cast<size_t> (layout.getNumChannels()));
        // If building the filters or handing them over throws, the filters built so far are
        // deleted here and the exception rethrown.
        try
        {
            for (int i = 0; i < layout.getNumChannels(); ++i)
                filters.push_back (new KFilter());
            kFilterWrapper.setAlgorithms (filters, true);
        }
        catch (...)
        {
            for (auto* filter : filters)
                delete filter;
            throw;
        }

        // The wrapper is prepared also when the K-weighting is bypassed, so that it can be switched on
        // by a new prepare without rebuilding anything else.
        ParameterMap wrapperParameters;
        wrapperParameters.set (KFilter::sampleRate(), parameterMap.get (sampleRate(), this));
        wrapperParameters.set (KFilter::maxInputBlockSize(), parameterMap.get (hopSize(), this));
        wrapperParameters.set (Wrapper::channelLayout(), ReferenceWrapper<const MultiChannelLayout> (layout));
        kFilterWrapper.prepare (wrapperParameters, true);
    }
    else if (child == &energyProcessor)
    {
        // The energy processor gets the sample rate and the hop as its largest block, set under
        // KFilter's declarations, plus the layout.
        ParameterMap energyParameters;
        energyParameters.set (KFilter::sampleRate(), parameterMap.get (sampleRate(), this));
        energyParameters.set (KFilter::maxInputBlockSize(), parameterMap.get (hopSize(), this));
        energyParameters.set (InstantaneousEnergyProcessor::channelLayout(),
                              parameterMap.get (channelLayout(), this));
        energyProcessor.prepare (energyParameters, true);
    }
    else
    {
        Algorithm::prepareChild (parameterMap, child);
    }
}

void TimeAlignedLoudnessMeter::onPrepare (const ParameterMap& parameterMap)
{
    const SurroundChannelLayout& layout = parameterMap.get (channelLayout(), this).get();
    const unsigned int hop = parameterMap.get (hopSize(), this);
    const unsigned int hops = parameterMap.get (numHopsPerBlock(), this);
    const float a = parameterMap.get (absoluteGatingThresholdInLUFS(), this);
    const float r = parameterMap.get (relativeGatingThresholdInLU(), this);
    const unsigned int d = parameterMap.get (resultResolutionInDecimalPlaces(), this);
    const bool bypass = parameterMap.get (disableKFilter(), this);

    // The K-weighted buffer holds one hop per channel, the only size process feeds it.
    kWeightedHop.setLayout (layout);
    kWeightedHop.prepare (NumElementsSpecification (static_cast<int> (hop)));
    // Uses the same bounds checkParameters tested: with a = -70, r = -10 and d = 1 the histogram
    // spans -81 to 80.
    histogram.setup (lowerHistogramBound (a, r, d), -(a + r), static_cast<std::int32_t> (d));

    hopSizeInSamples = static_cast<std::int32_t> (hop);
    hopsPerBlock = static_cast<std::int32_t> (hops);
    // Fits in int32 because checkParameters refused larger products.
    blockSizeInSamples = hopSizeInSamples * hopsPerBlock;
    absoluteGate = a;
    // Blocks in this bin or above count toward blocksAtOrAboveAbsoluteGate, which decides whether
    // gated results can be given.
    absoluteGateBin = histogram.getBinIndex (a);
    blocksAtOrAboveAbsoluteGate = 0;
    relativeGate = r;
    kFilterDisabled = bypass;
}

void TimeAlignedLoudnessMeter::onReset()
{
    // Measured data and counts are cleared here; the histogram is only deallocated in onRelease.
    hopEnergies.clear();
    blockLoudness.clear();
    histogram.clear();
    blocksAtOrAboveAbsoluteGate = 0;
    latestLoudness.reset();
    maxLoudness.reset();
}

void TimeAlignedLoudnessMeter::onRelease()
{
    kWeightedHop = Block();
    hopEnergies.clear();
    blockLoudness.clear();
    histogram.deallocate();
    blocksAtOrAboveAbsoluteGate = 0;
}

Specification<TimeAlignedLoudnessMeter::Block> TimeAlignedLoudnessMeter::getMaximumInputSpecification() const
{
    // Every input must be exactly one hop. The maximum equals the fixed specification: the energy
    // processor's channel layout with hopSizeInSamples elements per channel.
    return getInputSpecification();
}

Specification<TimeAlignedLoudnessMeter::Block> TimeAlignedLoudnessMeter::getInputSpecification() const
{
    const auto energyInput = energyProcessor.getInputSpecification();
    return Specification<Block> (energyInput.getChannelLayout(),
                                 Specification<Vector<float>> (NumElementsSpecification (hopSizeInSamples)));
}

// Processing --------------------------------------------------------------------------------------

void TimeAlignedLoudnessMeter::process (const Block& input, NoInputOrOutput_t&)
{
    const Block* weighted = &input;
    // With the filter disabled the raw input is measured. The filter does not run, so its memory
    // does not advance either.
    if (!kFilterDisabled)
    {
        kFilterWrapper.processChecked (input, kWeightedHop);
        weighted = &kWeightedHop;
    }
    float energy = 0.0f;
    energyProcessor.processChecked (*weighted, energy);
    // Written at the history's next index. A jump requested through timeIndexOfNextInput moves
    // that index before the hop arrives.
    hopEnergies.write (energy);
    computeBlocksAroundLatestHop();
}

float TimeAlignedLoudnessMeter::loudnessOfBlock (double energySum) const
{
    // The mean square is taken over the whole block length. energyFloor keeps log10 finite for a
    // silent block, and loudnessOffset shifts the decibel value onto the loudness scale. A sum
    // equal to blockSizeInSamples gives a mean square of 1, so the result is about
    // -loudnessOffset.
    const float meanSquare = static_cast<float> (energySum) / static_cast<float> (blockSizeInSamples);
    return 10.0f * std::log10 (meanSquare + LoudnessHistogram::energyFloor) -
           LoudnessHistogram::loudnessOffset;
}

void TimeAlignedLoudnessMeter::storeBlockLoudness (float loudness)
{
    // Writing at an index already held returns the value it replaces. That block is uncounted
    // before the new one is counted, so a block recomputed after a jump back is not counted twice.
    const auto replaced = blockLoudness.write (loudness);
    if (replaced.has_value())
        uncountBlock (*replaced);
    countBlock (loudness);
}

void TimeAlignedLoudnessMeter::countBlock (float loudness)
{
    // The running count compares bins rather than raw values, so it agrees with the histogram's
    // own binning of the gate.
    if (histogram.getBinIndex (loudness) >= absoluteGateBin)
        ++blocksAtOrAboveAbsoluteGate;
    histogram.countValue (loudness);
}

void TimeAlignedLoudnessMeter::uncountBlock (float loudness)
{
    // An empty bin stays empty, so only a count that is there leaves the total.
    const std::int32_t bin = histogram.getBinIndex (loudness);
    if (bin >= absoluteGateBin && histogram.getCounts()[bin] > 0)
        --blocksAtOrAboveAbsoluteGate;
    histogram.uncountValue (loudness);
}

// Called whenever a block changes, so the cached results are recomputed on their next request.
void TimeAlignedLoudnessMeter::clearCachedResults()
{
    integratedLoudness.reset();
    gatingThreshold.reset();
    loudnessRange.reset();
}

void TimeAlignedLoudnessMeter::computeBlocksAroundLatestHop()
{
    // Taken in 64 bits so that one below the int32 minimum does not overflow.
    const std::int64_t latestHop = std::int64_t (hopEnergies.getNextIndex()) - 1;
    // Asks for stored hops from hopsPerBlock - 1 before the latest hop to hopsPerBlock - 1 after
    // it; with 4 hops per block and latest hop 10, that is hops 7 to 13. A run spanning fewer than
    // hopsPerBlock indices holds no full block, so no block is computed and there is no latest
    // loudness.
    const auto run = hopEnergies.getContiguousRange (1 - hopsPerBlock, hopsPerBlock - 1);
    if (run.first == run.second ||
        std::int64_t (std::prev (run.second)->timeIndex) - run.first->timeIndex + 1 < hopsPerBlock)
    {
        latestLoudness.reset();
        return;
    }

    // Each block is indexed by its first hop, so block 7 covers hops 7 to 10 when hopsPerBlock is
    // 4.
    const std::int32_t firstBlock = run.first->timeIndex;
    blockLoudness.setNextIndex (firstBlock);

    double energySum = 0.0;
    auto entering = run.first;
    for (std::int32_t i = 0; i < hopsPerBlock; ++i, ++entering)
        energySum += entering->value;
    const float loudness = loudnessOfBlock (energySum);
    storeBlockLoudness (loudness);

    // Only a block ending exactly on the latest hop gives the latest loudness. If hop 8 is missing
    // and the run is 9 to 13, the first block (9 to 12) ends after hop 10, so there is none.
    if (std::int64_t (firstBlock) + hopsPerBlock - 1 == latestHop)
        latestLoudness = loudness;
    else
        latestLoudness.reset();
    // maxLoudness follows only latest-block values. The blocks recomputed in the loop below never
    // raise it, and if no maximum exists yet it takes the latest value even when that is empty.
    if (!maxLoudness.has_value())
        maxLoudness = latestLoudness;
    else if (latestLoudness.has_value() && *latestLoudness > *maxLoudness)
        maxLoudness = latestLoudness;
    clearCachedResults();

    // After a jump back the hop may sit among stored hops: every later block that contains it follows.
    for (auto leaving = run.first; entering != run.second; ++entering, ++leaving)
    {
        // A running sum: the oldest hop leaves and the next one enters. In the 7 to 13 example,
        // blocks 8, 9 and 10 follow block 7. Rounding can push the sum below zero, hence the
        // clamp.
        energySum = energySum - leaving->value + entering->value;
        if (energySum < 0.0)
            energySum = 0.0;
        storeBlockLoudness (loudnessOfBlock (energySum));
    }
}

// Parameter changes -------------------------------------------------------------------------------

CheckResultAndFlag TimeAlignedLoudnessMeter::checkParameterChange (const std::string& name, const any& value)
{
    if (name == timeIndexOfNextInput().getName())
    {
        // A different index means the audio is not continuous, so the K filters are reset and the
        // next hop goes to the new index. Passing the current index changes nothing and leaves the
        // filters running. Every handled name returns a true flag.
        const int index = any_cast<int> (value);
        if (index != hopEnergies.getNextIndex())
        {
            // The filters' memory belongs to the audio before the jump.
            kFilterWrapper.reset();
            hopEnergies.setNextIndex (index);
        }
        return CheckResultAndFlag (CheckResult (true), true);
    }
    if (name == resetTimeIndexRangeOfModifiedInstantaneousLoudness().getName())
    {
        if (any_cast<bool> (value))
            blockLoudness.resetModifiedRange();
        return CheckResultAndFlag (CheckResult (true), true);
    }
    if (name == resetTimeIndexRangeOfContinuousModifiedInstantaneousLoudness().getName())
    {
        if (any_cast<bool> (value))
            blockLoudness.resetContinuousModifiedRange();
        return CheckResultAndFlag (CheckResult (true), true);
    }
    return CheckResultAndFlag (true);
}

// Aux outputs -------------------------------------------------------------------------------------

CheckResultAndFlag TimeAlignedLoudnessMeter::checkAuxOutput (const std::string& name,
                                                             const std::type_info* type) const
{
    // An unknown name, or a type other than the declared one, is refused before any state is
    // looked at; a null type skips the type test.
    const ParameterBase* declaration = auxOutputNamed (name);
    if (declaration == nullptr || (type != nullptr && *type != declaration->getType()))
        return unsupportedAuxOutput();

    if (declaration == &integratedLoudnessInLUFS() || declaration == &gatingThesholdInLUFS() ||
        declaration == &loudnessRangeInLUFS())
    {
        // The histogram results need a grid and at least one block at or above the absolute gate.
        // Otherwise the reason comes back as a failed check.
        if (histogram.getNumberOfBins() <= 0)
            return CheckResultAndFlag (CheckResult (false, noBlocksInHistogram), true);
        if (blocksAtOrAboveAbsoluteGate == 0)
            return CheckResultAndFlag (CheckResult (false, noBlockAboveAbsoluteThreshold), true);
        return CheckResultAndFlag (CheckResult (true), true);
    }
    if (declaration == &latestInstantaneousLoudnessInLUFS())
        return CheckResultAndFlag (
            CheckResult (latestLoudness.has_value(), latestLoudness ? "" : noLatestBlock), true);
    if (declaration == &maxInstantaneousLoudnessInLUFS())
        return CheckResultAndFlag (CheckResult (maxLoudness.has_value(), maxLoudness ? "" : noBlockYet),
                                   true);
    // The modified ranges and the histogram reference are available in every state.
    return CheckResultAndFlag (CheckResult (true), true);
}

any TimeAlignedLoudnessMeter::getAuxOutputValue (const std::string& name)
{
    const ParameterBase* declaration = auxOutputNamed (name);
    // Each result is computed on the first request after a change and cached until
    // clearCachedResults. The gate is shared by integrated loudness and loudness range, so it is
    // computed once for both.
    if (declaration == &gatingThesholdInLUFS())
    {
        if (!gatingThreshold.has_value())
            gatingThreshold = histogram.getRelativeGatingThreshold (absoluteGate, relativeGate);
        return any (*gatingThreshold);
    }
    if (declaration == &integratedLoudnessInLUFS())
    {
        if (!integratedLoudness.has_value())
        {
            // The gate's own check and value, as asking for it by name would give them.
            const auto check = checkAuxOutput (gatingThesholdInLUFS().getName(), &gatingThesholdInLUFS().getType());
            // A failed check becomes CannotComputeAuxOutput carrying the check's message.
            if (!check.success())
                throw AlgorithmExceptions::CannotComputeAuxOutput (this, check.getMessage());
            if (!gatingThreshold.has_value())
                gatingThreshold = histogram.getRelativeGatingThreshold (absoluteGate, relativeGate);
            integratedLoudness = histogram.getIntegratedLoudness (*gatingThreshold);
        }
        return any (*integratedLoudness);
    }
    if (declaration == &loudnessRangeInLUFS())
    {
        if (!loudnessRange.has_value())
        {
            // The gate is the one integrated loudness uses; it is computed once per change of the counts.
            if (!gatingThreshold.has_value())
                gatingThreshold = histogram.getRelativeGatingThreshold (absoluteGate, relativeGate);
            loudnessRange = histogram.getLoudnessRangeAboveGate (*gatingThreshold, 10.0f, 95.0f);
        }
        return any (*loudnessRange);
    }
    if (declaration == &latestInstantaneousLoudnessInLUFS())
        return any (latestLoudness.value());
    if (declaration == &maxInstantaneousLoudnessInLUFS())
        return any (maxLoudness.value());
    if (declaration == &timeIndexRangeOfModifiedInstantaneousLoudness())
        return any (blockLoudness.getModifiedRange());
    if (declaration == &timeIndexRangeOfContiniousModifiedInstantaneousLoudness())
        return any (blockLoudness.getContinuousModifiedRange());
    if (declaration == &loudnessHistogram())
        return any (ReferenceWrapper<const LoudnessHistogram> (histogram));
    return Algorithm::getAuxOutputValue (name);
}

// State -------------------------------------------------------------------------------------------

std::uint64_t TimeAlignedLoudnessMeter::getStateSize() const
{
    // Matches writeState: the size field, 8 bytes per hop (4-byte index, 4-byte energy), 4 for the
    // next index, 1 for the latest flag, and 4 more when a latest loudness exists. Ten hops with a
    // latest value give the size field plus 89 bytes.
    return BinaryData::getSerialisedSizeOfSizeField() + 8 * hopEnergies.size() + 4 + 1 +
           (latestLoudness.has_value() ? 4 : 0);
}

bool TimeAlignedLoudnessMeter::writeState (BinaryData::Writer& writer, ProgressChangeCallback* callback) const
{
    // Only hop energies, the next index and the latest loudness are written; blocks and histogram
    // are rebuilt from them on restore. On failure the writer returns to its start position, and
    // progress reports 1 only on success.
    const auto start = writer.getPosition();
    bool written = writer.writeSize (hopEnergies.size());
    for (auto entry = hopEnergies.begin(); written && entry != hopEnergies.end(); ++entry)
        written = writer.write (std::int32_t (entry->timeIndex)) && writer.write (entry->value);
    written = written && writer.write (std::int32_t (hopEnergies.getNextIndex())) &&
              writer.write (latestLoudness.has_value());
    if (written && latestLoudness.has_value())
        written = writer.write (*latestLoudness);
    if (!written)
    {
        writer.setPosition (start);
        return false;
    }
    if (callback != nullptr)
        callback->progressChanged (1.0f);
    return true;
}

bool TimeAlignedLoudnessMeter::restoreState (BinaryData::Reader& reader, ProgressChangeCallback* callback)
{
    if (!isPrepared())
        return false; // there is no grid to restore onto
    const auto start = reader.getPosition();
    auto fail = [&]
    {
        reader.setPosition (start);
        return false;
    };
    // Reading, recomputing and counting each advance progress by a third; only the counting phase
    // caps progress at 1.
    constexpr float phase = 1.0f / 3.0f;
    float progress = 0.0f;
    auto step = [&] (float amount, bool limitToOne)
    {
        progress += amount;
        if (limitToOne && progress > 1.0f)
            progress = 1.0f;
        if (callback != nullptr)
            callback->progressChanged (progress);
    };

    // Reading. Every entry takes 8 bytes, so a count beyond the bytes left is corrupt.
    std::uint64_t numEntries = 0;
    if (!reader.readSize (numEntries) || numEntries > reader.getNumBytesRemaining() / 8)
        return fail();
    for (std::uint64_t i = 0; i < numEntries; ++i)
    {
        std::int32_t index = 0;
        float energy = 0.0f;
        // An entry at the int32 maximum is refused before writing, as no index can follow it.
        if (!reader.read (index) || !reader.read (energy) ||
            index == std::numeric_limits<std::int32_t>::max())
            return fail();
        hopEnergies.setNextIndex (index);
        hopEnergies.write (energy);
    }
    // The next index is re-established by the owner after restoring; the list's write position stays
    // the lower bound of its own next index, so the recomputation below sees every stored hop.
    std::int32_t storedNextIndex = 0;
    if (!reader.read (storedNextIndex))
        return fail();
    step (phase, false);

    // Recomputing: every block whose hops are all stored, without counting.
    const std::uint64_t numHops = hopEnergies.size();
    const float hopStep = numHops > 0 ? phase / static_cast<float> (numHops) : 0.0f;
    for (auto hop = hopEnergies.begin(); hop != hopEnergies.end(); ++hop)
    {
        step (hopStep, false);
        // Each stored hop in turn is treated as the latest, reusing the window of
        // computeBlocksAroundLatestHop, so every block whose hops are all stored gets written. A
        // block reached from several hops is written again with the same value.
        hopEnergies.setNextIndex (hop->timeIndex + 1);
        const auto run = hopEnergies.getContiguousRange (1 - hopsPerBlock, hopsPerBlock - 1);
        if (run.first == run.second ||
            std::int64_t (std::prev (run.second)->timeIndex) - run.first->timeIndex + 1 < hopsPerBlock)
            continue;
        double energySum = 0.0;
        auto entry = run.first;
        for (std::int32_t i = 0; i < hopsPerBlock; ++i, ++entry)
            energySum += entry->value;
        const float loudness = loudnessOfBlock (energySum);
        blockLoudness.setNextIndex (run.first->timeIndex);
        // Written without counting, because a block written more than once would otherwise be
        // counted more than once.
        blockLoudness.write (loudness);
        // Unlike process, the maximum here takes every rebuilt block, not only the latest ones.
        if (!maxLoudness.has_value() || *maxLoudness < loudness)
            maxLoudness = loudness;
    }
    // Keeps the rebuilt blocks from being reported as modified.
    blockLoudness.resetModifiedRange();

    // Counting.
    const std::uint64_t numBlocks = blockLoudness.size();
    const float blockStep = numBlocks > 0 ? phase / static_cast<float> (numBlocks) : 0.0f;
    // Each stored block is counted exactly once, after all rebuilding is done.
    for (const auto& block : blockLoudness)
    {
        countBlock (block.value);
        step (blockStep, true);
    }
    clearCachedResults();

    // The latest loudness comes from the stream rather than the rebuild, because which block is
    // latest depends on the next index that the owner sets afterwards.
    bool latestPresent = false;
    if (!reader.read (latestPresent))
        return fail();
    if (!latestPresent)
    {
        latestLoudness.reset();
        return true;
    }
    float latest = 0.0f;
    // A failure here rewinds only the reader; the rebuilt blocks and counts stay in place.
    if (!reader.read (latest))
        return fail();
    latestLoudness = latest;
    return true;
}

} // namespace vantor::Metering
