#pragma once

#include "framework/Algorithm.h"
#include "framework/BinaryData.h"
#include "framework/MultiChannel.h"
#include "framework/MultiMonoAlgorithmWrapper.h"
#include "framework/NoInputOrOutput.h"
#include "framework/Optional.h"
#include "framework/Parameter.h"
#include "framework/Range.h"
#include "framework/ReferenceWrapper.h"
#include "framework/SurroundChannelLayout.h"
#include "framework/Vector.h"
#include "metering/InstantaneousEnergyProcessor.h"
#include "metering/LoudnessHistogram.h"
#include "metering/MultiChannelKFilter.h"
#include "metering/ProgressChangeCallback.h"
#include "metering/TimeIndexedList.h"

#include <cstdint>
#include <string>

namespace vantor::Metering
{

/** The loudness core: takes one hop per call, places it on a grid of hop indices and derives the
    loudness of every block of numHopsPerBlock hops (K-weighting, channel-weighted energy, mean square,
    10·log10 − 0.691), the latest and largest block loudness, and the gated integrated loudness and
    loudness range from a histogram of all block loudness values.

    Moving "timeIndexOfNextInput" back measures hops again in place: their energies are replaced, every
    block containing a replaced hop is recomputed, and the histogram loses the old values. A block's
    index is the index of its first hop. All results are aux outputs. */
class TimeAlignedLoudnessMeter : public Algorithm<MultiChannel<Vector<float>>, NoInputOrOutput_t>
{
public:
    using Block = MultiChannel<Vector<float>>;
    using LayoutReference = ReferenceWrapper<const SurroundChannelLayout>;
    using IndexRange = Range<int>;

    // Needed at prepare, fixed afterwards.
    static const Parameter<float>& sampleRate();
    static const Parameter<LayoutReference>& channelLayout();
    static const Parameter<unsigned int>& hopSize();
    static const Parameter<unsigned int>& numHopsPerBlock();
    static const Parameter<float>& absoluteGatingThresholdInLUFS();
    /** At most 0 (minus infinity allowed); a positive gate would leave nothing to average. */
    static const Parameter<float>& relativeGatingThresholdInLU();
    static const OptionalParameter<unsigned int>& resultResolutionInDecimalPlaces();
    static const OptionalParameter<bool>& disableKFilter();

    // Changed while prepared.
    static const Parameter<int>& timeIndexOfNextInput();
    static const Parameter<bool>& resetTimeIndexRangeOfModifiedInstantaneousLoudness();
    static const Parameter<bool>& resetTimeIndexRangeOfContinuousModifiedInstantaneousLoudness();

    // Aux outputs.
    static const Parameter<float>& integratedLoudnessInLUFS();
    static const Parameter<float>& gatingThesholdInLUFS();
    static const Parameter<Range<float>>& loudnessRangeInLUFS();
    static const Parameter<float>& latestInstantaneousLoudnessInLUFS();
    static const Parameter<float>& maxInstantaneousLoudnessInLUFS();
    static const Parameter<optional<IndexRange>>& timeIndexRangeOfModifiedInstantaneousLoudness();
    static const Parameter<optional<IndexRange>>& timeIndexRangeOfContiniousModifiedInstantaneousLoudness();
    static const Parameter<ReferenceWrapper<const LoudnessHistogram>>& loudnessHistogram();

    explicit TimeAlignedLoudnessMeter (std::string instanceName = {});
    TimeAlignedLoudnessMeter (const TimeAlignedLoudnessMeter&) = delete;
    TimeAlignedLoudnessMeter& operator= (const TimeAlignedLoudnessMeter&) = delete;
    ~TimeAlignedLoudnessMeter() override;

    /** As the framework's prepare; when it fails part-way (a grid that cannot be built for gates of
        minus infinity, which canPrepare accepts), the children are released again, so the meter can
        be prepared anew. Failures other than memory exhaustion arrive as CannotPrepare. */
    void prepare (const ParameterMap& parameterMap, bool resetAfterPrepare) override;

    /** Exactly hopSize samples per channel of the layout. */
    Specification<Block> getMaximumInputSpecification() const override;
    Specification<Block> getInputSpecification() const override;

    void process (const Block& input, NoInputOrOutput_t& output) override;

    /** (block index, loudness in LUFS) in index order; valid as long as the meter lives. */
    const TimeIndexedList<float>& getInstantaneousLoudnessList() const noexcept { return blockLoudness; }

    // State: the hop energies and the latest loudness; everything else is derived again on restore.
    std::uint64_t getStateSize() const;
    /** False, with the writer back where it was, when the state does not fit. */
    bool writeState (BinaryData::Writer& writer, ProgressChangeCallback* callback) const;
    /** On a meter prepared (and reset) with the stored parameters. False, with the reader back where it
        was, when the bytes end early or cannot be decoded. */
    bool restoreState (BinaryData::Reader& reader, ProgressChangeCallback* callback);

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
    /** The blocks around the hop just written (Algorithm of one hop, from step 4 on). */
    void computeBlocksAroundLatestHop();
    float loudnessOfBlock (double energySum) const;
    /** Writes at the block list's next index, moving a replaced value out of the histogram. */
    void storeBlockLoudness (float loudness);
    void clearCachedResults();
    /** Count a block in the histogram or take it out, keeping the count at or above the absolute gate
        in step with the bins so that the gate check needs no pass over them. */
    void countBlock (float loudness);
    void uncountBlock (float loudness);

    MultiChannelKFilter kFilterWrapper;
    Block kWeightedHop;
    InstantaneousEnergyProcessor energyProcessor;
    TimeIndexedList<float> hopEnergies;
    TimeIndexedList<float> blockLoudness;
    LoudnessHistogram histogram;
    std::int32_t hopSizeInSamples = 0;
    std::int32_t hopsPerBlock = 0;
    std::int32_t blockSizeInSamples = 0;
    float absoluteGate = 0.0f;
    std::int32_t absoluteGateBin = 0;
    std::int64_t blocksAtOrAboveAbsoluteGate = 0;
    float relativeGate = 0.0f;
    bool kFilterDisabled = false;
    optional<float> integratedLoudness;
    optional<float> gatingThreshold;
    optional<Range<float>> loudnessRange;
    optional<float> latestLoudness;
    optional<float> maxLoudness;
};

} // namespace vantor::Metering
