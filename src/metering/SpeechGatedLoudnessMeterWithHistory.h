#pragma once

#include "framework/Algorithm.h"
#include "framework/BinaryData.h"
#include "framework/BlockIndexConverter.h"
#include "framework/MultiChannel.h"
#include "framework/MultiChannelResampler.h"
#include "framework/MultiChannelRingBuffer.h"
#include "framework/MultiMonoAlgorithmWrapper.h"
#include "framework/NoInputOrOutput.h"
#include "framework/Parameter.h"
#include "framework/Range.h"
#include "framework/ReferenceWrapper.h"
#include "framework/SurroundChannelLayout.h"
#include "framework/Vector.h"
#include "metering/ChannelRemapper.h"
#include "metering/LoudnessMeterWithHistory.h"
#include "metering/ProgressChangeCallback.h"
#include "metering/SpeechClassifierBase.h"
#include "metering/TimeAlignedLoudnessMeter.h"
#include "metering/TimeIndexedList.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantor::Metering
{

/** Dialogue-gated loudness: the integrated loudness and the loudness range of the speech in a
    programme, and the share of its blocks that hold speech.

    The speech channels (from "speechChannelMask") are converted to 16 kHz for a speech classifier that
    decides per block of 0.512 s; the same blocks at the input rate, with every channel the classifier
    did not call speech set to silence, go to a loudness meter gated at the absolute threshold only and
    to a loudness meter with history for the range. A stereo layout is classified as the mean of its two
    channels and gated as a whole.

    Measurement lags the input by the resampler's prefill and the classifier's latency; a start time
    (the first after a reset, or any that does not continue the stream) restarts the stream so that the
    first measured block is the first whole block after that lag (compensateLatency gives the time a
    stream must start at for a given block to be measured first). */
class SpeechGatedLoudnessMeterWithHistory : public Algorithm<MultiChannel<Vector<float>>, NoInputOrOutput_t>
{
public:
    using Block = MultiChannel<Vector<float>>;
    using LayoutReference = ReferenceWrapper<const SurroundChannelLayout>;
    using ClassifierWrapper = MultiMonoAlgorithmWrapper<Vector<float>, SpeechClassifierBase::Class>;
    using SpeechHistory = TimeIndexedList<bool>;

    class StateSnapshot;

    // Read at prepare.
    static const Parameter<float>& sampleRate();
    /** The caller keeps the layout alive while the meter is prepared. */
    static const Parameter<LayoutReference>& channelLayout();
    /** One flag per channel of the layout: the channels that carry dialogue. */
    static const Parameter<std::vector<bool>>& speechChannelMask();
    static const Parameter<SpeechClassifierFactory>& classifierFactory();
    static const Parameter<unsigned int>& maxInputBlockSize();
    static const Parameter<float>& absoluteGatingThresholdInLUFS();
    static const OptionalParameter<unsigned int>& resultResolutionInDecimalPlaces();
    static const OptionalParameter<bool>& disableKFilter();
    /** Every block counts as speech. */
    static const OptionalParameter<bool>& disableSpeechClassifier();
    // Changed while prepared.
    /** The time of block index 0; accepted only before the first input after a prepare or reset. */
    static const Parameter<std::int64_t>& startTimeOfFirstBlockInSamples();
    static const Parameter<std::int64_t>& startTimeOfNextInputInSamples();
    // Aux outputs.
    static const Parameter<float>& integratedLoudnessInLUFS();
    static const Parameter<Range<float>>& loudnessRangeInLUFS();
    static const Parameter<float>& speechContentInPercent();

    explicit SpeechGatedLoudnessMeterWithHistory (std::string instanceName = {});
    SpeechGatedLoudnessMeterWithHistory (const SpeechGatedLoudnessMeterWithHistory&) = delete;
    SpeechGatedLoudnessMeterWithHistory& operator= (const SpeechGatedLoudnessMeterWithHistory&) = delete;
    ~SpeechGatedLoudnessMeterWithHistory() override;

    /** As the framework's prepare; when it fails part-way the children are released again, so the
        meter can be prepared anew. */
    void prepare (const ParameterMap& parameterMap, bool resetAfterPrepare) override;

    /** Exactly maxInputBlockSize samples per channel of the layout. */
    Specification<Block> getMaximumInputSpecification() const override;
    /** 0 to maxInputBlockSize samples per channel of the layout. */
    Specification<Block> getInputSpecification() const override;
    /** Also fails after a restore until a start time restarts the stream. */
    CheckResult canProcess (const Block& input, const NoInputOrOutput_t& output) const override;

    void process (const Block& input, NoInputOrOutput_t& output) override;

    /** The length of a classified block in seconds (0.512 for the dialogue detector). */
    double getClassifierBlockDuration() const noexcept;
    /** The time a stream must start at for the block holding t to be the first measured one. */
    std::int64_t compensateLatency (std::int64_t timeInSamples) const;
    /** How far a stream must start before t: t − compensateLatency (t). */
    std::int64_t getLatencyInSamples (std::int64_t timeInSamples) const;
    /** The end of the first whole block that starts at or after t plus the meter's delay. */
    std::int64_t getDelayedBlockEndTime (std::int64_t timeInSamples) const;

    /** The speech flag of every measured block by block index. */
    const SpeechHistory& getSpeechHistory() const noexcept { return speechHistory; }
    const BlockIndexConverter& getConverter() const noexcept { return converter; }
    int getNumClassifiedBlocks() const noexcept { return classifiedBlocks; }
    int getNumSpeechBlocks() const noexcept { return speechBlocks; }

    /** Size of the whole state record, header included. Throws
        AlgorithmExceptions::MissingRequiredParameter when the meter is not prepared. */
    std::uint64_t getStateSize() const;
    /** False, with the writer's position unchanged, when the record does not fit. */
    bool writeState (BinaryData::Writer& writer, ProgressChangeCallback* callback = nullptr) const;
    /** Rebuilds a released meter from a record, the caller's layout (kept alive by the caller) and
        classifier factory. False, leaving the meter untouched, for a record that cannot be read; false
        with the meter prepared anew when a loudness meter cannot restore its part. A meter that is still
        prepared makes it throw AlgorithmExceptions::CannotPrepare. Afterwards the meter waits for a start
        time. */
    bool restoreState (BinaryData::Reader reader, const SurroundChannelLayout& layout,
                       SpeechClassifierFactory factory, ProgressChangeCallback* callback = nullptr);

protected:
    CheckResult checkParameters (const ParameterMap& parameterMap) const override;
    CheckResult checkChild (const ParameterMap& parameterMap, AlgorithmBase* child) const override;
    void prepareChild (const ParameterMap& parameterMap, AlgorithmBase* child) override;
    CheckResultAndFlag checkParameterChange (const std::string& name, const any& value) override;
    CheckResultAndFlag checkAuxOutput (const std::string& name, const std::type_info* type) const override;
    any getAuxOutputValue (const std::string& name) override;
    void onReset() override;
    void onRelease() override;

private:
    bool isStereoMode (const ParameterMap& parameterMap) const;
    /** The restart arithmetic for a start time, computed before anything changes. */
    struct RestartPoint
    {
        std::int32_t firstBlock = 0;
        std::int32_t pendingSkip = 0;
        float fractionalOffset = 0.0f;
    };
    RestartPoint computeRestart (std::int64_t startTime) const;
    void restartAt (std::int64_t startTime);
    std::int32_t lengthOfNextLoudnessBlock() const;
    void measureBlocks();
    void flush();

    std::int32_t pendingSkip = 0;
    std::int32_t prefillOutstanding = 0;
    std::int32_t blocksToDrop = 0;
    std::int64_t expectedStart = 0;
    bool flushed = false;
    SurroundChannelLayout speechLayout;
    ChannelRemapper remapper;
    Block remappedBlock;
    MultiChannelRingBuffer resampledQueue;
    Block prefillBlock;
    Resample::MultiChannelResampler resampler;
    Block resampledBlock;
    Block classifierBlock;
    bool classifierDisabled = false;
    std::int32_t classifierLatencyInBlocks = 0;
    ClassifierWrapper classifierWrapper;
    Block classifierInput;
    MultiChannel<SpeechClassifierBase::Class> classifierResult;
    MultiChannelRingBuffer loudnessQueue;
    Block loudnessBlock;
    std::int32_t hopSize = 0;
    TimeAlignedLoudnessMeter integratedMeter;
    LoudnessMeterWithHistory rangeMeter;
    bool awaitingFirstInput = true;
    BlockIndexConverter converter;
    float absoluteGate = 0.0f;
    float integratedCache = 0.0f;
    bool integratedCacheValid = false;
    float rangeCacheLow = 0.0f;
    bool rangeCacheLowPresent = false;
    float rangeCacheHigh = 0.0f;
    bool rangeCacheHighPresent = false;
    bool rangeCacheValid = false;
    SpeechHistory speechHistory;
    int classifiedBlocks = 0;
    int speechBlocks = 0;

    // Fixed at prepare.
    std::int32_t classifierBlockSize = 0;
    std::int32_t prefillSize = 0;
    std::int32_t rangeHopSize = 0;
    std::int32_t maxBlockLength = 0;
    bool stereoMode = false;
    const SurroundChannelLayout* inputLayout = &SurroundChannelLayout::getEmptyLayout();
};

/** The whole state of a meter as the binary object record "SpGtMWHs", version 1: the prepare
    parameters but the layout and the classifier factory, the states of both loudness meters, the grid
    anchor, the speech history and the counters. */
class SpeechGatedLoudnessMeterWithHistory::StateSnapshot : public BinaryData::Object
{
public:
    static constexpr std::uint64_t typeId = BinaryData::makeTypeId ("SpGtMWHs");
    static constexpr std::uint16_t version = 1;

    /** Empty, to be read into; reports the read's progress to the callback. */
    explicit StateSnapshot (ProgressChangeCallback* callback = nullptr);
    /** From a prepared meter; with capture both loudness meters write their states into it, without it
        only their sizes are asked. Throws AlgorithmExceptions::MissingRequiredParameter for a meter that
        is not prepared. */
    StateSnapshot (const SpeechGatedLoudnessMeterWithHistory& meter, bool capture,
                   ProgressChangeCallback* callback);

    std::uint64_t getTypeId() const override { return typeId; }
    std::uint16_t getVersion() const override { return version; }
    std::uint64_t getSize() const override;
    bool write (BinaryData::Writer& writer) const override;
    /** Any version is read the same way. */
    bool read (std::uint16_t version, BinaryData::Reader& reader) override;

    float sampleRate = 0.0f;
    std::vector<bool> speechChannelMask;
    std::uint32_t maxInputBlockSize = 0;
    float absoluteGatingThresholdInLUFS = 0.0f;
    std::uint32_t resultResolutionInDecimalPlaces = 1;
    bool kFilterDisabled = false;
    bool speechClassifierDisabled = false;
    std::uint64_t integratedStateSize = 0;
    BinaryData::Writer integratedState;
    std::uint64_t rangeStateSize = 0;
    BinaryData::Writer rangeState;
    bool processed = false;
    bool awaitingFirstInput = true;
    double converterStartTimeInSamples = 0.0;
    std::int64_t expectedStart = 0;
    SpeechHistory speechHistory;
    /** Where the history is written next; stored apart from the entries, which rebuild the list. */
    std::int32_t historyNextIndex = 0;
    std::int32_t classifiedBlocks = 0;
    std::int32_t speechBlocks = 0;

private:
    void step() const;

    mutable float progress = 0.0f;
    int stepCount = 3;
    ProgressChangeCallback* callback = nullptr;
    bool valid = true;
};

} // namespace vantor::Metering
