/*
 * Meters loudness with a history from input blocks of any length. process gathers samples in a
 * ring and hands the child TimeAlignedLoudnessMeter exactly one hop at a time. converter maps the
 * child's block indices to sample times, and a start time given through
 * startTimeOfNextInputInSamples moves that grid and sets how many samples to skip so hops line up
 * with it. Parameters are renamed and forwarded to the child at prepare. Aux outputs are routed to
 * the child's outputs, with index ranges converted by toTimeRange and the checks of gated results
 * cached against childState.
 */
#include "metering/LoudnessMeterWithHistory.h"

#include "framework/AlgorithmExceptions.h"
#include "framework/Validator.h"
#include "metering/BlockGrid.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace vantor::Metering
{

namespace
{
using Child = TimeAlignedLoudnessMeter;
// checkParameters keeps the ring length below this bound.
constexpr std::int32_t maxIndex = std::numeric_limits<std::int32_t>::max();
} // namespace

// Declarations ------------------------------------------------------------------------------------

const Parameter<float>& LoudnessMeterWithHistory::sampleRate()
{
    static const Parameter<float> declaration ("sampleRate", new IsGreaterThan<float> (0.0f));
    return declaration;
}

const Parameter<LoudnessMeterWithHistory::LayoutReference>& LoudnessMeterWithHistory::channelLayout()
{
    static const Parameter<LayoutReference> declaration (
        "channelLayout", new NumChannelsIsGreaterOrEqualThan<const SurroundChannelLayout> (1));
    return declaration;
}

const Parameter<unsigned int>& LoudnessMeterWithHistory::hopSize()
{
    static const Parameter<unsigned int> declaration ("hopSize", new IsGreaterThan<unsigned int> (0u));
    return declaration;
}

const Parameter<unsigned int>& LoudnessMeterWithHistory::numHopsPerBlock()
{
    static const Parameter<unsigned int> declaration ("numHopsPerBlock",
                                                      new IsGreaterThan<unsigned int> (0u));
    return declaration;
}

const Parameter<unsigned int>& LoudnessMeterWithHistory::maxInputBlockSize()
{
    static const Parameter<unsigned int> declaration ("maxInputBlockSize",
                                                      new IsGreaterThan<unsigned int> (0u));
    return declaration;
}

const Parameter<float>& LoudnessMeterWithHistory::absoluteGatingThresholdInLUFS()
{
    // No validator: any float passes here and goes on to the child.
    static const Parameter<float> declaration ("absoluteGatingThresholdInLUFS");
    return declaration;
}

const Parameter<float>& LoudnessMeterWithHistory::relativeGatingThresholdInLU()
{
    static const Parameter<float> declaration ("relativeGatingThresholdInLU");
    return declaration;
}

const OptionalParameter<unsigned int>& LoudnessMeterWithHistory::resultResolutionInDecimalPlaces()
{
    // Optional: it defaults to 1 decimal place, and any value given must be above 0.
    static const OptionalParameter<unsigned int> declaration ("resultResolutionInDecimalPlaces", 1u,
                                                              new IsGreaterThan<unsigned int> (0u));
    return declaration;
}

const OptionalParameter<bool>& LoudnessMeterWithHistory::disableKFilter()
{
    static const OptionalParameter<bool> declaration ("disableKFilter", false);
    return declaration;
}

const Parameter<std::int64_t>& LoudnessMeterWithHistory::startTimeOfNextInputInSamples()
{
    // Setting this moves the block grid through checkParameterChange rather than being stored as
    // it is.
    static const Parameter<std::int64_t> declaration ("startTimeOfNextInputInSamples");
    return declaration;
}

const Parameter<bool>& LoudnessMeterWithHistory::resetTimeStampRangeOfModifiedInstantaneousLoudness()
{
    static const Parameter<bool> declaration ("resetTimeStampRangeOfModifiedInstantaneousLoudness");
    return declaration;
}

const Parameter<bool>&
LoudnessMeterWithHistory::resetTimeStampRangeOfContinuousModifiedInstantaneousLoudness()
{
    static const Parameter<bool> declaration ("resetTimeStampRangeOfContinuousModifiedInstantaneousLoudness");
    return declaration;
}

const Parameter<float>& LoudnessMeterWithHistory::integratedLoudnessInLUFS()
{
    static const Parameter<float> declaration ("integratedLoudnessInLUFS");
    return declaration;
}

const Parameter<float>& LoudnessMeterWithHistory::gatingThresholdInLUFS()
{
    static const Parameter<float> declaration ("gatingThresholdInLUFS");
    return declaration;
}

const Parameter<Range<float>>& LoudnessMeterWithHistory::loudnessRangeInLUFS()
{
    static const Parameter<Range<float>> declaration ("loudnessRangeInLUFS");
    return declaration;
}

const Parameter<float>& LoudnessMeterWithHistory::latestInstantaneousLoudnessInLUFS()
{
    static const Parameter<float> declaration ("latestInstantaneousLoudnessInLUFS");
    return declaration;
}

const Parameter<float>& LoudnessMeterWithHistory::maxInstantaneousLoudnessInLUFS()
{
    static const Parameter<float> declaration ("maxInstantaneousLoudnessInLUFS");
    return declaration;
}

const Parameter<ReferenceWrapper<const LoudnessHistogram>>& LoudnessMeterWithHistory::loudnessHistogram()
{
    static const Parameter<ReferenceWrapper<const LoudnessHistogram>> declaration ("loudnessHistogram");
    return declaration;
}

const Parameter<LoudnessMeterWithHistory::TimeRange>&
LoudnessMeterWithHistory::timeStampRangeOfModifiedInstantaneousLoudnessInS()
{
    static const Parameter<TimeRange> declaration ("timeStampRangeOfModifiedInstantaneousLoudnessInS");
    return declaration;
}

const Parameter<LoudnessMeterWithHistory::TimeRange>&
LoudnessMeterWithHistory::timeStampRangeOfContinuousModifiedInstantaneousLoudnessInS()
{
    static const Parameter<TimeRange> declaration (
        "timeStampRangeOfContinuousModifiedInstantaneousLoudnessInS");
    return declaration;
}

// Construction ------------------------------------------------------------------------------------

bool LoudnessMeterWithHistory::History::tryToBlockIndex (std::int64_t timeInSamples,
                                                         std::int32_t& blockIndex) const noexcept
{
    // Converts with converter's current grid, so a moved start time changes which block a time
    // falls in.
    return BlockGrid::tryToBlockIndex (converter, timeInSamples, blockIndex);
}

// history reads the child's instantaneous loudness list through converter. Most parameters are
// runtime ones, while resultResolutionInDecimalPlaces is a prepare parameter only.
LoudnessMeterWithHistory::LoudnessMeterWithHistory (std::string instanceName)
    : Algorithm ("LoudnessMeterWithHistory", std::move (instanceName)), meter (std::string()),
      history (meter.getInstantaneousLoudnessList(), converter)
{
    addChild (&meter, AlgorithmBase::ChildOptions::none);

    addRuntimeParameter (sampleRate());
    addRuntimeParameter (channelLayout());
    addRuntimeParameter (hopSize());
    addRuntimeParameter (numHopsPerBlock());
    addRuntimeParameter (maxInputBlockSize());
    addRuntimeParameter (absoluteGatingThresholdInLUFS());
    addRuntimeParameter (relativeGatingThresholdInLU());
    addParameter (resultResolutionInDecimalPlaces());
    addRuntimeParameter (startTimeOfNextInputInSamples());
    addRuntimeParameter (resetTimeStampRangeOfModifiedInstantaneousLoudness());
    addRuntimeParameter (resetTimeStampRangeOfContinuousModifiedInstantaneousLoudness());

    addAuxOutput (integratedLoudnessInLUFS());
    addAuxOutput (gatingThresholdInLUFS());
    addAuxOutput (loudnessRangeInLUFS());
    addAuxOutput (latestInstantaneousLoudnessInLUFS());
    addAuxOutput (maxInstantaneousLoudnessInLUFS());
    addAuxOutput (loudnessHistogram());
    addAuxOutput (timeStampRangeOfModifiedInstantaneousLoudnessInS());
    addAuxOutput (timeStampRangeOfContinuousModifiedInstantaneousLoudnessInS());
}

LoudnessMeterWithHistory::~LoudnessMeterWithHistory() = default;

// Preparing ---------------------------------------------------------------------------------------

CheckResult LoudnessMeterWithHistory::checkParameters (const ParameterMap& parameterMap) const
{
    CheckResult result = Algorithm::checkParameters (parameterMap);

    // The child checks what it is given; what only this meter reads is checked here, so that a prepare
    // either fails before anything is prepared or succeeds as a whole.
    const auto maxBlockCheck = parameterMap.check<unsigned int> (maxInputBlockSize(), this);
    result.merge (maxInputBlockSize().getName(), maxBlockCheck);
    const auto hopCheck = parameterMap.check<unsigned int> (hopSize(), this);
    // The ring length is checked only when both values are valid, since it needs both.
    if (maxBlockCheck.success() && hopCheck.success())
    {
        // The input ring holds a whole block and the part of a hop still waiting.
        const auto ringLength = std::uint64_t (parameterMap.get (maxInputBlockSize(), this)) +
                                std::uint64_t (parameterMap.get (hopSize(), this)) - 1;
        // Example: maxInputBlockSize 4096 and hopSize 4800 give 8895, far below the bound. The sum
        // is formed in 64 bits so it cannot wrap before the comparison.
        if (ringLength >= std::uint64_t (maxIndex))
            result.addError ("maxInputBlockSize + hopSize must be less than " + std::to_string (maxIndex));
    }
    return result;
}

ParameterMap LoudnessMeterWithHistory::makeChildParameters (const ParameterMap& parameterMap) const
{
    // The child gets no maxInputBlockSize, because process always hands it exactly one hop.
    ParameterMap childParameters;
    childParameters.set (Child::sampleRate(), parameterMap.get (sampleRate(), this));
    childParameters.set (Child::channelLayout(), parameterMap.get (channelLayout(), this));
    childParameters.set (Child::hopSize(), parameterMap.get (hopSize(), this));
    childParameters.set (Child::numHopsPerBlock(), parameterMap.get (numHopsPerBlock(), this));
    childParameters.set (Child::absoluteGatingThresholdInLUFS(),
                         parameterMap.get (absoluteGatingThresholdInLUFS(), this));
    childParameters.set (Child::relativeGatingThresholdInLU(),
                         parameterMap.get (relativeGatingThresholdInLU(), this));
    childParameters.set (Child::resultResolutionInDecimalPlaces(),
                         parameterMap.get (resultResolutionInDecimalPlaces(), this));
    childParameters.set (Child::disableKFilter(), parameterMap.get (disableKFilter(), this));
    return childParameters;
}

CheckResult LoudnessMeterWithHistory::checkChild (const ParameterMap& parameterMap,
                                                  AlgorithmBase* child) const
{
    if (child == &meter)
    {
        // The values reach the child under its own names, as prepareChild hands them over.
        try
        {
            // If building the child's map throws, for example when a parameter is missing, the
            // error becomes a failed check instead of leaving the call.
            return meter.canPrepare (makeChildParameters (parameterMap));
        }
        catch (const std::exception& e)
        {
            return CheckResult (false, e.what());
        }
    }
    return Algorithm::checkChild (parameterMap, child);
}

void LoudnessMeterWithHistory::prepareChild (const ParameterMap& parameterMap, AlgorithmBase* child)
{
    if (child == &meter)
        meter.prepare (makeChildParameters (parameterMap), true);
    else
        Algorithm::prepareChild (parameterMap, child);
}

void LoudnessMeterWithHistory::prepare (const ParameterMap& parameterMap, bool resetAfterPrepare)
{
    try
    {
        // The base prepare runs the checks, prepareChild and onPrepare.
        Algorithm::prepare (parameterMap, resetAfterPrepare);
    }
    catch (const std::exception&)
    {
        // A child prepared before the failure would refuse the next prepare as "already prepared".
        if (!isPrepared())
        {
            // release followed by onRelease puts the child and this meter's buffers back to their
            // unprepared state.
            meter.release();
            onRelease();
        }
        throw;
    }
}

void LoudnessMeterWithHistory::onPrepare (const ParameterMap& parameterMap)
{
    const float rate = parameterMap.get (sampleRate(), this);
    const auto hop = static_cast<std::int32_t> (parameterMap.get (hopSize(), this));
    const auto maxBlock = static_cast<std::int32_t> (parameterMap.get (maxInputBlockSize(), this));
    const SurroundChannelLayout& layout = parameterMap.get (channelLayout(), this).get();

    // Example: blocks of up to 4096 with a hop of 4800 can leave up to 4799 samples waiting, so
    // the ring holds 8895.
    inputRing.init (maxBlock + hop - 1, layout.getNumChannels(), 0);
    hopBuffer.setLayout (layout);
    hopBuffer.prepare (NumElementsSpecification (hop));
    // The grid starts at offset 0 until a start time moves it.
    converter.setup (rate, hop, 0.0);
    hopLength = hop;
    maxBlockLength = maxBlock;
    inputLayout = &layout;
    // childChanged follows the child's prepare, as it follows every change to the child's state.
    childChanged();
}

void LoudnessMeterWithHistory::onReset()
{
    inputRing.setLatency (0);
    // The grid goes back to offset 0 with the same rate and hop.
    converter.setup (converter.getSampleRate(), converter.getHopSize(), 0.0);
    // The next start time given will anchor a fresh grid, because awaitingFirstInput is passed on
    // to BlockGrid::place.
    awaitingFirstInput = true;
    expectedStart = 0;
    pendingSkip = 0;
    childChanged();
}

void LoudnessMeterWithHistory::onRelease()
{
    inputRing.clear();
    hopBuffer.setLayout (SurroundChannelLayout::getEmptyLayout());
    hopBuffer.prepare (NumElementsSpecification (0));
    maxBlockLength = 0;
    // inputLayout points to the empty layout rather than null, so the specifications can still be
    // read after release.
    inputLayout = &SurroundChannelLayout::getEmptyLayout();
    childChanged();
}

Specification<LoudnessMeterWithHistory::Block> LoudnessMeterWithHistory::getMaximumInputSpecification() const
{
    // std::max keeps at least one sample allowed while maxBlockLength is 0.
    return Specification<Block> (
        *inputLayout, Specification<Vector<float>> (NumElementsSpecification (std::max (1, maxBlockLength))));
}

Specification<LoudnessMeterWithHistory::Block> LoudnessMeterWithHistory::getInputSpecification() const
{
    return Specification<Block> (*inputLayout,
                                 Specification<Vector<float>> (NumElementsSpecification (
                                     optional<int> (1), optional<int> (std::max (1, maxBlockLength)))));
}

// Processing --------------------------------------------------------------------------------------

void LoudnessMeterWithHistory::process (const Block& input, NoInputOrOutput_t&)
{
    // Once any block has arrived, a moved start time no longer anchors the grid.
    awaitingFirstInput = false;

    const std::int32_t n = input.getNumSamples();
    // Example: a pendingSkip of 360 and a block of 256 drop the whole block, leaving 104 to skip
    // and expectedStart 256 further on. A following block of 512 then writes only its last 408
    // samples.
    if (n <= pendingSkip)
    {
        pendingSkip -= n;
        expectedStart += n;
        return;
    }
    inputRing.write (input.getSection (pendingSkip, n - pendingSkip));
    pendingSkip = 0;

    NoInputOrOutput_t none;
    // Each full hop is checked, announced by childChanged and processed. Samples short of a hop
    // stay in the ring for the next call.
    while (inputRing.hasAvailable (hopLength))
    {
        inputRing.read (hopBuffer);
        const auto check = meter.canProcess (hopBuffer, none);
        if (!check.success())
            throw AlgorithmExceptions::CannotProcess (&meter, check.getMessage());
        childChanged();
        meter.process (hopBuffer, none);
        meter.setProcessed (true);
    }
    // expectedStart advances by the whole block, skipped samples included, so a next start time
    // equal to it counts as continuous input.
    expectedStart += n;
}

// Parameter changes -------------------------------------------------------------------------------

CheckResultAndFlag LoudnessMeterWithHistory::checkParameterChange (const std::string& name, const any& value)
{
    // A start time is consumed here and returned with its flag set.
    if (name == startTimeOfNextInputInSamples().getName())
        return moveStartOfNextInput (any_cast<std::int64_t> (value), false);

    if (name == resetTimeStampRangeOfModifiedInstantaneousLoudness().getName())
    {
        // The reset flags go to the child under its own names, which speak of time indices.
        meter.setParameter (Child::resetTimeIndexRangeOfModifiedInstantaneousLoudness().getName(),
                            any (any_cast<bool> (value)));
        return CheckResultAndFlag (CheckResult (true), true);
    }
    if (name == resetTimeStampRangeOfContinuousModifiedInstantaneousLoudness().getName())
    {
        meter.setParameter (Child::resetTimeIndexRangeOfContinuousModifiedInstantaneousLoudness().getName(),
                            any (any_cast<bool> (value)));
        return CheckResultAndFlag (CheckResult (true), true);
    }
    return Algorithm::checkParameterChange (name, value);
}

CheckResultAndFlag LoudnessMeterWithHistory::moveStartOfNextInput (std::int64_t startTime,
                                                                   bool evenWhenExpected)
{
    // A start time where the input was expected to continue changes nothing unless
    // evenWhenExpected is set.
    if (startTime == expectedStart && !evenWhenExpected)
        return CheckResultAndFlag (CheckResult (true), true);

    // Everything is converted before anything changes, so a time off the grid's range leaves the meter
    // as it was. The grid is anchored by the first time given after a prepare or reset.
    const auto placed = BlockGrid::place (converter, static_cast<double> (startTime), awaitingFirstInput);

    expectedStart = startTime;
    converter = placed.grid;
    // Example: a hop of 480 and a remainder of 120.5 give 480 − 120 = 360 samples to skip; a
    // remainder of 0 or less skips nothing.
    pendingSkip =
        placed.remainder > 0.0 ? std::max (0, hopLength - static_cast<std::int32_t> (placed.remainder)) : 0;
    // The child is told the block index its next hop belongs to.
    meter.setParameter (Child::timeIndexOfNextInput().getName(), any (int (placed.nextBlockIndex)));
    inputRing.setLatency (0);
    return CheckResultAndFlag (CheckResult (true), true);
}

// Aux outputs -------------------------------------------------------------------------------------

namespace
{
/** An aux output of the meter and the child's output it is read from. */
struct OutputRoute
{
    const ParameterBase* own;
    const ParameterBase* child;
};

/** The route of the aux output of that name, or null. Callers normally pass the declaration's own name
    string, which is found by its address without comparing any text. */
const OutputRoute* routeFor (const std::string& name)
{
    using Meter = LoudnessMeterWithHistory;
    // Each entry pairs one of this meter's aux outputs with the child output it is read from; the
    // child names are used as the child declares them.
    static const OutputRoute routes[] = {
        {&Meter::integratedLoudnessInLUFS(), &Child::integratedLoudnessInLUFS()},
        {&Meter::gatingThresholdInLUFS(), &Child::gatingThesholdInLUFS()},
        {&Meter::loudnessRangeInLUFS(), &Child::loudnessRangeInLUFS()},
        {&Meter::latestInstantaneousLoudnessInLUFS(), &Child::latestInstantaneousLoudnessInLUFS()},
        {&Meter::maxInstantaneousLoudnessInLUFS(), &Child::maxInstantaneousLoudnessInLUFS()},
        {&Meter::loudnessHistogram(), &Child::loudnessHistogram()},
        {&Meter::timeStampRangeOfModifiedInstantaneousLoudnessInS(),
         &Child::timeIndexRangeOfModifiedInstantaneousLoudness()},
        {&Meter::timeStampRangeOfContinuousModifiedInstantaneousLoudnessInS(),
         &Child::timeIndexRangeOfContiniousModifiedInstantaneousLoudness()},
    };
    // The lookup compares the name string's address first, then its text, so an equal string held
    // elsewhere still finds its route.
    for (const OutputRoute& route : routes)
        if (&route.own->getName() == &name)
            return &route;
    for (const OutputRoute& route : routes)
        if (route.own->getName() == name)
            return &route;
    return nullptr;
}
} // namespace

CheckResultAndFlag LoudnessMeterWithHistory::checkAuxOutput (const std::string& name,
                                                             const std::type_info* type) const
{
    const OutputRoute* route = routeFor (name);
    if (route == nullptr)
        return Algorithm::checkAuxOutput (name, type);
    // A caller asking for another type would only get a bad_any_cast later.
    if (type != nullptr && *type != route->own->getType())
        return unsupportedAuxOutput();
    const ParameterBase* childOutput = route->child;

    // The four gated results each have their own cache slot, 0 to 3.
    if (childOutput == &Child::integratedLoudnessInLUFS())
        return checkGatedResult (0, *childOutput);
    if (childOutput == &Child::gatingThesholdInLUFS())
        return checkGatedResult (1, *childOutput);
    if (childOutput == &Child::loudnessRangeInLUFS())
        return checkGatedResult (2, *childOutput);
    if (childOutput == &Child::loudnessHistogram())
        return checkGatedResult (3, *childOutput);
    // Outputs other than the four gated ones are asked of the child on every check, with the flag
    // set.
    auto answer = meter.canComputeAuxOutput (childOutput->getName(), &childOutput->getType());
    answer.flag = true;
    return answer;
}

CheckResultAndFlag LoudnessMeterWithHistory::checkGatedResult (int slot,
                                                               const ParameterBase& childOutput) const
{
    // A cached answer is reused until childState differs from the state it was taken at; an
    // unfilled slot is always asked.
    CachedCheck& cached = gatedChecks[slot];
    if (!cached.valid || cached.childState != childState)
    {
        cached.answer = meter.canComputeAuxOutput (childOutput.getName(), &childOutput.getType());
        cached.answer.flag = true;
        cached.childState = childState;
        cached.valid = true;
    }
    return cached.answer;
}

LoudnessMeterWithHistory::TimeRange
LoudnessMeterWithHistory::toTimeRange (const optional<Range<int>>& indexRange) const
{
    // Converts with the current converter, so moving the start time also moves the ranges
    // returned.
    return BlockGrid::toTimeRange (converter, indexRange);
}

any LoudnessMeterWithHistory::getAuxOutputValue (const std::string& name)
{
    const OutputRoute* route = routeFor (name);
    if (route == nullptr)
        return Algorithm::getAuxOutputValue (name);
    const ParameterBase* own = route->own;
    // The instantaneous values are passed on just as the child gives them, and the two index
    // ranges go through toTimeRange.
    if (own == &latestInstantaneousLoudnessInLUFS())
        return any (meter.getAuxOutput (Child::latestInstantaneousLoudnessInLUFS()));
    if (own == &maxInstantaneousLoudnessInLUFS())
        return any (meter.getAuxOutput (Child::maxInstantaneousLoudnessInLUFS()));
    if (own == &timeStampRangeOfModifiedInstantaneousLoudnessInS())
        return any (
            toTimeRange (meter.getAuxOutput (Child::timeIndexRangeOfModifiedInstantaneousLoudness())));
    if (own == &timeStampRangeOfContinuousModifiedInstantaneousLoudnessInS())
        return any (toTimeRange (
            meter.getAuxOutput (Child::timeIndexRangeOfContiniousModifiedInstantaneousLoudness())));

    // The gated results: checkAuxOutput has asked the child already (getAuxOutput and getAuxOutputOr
    // check first), and the child's check walks its histogram, so it is not asked twice per value.
    // The child's integrated loudness checks by itself.
    const ParameterBase* childOutput = route->child;
    // computeAuxOutput is called without a check of its own. A result of another type, such as an
    // empty any, throws CannotComputeAuxOutput naming the child's output.
    any value = meter.computeAuxOutput (childOutput->getName());
    if (value.type() != childOutput->getType())
        throw AlgorithmExceptions::CannotComputeAuxOutput (&meter, "no value for " + childOutput->getName());
    return value;
}

} // namespace vantor::Metering
