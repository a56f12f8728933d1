#pragma once

#include "framework/Algorithm.h"
#include "framework/BinaryData.h"
#include "framework/BlockIndexConverter.h"
#include "framework/MultiChannel.h"
#include "framework/MultiChannelRingBuffer.h"
#include "framework/NoInputOrOutput.h"
#include "framework/Optional.h"
#include "framework/Parameter.h"
#include "framework/Range.h"
#include "framework/ReferenceWrapper.h"
#include "framework/SurroundChannelLayout.h"
#include "framework/Vector.h"
#include "metering/LoudnessHistogram.h"
#include "metering/ProgressChangeCallback.h"
#include "metering/TimeAlignedLoudnessMeter.h"
#include "metering/TimeIndexedList.h"

#include <cstdint>
#include <string>

namespace vantor::Metering
{

/** Loudness on a time grid: takes blocks of any length up to a maximum, cuts them into hops and hands
    them to a time-aligned loudness meter, which keeps the loudness of every block of hops by index.

    The caller says at which sample time the next input starts ("startTimeOfNextInputInSamples"). The
    first time after a prepare or reset anchors the grid; a later time that is not the continuation of
    the stream drops the samples up to the next hop boundary and, when it lies back in time, makes the
    meter measure those blocks again in place. */
class LoudnessMeterWithHistory : public Algorithm<MultiChannel<Vector<float>>, NoInputOrOutput_t>
{
public:
    using Block = MultiChannel<Vector<float>>;
    using LayoutReference = ReferenceWrapper<const SurroundChannelLayout>;
    using TimeRange = optional<Range<double>>;
    using LoudnessList = TimeIndexedList<float>;

    /** The block loudness list and the grid it is filed on. A record's sample time is
        converter.toTimeInSamples of its block index. */
    class History
    {
    public:
        History (const LoudnessList& loudnessList, const BlockIndexConverter& gridConverter) noexcept
            : loudness (loudnessList), converter (gridConverter)
        {
        }

        /** The block index of a time; false, leaving the index as it was, when it does not fit 32 bits
            (also before the first prepare). Never throws. */
        bool tryToBlockIndex (std::int64_t timeInSamples, std::int32_t& blockIndex) const noexcept;

        const LoudnessList& loudness;
        const BlockIndexConverter& converter;
    };

    class StateSnapshot;

    // Needed at prepare, fixed afterwards.
    static const Parameter<float>& sampleRate();
    /** The caller keeps the layout alive while the meter is prepared. */
    static const Parameter<LayoutReference>& channelLayout();
    static const Parameter<unsigned int>& hopSize();
    static const Parameter<unsigned int>& numHopsPerBlock();
    static const Parameter<unsigned int>& maxInputBlockSize();
    static const Parameter<float>& absoluteGatingThresholdInLUFS();
    static const Parameter<float>& relativeGatingThresholdInLU();
    static const OptionalParameter<unsigned int>& resultResolutionInDecimalPlaces();
    /** Read at prepare when present; not registered. */
    static const OptionalParameter<bool>& disableKFilter();

    // Changed while prepared.
    static const Parameter<std::int64_t>& startTimeOfNextInputInSamples();
    static const Parameter<bool>& resetTimeStampRangeOfModifiedInstantaneousLoudness();
    static const Parameter<bool>& resetTimeStampRangeOfContinuousModifiedInstantaneousLoudness();

    // Aux outputs.
    static const Parameter<float>& integratedLoudnessInLUFS();
    static const Parameter<float>& gatingThresholdInLUFS();
    static const Parameter<Range<float>>& loudnessRangeInLUFS();
    static const Parameter<float>& latestInstantaneousLoudnessInLUFS();
    static const Parameter<float>& maxInstantaneousLoudnessInLUFS();
    static const Parameter<ReferenceWrapper<const LoudnessHistogram>>& loudnessHistogram();
    static const Parameter<TimeRange>& timeStampRangeOfModifiedInstantaneousLoudnessInS();
    static const Parameter<TimeRange>& timeStampRangeOfContinuousModifiedInstantaneousLoudnessInS();

    explicit LoudnessMeterWithHistory (std::string instanceName = {});
    LoudnessMeterWithHistory (const LoudnessMeterWithHistory&) = delete;
    LoudnessMeterWithHistory& operator= (const LoudnessMeterWithHistory&) = delete;
    ~LoudnessMeterWithHistory() override;

    /** As the framework's prepare; when it fails part-way the child is released again, so the meter
        can be prepared anew. */
    void prepare (const ParameterMap& parameterMap, bool resetAfterPrepare) override;

    /** Exactly maxInputBlockSize samples per channel of the layout. */
    Specification<Block> getMaximumInputSpecification() const override;
    /** 1 to maxInputBlockSize samples per channel of the layout. */
    Specification<Block> getInputSpecification() const override;

    void process (const Block& input, NoInputOrOutput_t& output) override;

