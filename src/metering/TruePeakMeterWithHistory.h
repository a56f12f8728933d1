#pragma once

#include "framework/Algorithm.h"
#include "framework/BinaryData.h"
#include "framework/BlockIndexConverter.h"
#include "framework/MultiChannel.h"
#include "framework/MultiChannelLayout.h"
#include "framework/MultiChannelRingBuffer.h"
#include "framework/NoInputOrOutput.h"
#include "framework/Optional.h"
#include "framework/Parameter.h"
#include "framework/Range.h"
#include "framework/ReferenceWrapper.h"
#include "framework/Vector.h"
#include "metering/TimeIndexedList.h"
#include "metering/TruePeakMeter.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace vantor::Metering
{

/** Measures the true peak of every channel in internal blocks of a fixed length on a time grid, and
    keeps the latest block's peaks and overs, the maxima since the last reset and a history of the
    blocks that had overs.

    The caller says where the next input starts with "startTimeOfNextInputInSamples"; a time other
    than the contiguous continuation re-aligns the meter to the grid and, when it lies back in time,
    makes it measure those blocks again and replace what it stored for them. */
class TruePeakMeterWithHistory : public Algorithm<MultiChannel<Vector<float>>, NoInputOrOutput_t>
{
public:
    /** One channel's true peak. Two records are equal when channel and true peak are. */
    struct TruePeak
    {
        TruePeak() = default;
        TruePeak (std::int32_t channel, float peakInDbtp, std::int32_t reservedValue = 0) noexcept
            : channelIndex (channel), truePeak (peakInDbtp), reserved (reservedValue)
        {
        }

        /** 0 is the first channel of the layout. */
        std::int32_t channelIndex = -1;
        /** dBTP; minus infinity for silence. */
        float truePeak = -std::numeric_limits<float>::infinity();
        /** Carried and stored with the record; the meter always makes it 0. */
        std::int32_t reserved = 0;

        friend bool operator== (const TruePeak& a, const TruePeak& b) noexcept
        {
            return a.channelIndex == b.channelIndex && a.truePeak == b.truePeak;
        }
        friend bool operator!= (const TruePeak& a, const TruePeak& b) noexcept { return !(a == b); }
    };

    using TruePeaks = std::vector<TruePeak>;
    using OverList = TimeIndexedList<TruePeaks>;
    using LayoutReference = ReferenceWrapper<const MultiChannelLayout>;
    using TimeRange = optional<Range<double>>;

    /** The over list and the grid it is filed on. An entry's time is converter.toTimeInSamples (or
        toTimeInSeconds) of its block index. */
    class History
    {
    public:
        History (const OverList& overList, const BlockIndexConverter& gridConverter) noexcept
            : overs (overList), converter (gridConverter)
        {
        }

        /** The block index of a time; false, leaving the index as it was, when it does not fit 32
            bits (also before the first prepare). Never throws. */
        bool tryToBlockIndex (std::int64_t timeInSamples, std::int32_t& blockIndex) const noexcept;

        const OverList& overs;
        const BlockIndexConverter& converter;
    };

    class StateSnapshot;

    // Parameters
    static const Parameter<float>& sampleRate();
    static const Parameter<unsigned int>& maxInputBlockSize();
    /** The caller keeps the layout alive while the meter is prepared. */
    static const Parameter<LayoutReference>& channelLayout();
    /** Length of an internal block, the grid's hop. At least twice the filter latency. */
    static const Parameter<unsigned int>& internalBlockSize();
    /** A channel whose block true peak lies strictly above it is an over. */
    static const Parameter<float>& truePeakThresholdInDb();
    // Runtime parameters
    static const Parameter<std::int64_t>& startTimeOfNextInputInSamples();
    static const Parameter<bool>& resetTimeStampRangeOfModifiedTruePeakOvers();
    // Aux outputs
    static const Parameter<TruePeaks>& truePeaksOfLatestBlockInDBTP();
    static const Parameter<TruePeaks>& truePeakOversOfLatestBlockInDBTP();
    static const Parameter<TruePeaks>& maxTruePeakInDBTP();
    static const Parameter<TimeRange>& timeStampRangeOfModifiedTruePeakOversInS();
    static const Parameter<TimeRange>& timeStampRangeOfContinuousModifiedTruePeakOversInS();

    explicit TruePeakMeterWithHistory (std::string instanceName = {});
    ~TruePeakMeterWithHistory() override;

    Specification<MultiChannel<Vector<float>>> getMaximumInputSpecification() const override;
    Specification<MultiChannel<Vector<float>>> getInputSpecification() const override;

    void process (const MultiChannel<Vector<float>>& input, NoInputOrOutput_t& output) override;

    /** Stays valid as long as the meter lives; changes with every measured internal block. */
    const History& getTruePeakHistory() const noexcept { return history; }

    /** How far the newest recorded block lags behind the input time: the part of the current
        internal block already taken in, plus the filter latency. */
    std::int32_t getLatencyInSamples (std::int64_t timeInSamples) const;

    /** Size of the whole state record, header included. Throws when the meter is not prepared. */
    std::uint64_t getStateSize() const;
    /** False, with the writer's position unchanged, when the record does not fit. */
    bool writeState (BinaryData::Writer& writer) const;
    /** Rebuilds a released meter from a record and the caller's layout. False, leaving the meter
        untouched, for a record that cannot be read or does not fit the layout; a meter that is still
        prepared makes it throw AlgorithmExceptions::CannotPrepare. */
    bool restoreState (BinaryData::Reader reader, const MultiChannelLayout& layout);

protected:
    CheckResult checkParameters (const ParameterMap& parameterMap) const override;
    void prepareChild (const ParameterMap& parameterMap, AlgorithmBase* child) override;
    void onPrepare (const ParameterMap& parameterMap) override;
    CheckResultAndFlag checkParameterChange (const std::string& name, const any& value) override;
    CheckResultAndFlag checkAuxOutput (const std::string& name, const std::type_info* type) const override;
    any getAuxOutputValue (const std::string& name) override;
    void onReset() override;
    void onRelease() override;

private:
    CheckResultAndFlag moveStartOfNextInput (std::int64_t startTime);
    void measureInternalBlock();
    TimeRange toTimeRange (const optional<Range<int>>& indexRange) const;
    const MultiChannelLayout& getLayoutParameter() const;
    std::int32_t getMaxInputBlockSize() const;

    MultiChannelRingBuffer inputRing;
    MultiChannel<Vector<float>> blockBuffer;
    TruePeakMeter truePeakMeter;
    MultiChannel<float> blockPeaks;
    BlockIndexConverter converter;
    bool awaitingFirstInput = true;
    std::int64_t expectedStart = 0;
    std::int32_t nextBlockIndex = 0;
    std::int32_t pendingSkip = 0;
    std::int32_t firstWarmUpCount = 0;
    std::int32_t secondWarmUpCount = 0;
    float threshold = 0.0f;
    std::int32_t blockSize = 0;
    std::int32_t latency = 0;
    OverList overList;
    History history;
    optional<TruePeaks> latestBlockPeaks;
    optional<TruePeaks> latestBlockOvers;
    optional<TruePeaks> maxima;
};

/** The whole state of a meter as the binary object record "TpMtrWHs", version 1. It holds no
    channel layout; restoring takes the caller's. */
class TruePeakMeterWithHistory::StateSnapshot : public BinaryData::Object
{
public:
    static constexpr std::uint64_t typeId = BinaryData::makeTypeId ("TpMtrWHs");
    static constexpr std::uint16_t version = 1;

    /** Empty, to be read into. */
    StateSnapshot() = default;
    /** A copy of a prepared meter's state (its list without modified ranges). Throws
        AlgorithmExceptions::MissingRequiredParameter for a meter that is not prepared. */
    explicit StateSnapshot (const TruePeakMeterWithHistory& meter);

    std::uint64_t getTypeId() const override { return typeId; }
    std::uint16_t getVersion() const override { return version; }
    std::uint64_t getSize() const override;
    bool write (BinaryData::Writer& writer) const override;
    /** Any version is read the same way. */
    bool read (std::uint16_t version, BinaryData::Reader& reader) override;

    /** Whether the record can have come from a meter with that many channels: the latest peaks and
        the maxima hold one record per channel in channel order, the overs name channels of the
        layout in ascending order, and the skip and warm-up counts lie within a block and the
        filter latency. */
    bool fits (int numChannels) const;

    float sampleRate = 0.0f;
    std::int32_t maxInputBlockSize = 0;
    std::int32_t internalBlockSize = 0;
    float thresholdInDb = 0.0f;
    double converterStartTimeInSamples = 0.0;
    bool awaitingFirstInput = true;
    std::int64_t expectedStart = 0;
    std::int32_t nextBlockIndex = 0;
    std::int32_t pendingSkip = 0;
    std::int32_t firstWarmUpCount = 0;
    std::int32_t secondWarmUpCount = 0;
    OverList overs;
    optional<TruePeaks> latestBlockPeaks;
    optional<TruePeaks> latestBlockOvers;
    optional<TruePeaks> maxima;
};

} // namespace vantor::Metering
