/*
 * Measures the true peak of every channel in fixed-length internal blocks laid on a sample-time
 * grid, using a child TruePeakMeter. In process, input samples first go to the skip before the
 * next grid boundary, then to the filter warm-up, which feeds the child directly, and the rest
 * into a ring from which each complete internal block is read and measured. Each measured block
 * updates the latest peaks and overs, the running maxima and the over list. That list is keyed by
 * block index and exposed through History. A start time given through the runtime parameter
 * re-places the grid and restarts the warm-up; onReset returns all of this to its state right
 * after prepare.
 */
#include "metering/TruePeakMeterWithHistory.h"

#include "framework/AlgorithmExceptions.h"
#include "metering/BlockGrid.h"
#include "metering/SingleChannelTruePeakMeter.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace vantor::Metering
{

namespace
{
// Largest 32-bit block index. measureInternalBlock stops before reaching it, and checkParameters
// keeps the ring length below it so the int32 casts in onPrepare hold.
constexpr std::int32_t maxIndex = std::numeric_limits<std::int32_t>::max();

/** The delay of the child meter for a rate, as the child will choose it. */
std::int64_t latencyForSampleRate (float sampleRateInHz)
{
    // Truncates the rate to whole hertz the same way TruePeakMeter does, so checkParameters can
    // know the child's latency before the child is prepared.
    return 48 / SingleChannelTruePeakMeter::ratioForSampleRate (TruePeakMeter::toWholeHertz (sampleRateInHz));
}
} // namespace

// Declarations --------------------------------------------------------------------------------------

const Parameter<float>& TruePeakMeterWithHistory::sampleRate()
{
    // Strictly positive; passed unchanged to the child meter and to the block grid.
    static const Parameter<float> declaration ("sampleRate", new IsGreaterThan<float> (0.0f));
    return declaration;
}

const Parameter<unsigned int>& TruePeakMeterWithHistory::maxInputBlockSize()
{
    // Bounds the input specification and, together with internalBlockSize, the length of the input
    // ring.
    static const Parameter<unsigned int> declaration ("maxInputBlockSize",
                                                      new IsGreaterThan<unsigned int> (0u));
    return declaration;
}

const Parameter<TruePeakMeterWithHistory::LayoutReference>& TruePeakMeterWithHistory::channelLayout()
{
    // Its channel count sizes the ring, the block buffer, the peak buffer and the child meter.
    static const Parameter<LayoutReference> declaration ("channelLayout", new IsNoEmptyChannelLayout());
    return declaration;
}

const Parameter<unsigned int>& TruePeakMeterWithHistory::internalBlockSize()
{
    static const Parameter<unsigned int> declaration ("internalBlockSize",
                                                      new IsGreaterThan<unsigned int> (0u));
    return declaration;
}

const Parameter<float>& TruePeakMeterWithHistory::truePeakThresholdInDb()
{
    // Has no constraint; measureInternalBlock compares each block peak against it with a strict
    // greater-than.
    static const Parameter<float> declaration ("truePeakThresholdInDb");
    return declaration;
}

const Parameter<std::int64_t>& TruePeakMeterWithHistory::startTimeOfNextInputInSamples()
{
    // Never stored for later reading: checkParameterChange hands it straight to
    // moveStartOfNextInput.
    static const Parameter<std::int64_t> declaration ("startTimeOfNextInputInSamples");
    return declaration;
}

const Parameter<bool>& TruePeakMeterWithHistory::resetTimeStampRangeOfModifiedTruePeakOvers()
{
    // Only a true value acts on the over list; false is accepted and changes nothing.
    static const Parameter<bool> declaration ("resetTimeStampRangeOfModifiedTruePeakOvers");
    return declaration;
}

const Parameter<TruePeakMeterWithHistory::TruePeaks>& TruePeakMeterWithHistory::truePeaksOfLatestBlockInDBTP()
{
    // Holds no value until the first internal block is measured, and checkAuxOutput reports not
    // enough input data until then.
    static const Parameter<TruePeaks> declaration ("truePeaksOfLatestBlockInDBTP");
    return declaration;
}

const Parameter<TruePeakMeterWithHistory::TruePeaks>&
TruePeakMeterWithHistory::truePeakOversOfLatestBlockInDBTP()
{
    static const Parameter<TruePeaks> declaration ("truePeakOversOfLatestBlockInDBTP");
    return declaration;
}

const Parameter<TruePeakMeterWithHistory::TruePeaks>& TruePeakMeterWithHistory::maxTruePeakInDBTP()
{
    static const Parameter<TruePeaks> declaration ("maxTruePeakInDBTP");
    return declaration;
}

const Parameter<TruePeakMeterWithHistory::TimeRange>&
TruePeakMeterWithHistory::timeStampRangeOfModifiedTruePeakOversInS()
{
    // Recomputed on every read from the over list's modified index range, using the grid as it is
    // at that moment.
    static const Parameter<TimeRange> declaration ("timeStampRangeOfModifiedTruePeakOversInS");
    return declaration;
}

const Parameter<TruePeakMeterWithHistory::TimeRange>&
TruePeakMeterWithHistory::timeStampRangeOfContinuousModifiedTruePeakOversInS()
{
    static const Parameter<TimeRange> declaration ("timeStampRangeOfContinuousModifiedTruePeakOversInS");
    return declaration;
}

// History access ------------------------------------------------------------------------------------

bool TruePeakMeterWithHistory::History::tryToBlockIndex (std::int64_t timeInSamples,
                                                         std::int32_t& blockIndex) const noexcept
{
    // Uses the meter's current grid, so the same time can map to another index after a start-time
    // change re-places the grid.
    return BlockGrid::tryToBlockIndex (converter, timeInSamples, blockIndex);
}

// Life cycle ----------------------------------------------------------------------------------------

TruePeakMeterWithHistory::TruePeakMeterWithHistory (std::string instanceName)
    : Algorithm ("TruePeakMeterWithHistory", std::move (instanceName)), truePeakMeter (""),
      history (overList, converter)
{
    // history holds references to overList and converter, members of this same object, so it stays
    // valid as long as the meter lives.
    addParameter (sampleRate());
    addParameter (maxInputBlockSize());
    addParameter (channelLayout());
    addParameter (internalBlockSize());
    addParameter (truePeakThresholdInDb());
    addRuntimeParameter (startTimeOfNextInputInSamples());
    addRuntimeParameter (resetTimeStampRangeOfModifiedTruePeakOvers());
    addAuxOutput (truePeaksOfLatestBlockInDBTP());
    addAuxOutput (truePeakOversOfLatestBlockInDBTP());
    addAuxOutput (maxTruePeakInDBTP());
    addAuxOutput (timeStampRangeOfModifiedTruePeakOversInS());
    addAuxOutput (timeStampRangeOfContinuousModifiedTruePeakOversInS());
    // The child is prepared only through prepareChild, with parameters derived from this meter's
    // own.
    addChild (&truePeakMeter, ChildOptions::none);
}

TruePeakMeterWithHistory::~TruePeakMeterWithHistory() = default;

CheckResult TruePeakMeterWithHistory::checkParameters (const ParameterMap& parameterMap) const
{
    // The base checks run first; the checks below can only add errors to that result.
    CheckResult result = Algorithm::checkParameters (parameterMap);

    const bool rateIsValid = parameterMap.check<float> (sampleRate(), this).success();
    const bool maxBlockIsValid = parameterMap.check<unsigned int> (maxInputBlockSize(), this).success();
    const bool blockIsValid = parameterMap.check<unsigned int> (internalBlockSize(), this).success();
    // Without a valid internal block size, neither of the checks below can be computed.
    if (!blockIsValid)
        return result;
    const std::uint64_t block = parameterMap.get (internalBlockSize(), this);

    // After every time jump the filter is run over twice its latency in one stretch; a shorter
    // internal block would make the child refuse that stretch on every jump.
    if (rateIsValid)
    {
        // Example: a child latency of 12 samples at the given rate requires an internalBlockSize
        // of at least 24.
        const auto minimum =
            static_cast<std::uint64_t> (2 * latencyForSampleRate (parameterMap.get (sampleRate(), this)));
        if (block < minimum)
            result.addError ("internalBlockSize: value: " + std::to_string (block) +
                             "; violated condition: >= " + std::to_string (minimum) +
                             " (twice the true-peak filter latency)");
    }
    // The input ring holds a whole input block on top of an unfinished internal block.
    if (maxBlockIsValid)
    {
        // The same length onPrepare gives the ring, computed in 64 bits so that two 32-bit values
        // cannot overflow. Example: maxInputBlockSize 4096 and internalBlockSize 1024 give 5119.
        const std::uint64_t ringLength =
            std::uint64_t (parameterMap.get (maxInputBlockSize(), this)) + block - 1;
        if (ringLength >= std::uint64_t (maxIndex))
            result.addError ("maxInputBlockSize + internalBlockSize is too big: " +
                             std::to_string (ringLength + 1));
    }
    return result;
}

void TruePeakMeterWithHistory::prepareChild (const ParameterMap& parameterMap, AlgorithmBase* child)
{
    // Any child other than the true-peak meter gets the base behaviour.
    if (child != &truePeakMeter)
    {
        Algorithm::prepareChild (parameterMap, child);
        return;
    }
    ParameterMap childParameters;
    childParameters.set (TruePeakMeter::sampleRate(), parameterMap.get (sampleRate(), this));
    // The child is sized for one internal block. Warm-up sections in process are at most twice the
    // latency long, which checkParameters keeps within a block.
    childParameters.set (TruePeakMeter::maxInputBlockSize(), parameterMap.get (internalBlockSize(), this));
    childParameters.set (TruePeakMeter::channelLayout(), parameterMap.get (channelLayout(), this));
    // Left prepared by an earlier prepare of ours that failed after it.
    truePeakMeter.release();
    truePeakMeter.prepare (childParameters, true);
}

void TruePeakMeterWithHistory::onPrepare (const ParameterMap& parameterMap)
{
    const float rate = parameterMap.get (sampleRate(), this);
    const auto maxBlock = static_cast<std::int32_t> (parameterMap.get (maxInputBlockSize(), this));
    const auto block = static_cast<std::int32_t> (parameterMap.get (internalBlockSize(), this));
    const MultiChannelLayout& layout = parameterMap.get (channelLayout(), this).get();
    threshold = parameterMap.get (truePeakThresholdInDb(), this);

    // Up to blockSize - 1 leftover samples plus a whole input block, because process drains every
    // complete block after each write.
    inputRing.init (maxBlock + block - 1, layout.getNumChannels(), 0);
    blockBuffer.setLayout (layout);
    blockBuffer.prepare (NumElementsSpecification (block));
    blockPeaks.setLayout (layout);
    // The grid's hop is the internal block size; the start is 0 until a start time re-places the
    // grid.
    converter.setup (rate, block, 0.0);
    blockSize = block;
    // Needs the child to be prepared already, since its getLatency throws before the first
    // prepare.
    latency = static_cast<std::int32_t> (truePeakMeter.getLatency());
}

void TruePeakMeterWithHistory::onReset()
{
    inputRing.setLatency (0);
    // Keeps the rate and the hop but puts the grid start back to 0, undoing any earlier
    // re-placing.
    converter.setup (converter.getSampleRate(), converter.getHopSize(), 0.0);
    // The next start time given anchors the grid afresh.
    awaitingFirstInput = true;
    expectedStart = 0;
    pendingSkip = 0;
    nextBlockIndex = 0;
    // Both warm-up phases restart, so the next 2 × latency samples after any skip go to the child
    // unmeasured before samples are queued again.
    firstWarmUpCount = latency;
    secondWarmUpCount = latency;
    overList.clear();
    latestBlockPeaks.reset();
    latestBlockOvers.reset();
    maxima.reset();
}

void TruePeakMeterWithHistory::onRelease()
{
    inputRing.clear();
    // Leaves the block and peak buffers with the default layout and the block buffer at zero
    // length.
    blockBuffer.setLayout (MultiChannelLayout::getDefaultLayout());
    blockBuffer.prepare (NumElementsSpecification (0));
    blockPeaks.setLayout (MultiChannelLayout::getDefaultLayout());
}

// Specifications ------------------------------------------------------------------------------------

const MultiChannelLayout& TruePeakMeterWithHistory::getLayoutParameter() const
{
    const LayoutReference layout = getParameter (channelLayout());
    return layout.get();
}

std::int32_t TruePeakMeterWithHistory::getMaxInputBlockSize() const
{
    return static_cast<std::int32_t> (getParameter (maxInputBlockSize()));
}

Specification<MultiChannel<Vector<float>>> TruePeakMeterWithHistory::getMaximumInputSpecification() const
{
    return Specification<MultiChannel<Vector<float>>> (
        getLayoutParameter(),
        Specification<Vector<float>> (NumElementsSpecification (getMaxInputBlockSize())));
}

Specification<MultiChannel<Vector<float>>> TruePeakMeterWithHistory::getInputSpecification() const
{
    // Any length from 1 up to maxInputBlockSize; the std::max keeps the upper bound from falling
    // below the lower one.
    return Specification<MultiChannel<Vector<float>>> (
        getLayoutParameter(), Specification<Vector<float>> (NumElementsSpecification (
                                  optional<int> (1), optional<int> (std::max (1, getMaxInputBlockSize())))));
}

// Parameter changes ---------------------------------------------------------------------------------

CheckResultAndFlag TruePeakMeterWithHistory::checkParameterChange (const std::string& name, const any& value)
{
    // A start-time change takes effect right here, during the check, and is always accepted.
    if (name == startTimeOfNextInputInSamples().getName())
        return moveStartOfNextInput (any_cast<std::int64_t> (value));

    if (name == resetTimeStampRangeOfModifiedTruePeakOvers().getName())
    {
        if (any_cast<bool> (value))
            overList.resetModifiedRange();
        // Accepted whether the value is true or false.
        return CheckResultAndFlag (CheckResult (true), true);
    }
    return Algorithm::checkParameterChange (name, value);
}

CheckResultAndFlag TruePeakMeterWithHistory::moveStartOfNextInput (std::int64_t startTime)
{
    // The input continues without a gap, so the warm-up counts and the queued samples stay as they
    // are.
    if (startTime == expectedStart)
        return CheckResultAndFlag (CheckResult (true), true);

    // The grid is anchored by the first time given after a prepare or reset. Everything is
    // converted before anything changes, so a time off the grid's range leaves the meter as it was.
    const auto placed =
        BlockGrid::place (converter, static_cast<double> (startTime) + latency, awaitingFirstInput);

    // From here on, every member is changed; placed was fully computed above.
    expectedStart = startTime;
    firstWarmUpCount = latency;
    secondWarmUpCount = latency;
    converter = placed.grid;
    nextBlockIndex = placed.nextBlockIndex;
    // Example: with blockSize 1024 and a remainder of 1000, 24 samples are skipped to reach the
    // next block boundary; a remainder of 0 lies on a boundary and skips nothing.
    pendingSkip = placed.remainder > 0.0 ? blockSize - static_cast<std::int32_t> (placed.remainder) : 0;
    inputRing.setLatency (0);
    // The child's filter starts over, which is why both warm-up counts went back to the latency.
    truePeakMeter.reset();
    // The latest-block outputs stay empty until a block on the new timeline is measured. The
    // maxima and the over list are kept, and blocks measured again overwrite their entries in the
    // list.
    latestBlockPeaks.reset();
    latestBlockOvers.reset();
    return CheckResultAndFlag (CheckResult (true), true);
}

// Processing ----------------------------------------------------------------------------------------

void TruePeakMeterWithHistory::process (const MultiChannel<Vector<float>>& input, NoInputOrOutput_t&)
{
    // From now on, getLatencyInSamples reads the grid, and a new start time no longer anchors it
    // afresh.
    awaitingFirstInput = false;

    const std::int32_t m = input.getNumSamples();
    const std::int32_t skipped = std::min (m, pendingSkip);
    // Each phase is clamped to what is left of this input. Example: m 100, pendingSkip 30 and both
    // counts 12 give a skip of 30, a warm-up of 12 + 12 = 24 and 46 queued samples.
    const std::int32_t firstWarmUp = std::min (firstWarmUpCount, m - skipped);
    const std::int32_t secondWarmUp = std::min (secondWarmUpCount, m - skipped - firstWarmUp);
    const std::int32_t warmUp = firstWarmUp + secondWarmUp;

    if (warmUp > 0)
        truePeakMeter.processChecked (input.getSection (skipped, warmUp), blockPeaks);

    const std::int32_t remaining = m - skipped - warmUp;
    if (remaining > 0)
        inputRing.write (input.getSection (skipped + warmUp, remaining));

    // Draining every complete block leaves fewer than blockSize samples queued when the call ends.
    while (inputRing.hasAvailable (blockSize))
    {
        inputRing.read (blockBuffer);
        measureInternalBlock();
    }

    // Unsigned arithmetic: a start time at the very end of the range wraps instead of overflowing.
    expectedStart = static_cast<std::int64_t> (static_cast<std::uint64_t> (expectedStart) +
                                               static_cast<std::uint64_t> (m));
    // Each count drops by what this call used, so a phase split across calls resumes where it
    // stopped.
    pendingSkip -= skipped;
    firstWarmUpCount -= firstWarmUp;
    secondWarmUpCount -= secondWarmUp;
}

void TruePeakMeterWithHistory::measureInternalBlock()
{
    // Checked before the increment below, so nextBlockIndex can never wrap past the 32-bit range.
    if (nextBlockIndex == maxIndex)
        throw std::overflow_error ("time index overflow");

    truePeakMeter.processChecked (blockBuffer, blockPeaks);

    const std::int32_t numChannels = blockPeaks.getNumChannels();
    TruePeaks peaks;
    TruePeaks overs;
    peaks.reserve (static_cast<std::size_t> (numChannels));
    for (std::int32_t c = 0; c < numChannels; ++c)
    {
        const float peak = blockPeaks[c];
        peaks.emplace_back (c, peak);
        // A peak exactly at the threshold is not an over. Overs are appended in channel order, so
        // they stay ascending.
        if (peak > threshold)
            overs.emplace_back (c, peak);
    }

    // A block without overs erases any entry stored earlier at its index, which matters when
    // blocks are measured again after a jump back.
    overList.setNextIndex (nextBlockIndex);
    if (!overs.empty())
        overList.write (overs);
    else
        overList.eraseAtNextIndex();

    // Maxima start at minus infinity for every channel on the first block, and again whenever the
    // stored count differs from the current channel count.
    if (!maxima.has_value() || maxima->size() != peaks.size())
    {
        TruePeaks initial;
        for (std::int32_t c = 0; c < numChannels; ++c)
            initial.emplace_back (c, -std::numeric_limits<float>::infinity());
        maxima = std::move (initial);
    }
    for (std::size_t c = 0; c < peaks.size(); ++c)
        if (peaks[c].truePeak > (*maxima)[c].truePeak)
            (*maxima)[c].truePeak = peaks[c].truePeak;

    latestBlockPeaks = std::move (peaks);
    latestBlockOvers = std::move (overs);
    ++nextBlockIndex;
}

std::int32_t TruePeakMeterWithHistory::getLatencyInSamples (std::int64_t timeInSamples) const
{
    // Before any input has been processed, only the filter latency is reported.
    if (awaitingFirstInput)
        return latency;
    double remainder = 0.0;
    // Example: blockSize 1024, latency 12 and a time 300 samples past a block start give 312; a
    // time exactly on a block start gives 12.
    converter.toBlockIndex (static_cast<double> (timeInSamples), remainder);
    const auto consumed = static_cast<std::int32_t> (remainder);
    if (remainder > 0.0 && blockSize - consumed > 0)
        return consumed + latency;
    return latency;
}

// Aux outputs ---------------------------------------------------------------------------------------

CheckResultAndFlag TruePeakMeterWithHistory::checkAuxOutput (const std::string& name,
                                                             const std::type_info* type) const
{
    // Points at whichever of the three per-channel outputs is named, so one has_value test covers
    // all of them.
    const optional<TruePeaks>* vector = nullptr;
    if (name == truePeaksOfLatestBlockInDBTP().getName())
        vector = &latestBlockPeaks;
    else if (name == truePeakOversOfLatestBlockInDBTP().getName())
        vector = &latestBlockOvers;
    else if (name == maxTruePeakInDBTP().getName())
        vector = &maxima;

    if (vector != nullptr)
    {
        if (!vector->has_value())
            return CheckResultAndFlag (CheckResult (false, "Not enough input data"), true);
        return CheckResultAndFlag (CheckResult (true), true);
    }
    // The two time ranges are always accepted; their values are computed from the over list when
    // read.
    if (name == timeStampRangeOfModifiedTruePeakOversInS().getName() ||
        name == timeStampRangeOfContinuousModifiedTruePeakOversInS().getName())
        return CheckResultAndFlag (CheckResult (true), true);
    return Algorithm::checkAuxOutput (name, type);
}

any TruePeakMeterWithHistory::getAuxOutputValue (const std::string& name)
{
    // value() holds here because checkAuxOutput rejects these names while the optional is empty.
    if (name == truePeaksOfLatestBlockInDBTP().getName())
        return any (latestBlockPeaks.value());
    if (name == truePeakOversOfLatestBlockInDBTP().getName())
        return any (latestBlockOvers.value());
    if (name == maxTruePeakInDBTP().getName())
        return any (maxima.value());
    if (name == timeStampRangeOfModifiedTruePeakOversInS().getName())
        return any (toTimeRange (overList.getModifiedRange()));
    if (name == timeStampRangeOfContinuousModifiedTruePeakOversInS().getName())
        return any (toTimeRange (overList.getContinuousModifiedRange()));
    return Algorithm::getAuxOutputValue (name);
}

TruePeakMeterWithHistory::TimeRange
TruePeakMeterWithHistory::toTimeRange (const optional<Range<int>>& indexRange) const
{
    // Index ranges are converted with the grid as it is now, not as it was when the list entries
    // were written.
    return BlockGrid::toTimeRange (converter, indexRange);
}

} // namespace vantor::Metering