    /** Stays valid as long as the meter lives; changes with every processed hop. */
    const History& getLoudnessHistory() const noexcept { return history; }

    /** Size of the whole state record, header included. Throws
        AlgorithmExceptions::MissingRequiredParameter when the meter is not prepared. */
    std::uint64_t getStateSize() const;
    /** False, with the writer's position unchanged, when the record does not fit. */
    bool writeState (BinaryData::Writer& writer, ProgressChangeCallback* callback) const;
    /** Rebuilds the meter from a record and the caller's layout (which must outlive the prepared
        state). False, leaving the meter untouched, when the record cannot be read; false with the
        meter prepared anew when the measurement in it cannot be restored. Exceptions of prepare pass
        through. */
    bool restoreState (BinaryData::Reader reader, const SurroundChannelLayout& layout,
                       ProgressChangeCallback* callback);

protected:
    CheckResult checkParameters (const ParameterMap& parameterMap) const override;
    CheckResult checkChild (const ParameterMap& parameterMap, AlgorithmBase* child) const override;
    void prepareChild (const ParameterMap& parameterMap, AlgorithmBase* child) override;
    void onPrepare (const ParameterMap& parameterMap) override;
    CheckResultAndFlag checkParameterChange (const std::string& name, const any& value) override;
    CheckResultAndFlag checkAuxOutput (const std::string& name, const std::type_info* type) const override;
    any getAuxOutputValue (const std::string& name) override;
    void onReset() override;
    void onRelease() override;

private:
    ParameterMap makeChildParameters (const ParameterMap& parameterMap) const;
    /** Aligns the next input to the grid. Throws std::invalid_argument, changing nothing, when the time
        has no 32-bit hop index. */
    CheckResultAndFlag moveStartOfNextInput (std::int64_t startTime, bool evenWhenExpected);
    TimeRange toTimeRange (const optional<Range<int>>& indexRange) const;

    MultiChannelRingBuffer inputRing;
    TimeAlignedLoudnessMeter meter;
    BlockIndexConverter converter;
    Block hopBuffer;
    bool awaitingFirstInput = true;
    std::int64_t expectedStart = 0;
    std::int32_t pendingSkip = 0;
    std::int32_t hopLength = 0;
    std::int32_t maxBlockLength = 0;
    const SurroundChannelLayout* inputLayout = &SurroundChannelLayout::getEmptyLayout();
    History history;

    // The child's answers for its gated results walk its histogram; they can only change when the
    // child measures, so they are kept until it does.
    struct CachedCheck
    {
        std::uint64_t childState = 0;
        bool valid = false;
        CheckResultAndFlag answer{CheckResult (false), true};
    };
    CheckResultAndFlag checkGatedResult (int slot, const ParameterBase& childOutput) const;
    void childChanged() noexcept { ++childState; }
    std::uint64_t childState = 0;
    mutable CachedCheck gatedChecks[4];
};

/** The whole state of a meter as the binary object record "LdMtrWHs", version 1: the prepare
    parameters but the layout, the embedded state of the time-aligned meter and the position on the
    grid. The caller of restoreState supplies the layout. */
class LoudnessMeterWithHistory::StateSnapshot : public BinaryData::Object
{
public:
    static constexpr std::uint64_t typeId = BinaryData::makeTypeId ("LdMtrWHs");
    static constexpr std::uint16_t version = 1;
    /** The body without the child's bytes. */
    static constexpr std::uint64_t fixedBodySize = 55;

    /** Empty, to be read into. */
    StateSnapshot() = default;
    /** From a prepared meter; with capture the child's state is written into the snapshot, without it
        only its size is asked. Throws AlgorithmExceptions::MissingRequiredParameter for a meter that
        is not prepared. */
    StateSnapshot (const LoudnessMeterWithHistory& meter, bool capture, ProgressChangeCallback* callback);

    std::uint64_t getTypeId() const override { return typeId; }
    std::uint16_t getVersion() const override { return version; }
    std::uint64_t getSize() const override { return fixedBodySize + childStateSize; }
    bool write (BinaryData::Writer& writer) const override;
    /** Any version is read the same way. */
    bool read (std::uint16_t version, BinaryData::Reader& reader) override;

    float sampleRate = 0.0f;
    std::uint32_t hopSize = 0;
    std::uint32_t numHopsPerBlock = 0;
    std::uint32_t maxInputBlockSize = 0;
    float absoluteGatingThresholdInLUFS = 0.0f;
    float relativeGatingThresholdInLU = 0.0f;
    std::uint32_t resultResolutionInDecimalPlaces = 1;
    bool kFilterDisabled = false;
    BinaryData::Writer childState;
    std::uint64_t childStateSize = 0;
    double converterStartTimeInSamples = 0.0;
    bool awaitingFirstInput = true;
    std::int64_t expectedStart = 0;

private:
    ProgressChangeCallback* callback = nullptr;
    mutable float progress = 0.0f;
    bool valid = true;
};

} // namespace vantor::Metering
