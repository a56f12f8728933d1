/*
 * Measures the loudness of speech only. Each input block is remapped to its speech channels and
 * resampled to 16 kHz for a speech classifier, which runs per channel or, for the stereo layout,
 * on a mono mix. The remapped samples wait in a queue until the classifier block covering the same
 * time has been judged, and channels judged not speech are zeroed before the integrated and range
 * meters see them. restartAt places the loudness time line on the converter's block grid, allowing
 * for the resampler's prefill and whole classifier blocks of latency. speechHistory keeps one
 * verdict per block index, so a block index measured again replaces its earlier verdict in the
 * speech-content count. prepareChild's branches read members that earlier branches set, so the
 * children must be prepared in the order the constructor adds them.
 */
#include "metering/SpeechGatedLoudnessMeterWithHistory.h"

#include "framework/AlgorithmExceptions.h"
#include "framework/Resampler.h"
#include "framework/Validator.h"
#include "metering/SpeechClassifier.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>

namespace vantor::Metering
{

namespace
{
using Class = SpeechClassifierBase::Class;
using ResamplerParameters = Resample::Resampler::Parameters;
using ResamplerRuntime = Resample::MultiChannelResampler::RuntimeParameters;

// Every speech channel is resampled to this rate before classification, and the classifier block
// duration is its fixed block length divided by this rate.
constexpr float classifierSampleRate = 16000.0f;
// Used by both checkChild and prepareChild, so the check tests the same resampler that prepare
// builds.
constexpr int interpolatorLength = 3;
// The range meter measures short-term loudness on hops of 0.1 s, gated as loudness range is.
constexpr unsigned int rangeHopsPerBlock = 30;
// These gates go to the range meter both in checkChild and in prepareChild; neither is taken from
// the caller's parameters.
constexpr float rangeAbsoluteGate = -70.0f;
constexpr float rangeRelativeGate = -20.0f;

// Reported by checkParameters, checkChild and prepareChild alike, because SpeechChannels indexes
// the mask once per layout channel.
const char* const maskSizeMessage = "speechChannelMask must have one entry per channel of channelLayout";
// Set by canProcess while flushed is true; only a startTimeOfNextInputInSamples change clears it.
const char* const flushedMessage = "Instance was just flushed. New start time needs to be provided.";
const char* const resamplerNeedsClassifier =
    "Resampler cannot be prepared when SpeechClassifier cannot be prepared.";
const char* const meterNeedsClassifier =
    "TimeAlignedLoudnessMeter cannot be prepared when SpeechClassifier cannot be prepared.";

/** The speech channels of a layout, in order, with their names and positions, and where each comes from. */
struct SpeechChannels
{
    // With allChannels true the mask is not read and every channel is kept. Otherwise the mask
    // must have at least one entry per layout channel. routing[k] is the input channel that feeds
    // output channel k: for a five-channel layout and mask {1,0,1,0,0}, routing is {0,2}.
    SpeechChannels (const SurroundChannelLayout& layout, const std::vector<bool>& mask, bool allChannels)
        : layout ("remappedChannelLayout", {}, {})
    {
        std::vector<MultiChannelLayout::ChannelDescription> descriptions;
        std::vector<optional<SurroundChannelLayout::Position>> positions;
        for (int i = 0; i < layout.getNumChannels(); ++i)
        {
            if (!allChannels && !mask[static_cast<std::size_t> (i)])
                continue;
            descriptions.emplace_back (layout.getChannelName (i), layout.getChannelShortName (i));
            positions.push_back (layout.getChannelPosition (i));
            routing.push_back (i);
        }
        this->layout =
            SurroundChannelLayout ("remappedChannelLayout", std::move (descriptions), std::move (positions));
    }

    SurroundChannelLayout layout;
    std::vector<int> routing;
};

// Only an exact length match passes, so a mask that is too long is refused as well as one that is
// too short.
bool maskFits (const std::vector<bool>& mask, const SurroundChannelLayout& layout)
{
    return static_cast<int> (mask.size()) == layout.getNumChannels();
}

// Turns an exception derived from std::exception, thrown while the check runs, into a failed
// result that carries its message. Any other exception passes through.
CheckResult checkOf (const std::function<CheckResult()>& check)
{
    try
    {
        return check();
    }
    catch (const std::exception& e)
    {
        return CheckResult (false, e.what());
    }
}

// The test is written as a negation so that NaN, for which both comparisons are false, also
// throws. The bounds are the int32 limits, so an in-range index converts without wrapping.
std::int32_t toIndex (double index)
{
    if (!(index >= -2147483648.0 && index <= 2147483647.0))
        throw std::invalid_argument ("timeInSamples causes block index overflow");
    return static_cast<std::int32_t> (index);
}
} // namespace

// Declarations ------------------------------------------------------------------------------------

const Parameter<float>& SpeechGatedLoudnessMeterWithHistory::sampleRate()
{
    // Each declaration is a function-local static built on the first call, so every call returns
    // the same object, and its getName() is what the parameter-change and aux-output methods
    // compare names against.
    static const Parameter<float> declaration ("sampleRate", new IsGreaterThan<float> (0.0f));
    return declaration;
}

const Parameter<SpeechGatedLoudnessMeterWithHistory::LayoutReference>&
SpeechGatedLoudnessMeterWithHistory::channelLayout()
{
    // A layout needs at least one channel. isStereoMode compares this reference by address with
    // the shared stereo layout.
    static const Parameter<LayoutReference> declaration (
        "channelLayout", new NumChannelsIsGreaterOrEqualThan<const SurroundChannelLayout> (1));
    return declaration;
}

const Parameter<std::vector<bool>>& SpeechGatedLoudnessMeterWithHistory::speechChannelMask()
{
    // No validator here: checkParameters checks that the mask's length matches the layout.
    static const Parameter<std::vector<bool>> declaration ("speechChannelMask");
    return declaration;
}

const Parameter<SpeechClassifierFactory>& SpeechGatedLoudnessMeterWithHistory::classifierFactory()
{
    static const Parameter<SpeechClassifierFactory> declaration ("classifierFactory");
    return declaration;
}

const Parameter<unsigned int>& SpeechGatedLoudnessMeterWithHistory::maxInputBlockSize()
{
    // checkParameters also caps this at 2^24 samples, so the casts to int in checkChild and
    // prepareChild cannot overflow.
    static const Parameter<unsigned int> declaration ("maxInputBlockSize",
                                                      new IsGreaterThan<unsigned int> (0u));
    return declaration;
}

const Parameter<float>& SpeechGatedLoudnessMeterWithHistory::absoluteGatingThresholdInLUFS()
{
    // Minus infinity is refused. The value becomes both the integrated meter's absolute gate and
    // the gate passed to getIntegratedLoudness.
    static const Parameter<float> declaration (
        "absoluteGatingThresholdInLUFS", new IsGreaterThan<float> (-std::numeric_limits<float>::infinity()));
    return declaration;
}

const OptionalParameter<unsigned int>& SpeechGatedLoudnessMeterWithHistory::resultResolutionInDecimalPlaces()
{
    // Defaults to one decimal place; zero is refused. The same value is passed to both meters.
    static const OptionalParameter<unsigned int> declaration ("resultResolutionInDecimalPlaces", 1u,
                                                              new IsGreaterThan<unsigned int> (0u));
    return declaration;
}

const OptionalParameter<bool>& SpeechGatedLoudnessMeterWithHistory::disableKFilter()
{
    static const OptionalParameter<bool> declaration ("disableKFilter", false);
    return declaration;
}

const OptionalParameter<bool>& SpeechGatedLoudnessMeterWithHistory::disableSpeechClassifier()
{
    // When set, the classifiers still run, but every verdict is overwritten with speech, and
    // speechContentInPercent reports itself unavailable.
    static const OptionalParameter<bool> declaration ("disableSpeechClassifier", false);
    return declaration;
}

const Parameter<std::int64_t>& SpeechGatedLoudnessMeterWithHistory::startTimeOfFirstBlockInSamples()
{
    // Sets the origin of the block grid. checkParameterChange applies it only before the first
    // input has been processed.
    static const Parameter<std::int64_t> declaration ("startTimeOfFirstBlockInSamples");
    return declaration;
}

const Parameter<std::int64_t>& SpeechGatedLoudnessMeterWithHistory::startTimeOfNextInputInSamples()
{
    // Any value other than the time the stream already stands at restarts the stream at that time.
    static const Parameter<std::int64_t> declaration ("startTimeOfNextInputInSamples");
    return declaration;
}

const Parameter<float>& SpeechGatedLoudnessMeterWithHistory::integratedLoudnessInLUFS()
{
    static const Parameter<float> declaration ("integratedLoudnessInLUFS");
    return declaration;
}

const Parameter<Range<float>>& SpeechGatedLoudnessMeterWithHistory::loudnessRangeInLUFS()
{
    static const Parameter<Range<float>> declaration ("loudnessRangeInLUFS");
    return declaration;
}

const Parameter<float>& SpeechGatedLoudnessMeterWithHistory::speechContentInPercent()
{
    static const Parameter<float> declaration ("speechContentInPercent");
    return declaration;
}

// Construction ------------------------------------------------------------------------------------

SpeechGatedLoudnessMeterWithHistory::SpeechGatedLoudnessMeterWithHistory (std::string instanceName)
    : Algorithm ("SpeechGatedLoudnessMeterWithHistory", std::move (instanceName)),
      speechLayout (SurroundChannelLayout::getEmptyLayout()), remapper (std::string()),
      resampler (std::string()), classifierWrapper (std::string()),
      integratedMeter ("IntegratedLoudnessMeter"), rangeMeter ("LoudnessRangeMeter")
{
    addRuntimeParameter (sampleRate());
    addRuntimeParameter (channelLayout());
    addRuntimeParameter (speechChannelMask());
    addRuntimeParameter (classifierFactory());
    addRuntimeParameter (maxInputBlockSize());
    addRuntimeParameter (absoluteGatingThresholdInLUFS());
    addRuntimeParameter (resultResolutionInDecimalPlaces());
    addRuntimeParameter (disableKFilter());
    addRuntimeParameter (disableSpeechClassifier());
    addRuntimeParameter (startTimeOfFirstBlockInSamples());
    addRuntimeParameter (startTimeOfNextInputInSamples());
    addAuxOutput (integratedLoudnessInLUFS());
    addAuxOutput (loudnessRangeInLUFS());
    addAuxOutput (speechContentInPercent());

    // prepareChild's branches depend on one another in this order: the remapper sets stereoMode
    // and speechLayout, the wrapper sets classifierBlockSize, the resampler sets prefillSize, and
    // the integrated meter sets hopSize.
    addChild (&remapper, ChildOptions::none);
    addChild (&classifierWrapper, ChildOptions::none);
    addChild (&resampler, ChildOptions::none);
    addChild (&integratedMeter, ChildOptions::none);
    addChild (&rangeMeter, ChildOptions::none);
}

SpeechGatedLoudnessMeterWithHistory::~SpeechGatedLoudnessMeterWithHistory() = default;

// Preparing ---------------------------------------------------------------------------------------

bool SpeechGatedLoudnessMeterWithHistory::isStereoMode (const ParameterMap& parameterMap) const
{
    // Only the shared stereo layout object itself selects stereo mode; an equal layout held
    // elsewhere does not. In stereo mode every channel is kept, and one mono verdict gates both
    // channels.
    return &parameterMap.get (channelLayout(), this).get() == &SurroundChannelLayout::getStereoLayout();
}

CheckResult SpeechGatedLoudnessMeterWithHistory::checkParameters (const ParameterMap& parameterMap) const
{
    CheckResult result = Algorithm::checkParameters (parameterMap);
    // The mask is read per channel of the layout: one that is too short would be read past its end.
    const auto layoutCheck = parameterMap.check<LayoutReference> (channelLayout(), this);
    const auto maskCheck = parameterMap.check<std::vector<bool>> (speechChannelMask(), this);
    result.merge (channelLayout().getName(), layoutCheck);
    result.merge (speechChannelMask().getName(), maskCheck);
    if (layoutCheck.success() && maskCheck.success() &&
        !maskFits (parameterMap.get (speechChannelMask(), this),
                   parameterMap.get (channelLayout(), this).get()))
        result.addError (maskSizeMessage);

    const auto maxBlockCheck = parameterMap.check<unsigned int> (maxInputBlockSize(), this);
    result.merge (maxInputBlockSize().getName(), maxBlockCheck);
    // 1 << 24 is 16777216 samples.
    if (maxBlockCheck.success() && parameterMap.get (maxInputBlockSize(), this) > (1u << 24))
        result.addError ("maxInputBlockSize must not exceed " + std::to_string (1 << 24));
    return result;
}

CheckResult SpeechGatedLoudnessMeterWithHistory::checkChild (const ParameterMap& parameterMap,
                                                             AlgorithmBase* child) const
{
    // Reads the parameters without checking them, so it relies on checkParameters having passed.
    // The mask length is tested again because SpeechChannels would read past the end of a short
    // mask.
    const SurroundChannelLayout& layout = parameterMap.get (channelLayout(), this).get();
    const std::vector<bool> mask = parameterMap.get (speechChannelMask(), this);
    if (!maskFits (mask, layout))
        return CheckResult (false, maskSizeMessage);
    // The children cannot be asked before their first prepare (the wrapper has no classifiers yet), so
    // temporary instances are, with the speech channels as the mask gives them.
    const SpeechChannels channels (layout, mask, false);
    const float fs = parameterMap.get (sampleRate(), this);
    const SpeechClassifierFactory factory = parameterMap.get (classifierFactory(), this);

    ParameterMap classifierParameters;
    classifierParameters.set (SpeechClassifier::classifierFactory(), factory);
    classifierParameters.set (SpeechClassifier::sampleRate(), classifierSampleRate);
    // The classifier itself is only asked when it is prepared, so a temporary one is.
    auto checkClassifier = [&]
    {
        SpeechClassifier temporary{std::string()};
        CheckResult result = temporary.canPrepare (classifierParameters);
        if (result.success())
            result = checkOf (
                [&]
                {
                    temporary.prepare (classifierParameters, true);
                    return CheckResult (true);
                });
        return result;
    };

    if (child == &remapper)
    {
        ParameterMap remapperParameters;
        remapperParameters.set (ChannelRemapper::Parameters::inputChannelLayout(),
                                ReferenceWrapper<const MultiChannelLayout> (layout));
        remapperParameters.set (ChannelRemapper::Parameters::outputChannelLayout(),
                                ReferenceWrapper<const MultiChannelLayout> (channels.layout));
        remapperParameters.set (ChannelRemapper::Parameters::channelRouting(), channels.routing);
        return remapper.canPrepare (remapperParameters);
    }
    if (child == &classifierWrapper)
        return checkClassifier();

    // Safe to cast to int only because checkParameters limits the value to 2^24.
    const int maxBlock = static_cast<int> (parameterMap.get (maxInputBlockSize(), this));
    if (child == &resampler)
    {
        // The resampler and both meters only make sense with a working classifier, so a failing
        // classifier fails them too, with their own message.
        if (!checkClassifier().success())
            return CheckResult (false, resamplerNeedsClassifier);
        ParameterMap resamplerParameters;
        resamplerParameters.set (ResamplerParameters::inputSampleRate(), fs);
        resamplerParameters.set (ResamplerParameters::outputSampleRate(), classifierSampleRate);
        resamplerParameters.set (ResamplerParameters::useFixedInputBlockSize(), true);
        resamplerParameters.set (ResamplerParameters::maxFixedBlockSize(), maxBlock);
        resamplerParameters.set (ResamplerParameters::interpolatorLength(), interpolatorLength);
        resamplerParameters.set (Resample::MultiChannelResampler::Parameters::numChannels(),
                                 speechLayout.getNumChannels());
        CheckResult result = Resample::MultiChannelResampler (std::string()).canPrepare (resamplerParameters);
        // The per-channel resampler tests the rates and block sizes, which the multi-channel one does not.
        result &= Resample::Resampler (std::string()).canPrepare (resamplerParameters);
        return result;
    }

    // Children other than the five named here fall through to the base class check.
    if (child != &integratedMeter && child != &rangeMeter)
        return Algorithm::checkChild (parameterMap, child);
    if (!checkClassifier().success())
        return CheckResult (false, meterNeedsClassifier);

    // The classifier's block length decides the loudness block length.
    SpeechClassifier temporaryClassifier{std::string()};
    const CheckResult prepared = checkOf (
        [&]
        {
            temporaryClassifier.prepare (classifierParameters, true);
            return CheckResult (true);
        });
    if (!prepared.success())
        return prepared;
    const int blockSize = temporaryClassifier.getInputSpecification().getFixedNumElements();
    const auto hop = static_cast<unsigned int> (std::floor (double (blockSize) / classifierSampleRate * fs));
    const auto decimals = parameterMap.get (resultResolutionInDecimalPlaces(), this);
    const bool bypass = parameterMap.get (disableKFilter(), this);

    if (child == &integratedMeter)
    {
        using M = TimeAlignedLoudnessMeter;
        ParameterMap m;
        m.set (M::sampleRate(), fs);
        m.set (M::channelLayout(), cref (channels.layout));
        m.set (M::hopSize(), static_cast<unsigned int> (blockSize));
        m.set (M::numHopsPerBlock(), 1u);
        m.set (M::absoluteGatingThresholdInLUFS(), -std::numeric_limits<float>::infinity());
        m.set (M::relativeGatingThresholdInLU(), -std::numeric_limits<float>::infinity());
        CheckResult result = M (std::string()).canPrepare (m);
        // The meter as it will be prepared, so that prepare does not fail half-way.
        m.set (M::hopSize(), hop);
        m.set (M::absoluteGatingThresholdInLUFS(), parameterMap.get (absoluteGatingThresholdInLUFS(), this));
        m.set (M::relativeGatingThresholdInLU(), 0.0f);
        m.set (M::resultResolutionInDecimalPlaces(), decimals);
        m.set (M::disableKFilter(), bypass);
        result &= M (std::string()).canPrepare (m);
        return result;
    }

    using R = LoudnessMeterWithHistory;
    ParameterMap m;
    m.set (R::sampleRate(), classifierSampleRate);
    m.set (R::channelLayout(), cref (channels.layout));
    // 1600 samples are 0.1 s at 16 kHz, matching the range meter's hops of 0.1 s.
    m.set (R::hopSize(), 1600u);
    m.set (R::numHopsPerBlock(), rangeHopsPerBlock);
    m.set (R::maxInputBlockSize(), static_cast<unsigned int> (blockSize));
    m.set (R::absoluteGatingThresholdInLUFS(), rangeAbsoluteGate);
    m.set (R::relativeGatingThresholdInLU(), rangeRelativeGate);
    CheckResult result = R (std::string()).canPrepare (m);
    // These are the range meter's real settings: the input rate, a hop of fs * 0.1 truncated, and
    // one loudness hop as its largest input block.
    m.set (R::sampleRate(), fs);
    m.set (R::hopSize(), static_cast<unsigned int> (std::trunc (fs * 0.1f)));
    m.set (R::maxInputBlockSize(), hop);
    m.set (R::resultResolutionInDecimalPlaces(), decimals);
    m.set (R::disableKFilter(), bypass);
    result &= R (std::string()).canPrepare (m);
    return result;
}

void SpeechGatedLoudnessMeterWithHistory::prepare (const ParameterMap& parameterMap, bool resetAfterPrepare)
{
    try
    {
        // A failure here can leave some children prepared, which the handler below releases.
        Algorithm::prepare (parameterMap, resetAfterPrepare);
    }
    catch (const std::exception&)
    {
        // Children prepared before the failure would refuse the next prepare as "already prepared".
        if (!isPrepared())
        {
            for (auto* child : getChildren())
                child->release();
            onRelease();
        }
        throw;
    }
}

void SpeechGatedLoudnessMeterWithHistory::prepareChild (const ParameterMap& parameterMap,
                                                        AlgorithmBase* child)
{
    const float fs = parameterMap.get (sampleRate(), this);
    const int maxBlock = static_cast<int> (parameterMap.get (maxInputBlockSize(), this));

    if (child == &remapper)
    {
        const SurroundChannelLayout& layout = parameterMap.get (channelLayout(), this).get();
        const std::vector<bool> mask = parameterMap.get (speechChannelMask(), this);
        // Checked again here because prepare may be called without checkParameters having been run
        // first.
        if (!maskFits (mask, layout))
            throw AlgorithmExceptions::InvalidParameterValue (this, speechChannelMask().getName(),
                                                              maskSizeMessage);
        // Read later by the classifier wrapper's branch and by measureBlocks, which mixes to mono
        // in this mode.
        stereoMode = isStereoMode (parameterMap);
        SpeechChannels channels (layout, mask, stereoMode);
        // The remapper, blocks and meters are given references to speechLayout, not to
        // channels.layout, because the local object goes away at the end of this branch.
        speechLayout = channels.layout;
        ParameterMap remapperParameters;
        remapperParameters.set (ChannelRemapper::Parameters::inputChannelLayout(),
                                ReferenceWrapper<const MultiChannelLayout> (layout));
        remapperParameters.set (ChannelRemapper::Parameters::outputChannelLayout(),
                                ReferenceWrapper<const MultiChannelLayout> (speechLayout));
        remapperParameters.set (ChannelRemapper::Parameters::channelRouting(), channels.routing);
        remapper.prepare (remapperParameters, true);
        remappedBlock.setLayout (speechLayout);
        // Holds one whole remapped input block. process writes its kept samples from the start of
        // this block.
        remappedBlock.prepare (NumElementsSpecification (maxBlock));
        // Keeps a pointer to the caller's layout object, which both input specifications return,
        // so that object must outlive the prepared state.
        inputLayout = &layout;
        maxBlockLength = maxBlock;
    }
    else if (child == &classifierWrapper)
    {
        classifierDisabled = parameterMap.get (disableSpeechClassifier(), this);
        // In stereo mode a single mono classifier judges the mix; otherwise there is one
        // classifier per speech channel, and the verdicts are read per channel.
        const MultiChannelLayout& classified =
            stereoMode ? static_cast<const MultiChannelLayout&> (SurroundChannelLayout::getMonoLayout())
                       : static_cast<const MultiChannelLayout&> (speechLayout);
        std::vector<ClassifierWrapper::ChannelAlgorithm*> classifiers;
        // If making a classifier or setAlgorithms throws, every classifier made so far is deleted
        // here and the exception passed on.
        try
        {
            for (int i = 0; i < classified.getNumChannels(); ++i)
                classifiers.push_back (new SpeechClassifier (std::string()));
            classifierWrapper.setAlgorithms (classifiers, true);
        }
        catch (...)
        {
            for (auto* classifier : classifiers)
                delete classifier;
            throw;
        }
        ParameterMap wrapperParameters;
        wrapperParameters.set (SpeechClassifier::classifierFactory(),
                               parameterMap.get (classifierFactory(), this));
        wrapperParameters.set (SpeechClassifier::sampleRate(), classifierSampleRate);
        wrapperParameters.set (ClassifierWrapper::channelLayout(),
                               ReferenceWrapper<const MultiChannelLayout> (classified));
        classifierWrapper.prepare (wrapperParameters, true);

        const auto inputSpecification = classifierWrapper.getInputSpecification();
        classifierBlockSize = inputSpecification.getSamplesPerChannel().getFixedNumElements();
        // Takes its layout from the wrapper, so in stereo mode it is mono, unlike classifierBlock,
        // which has every speech channel.
        classifierInput.setLayout (inputSpecification.getChannelLayout());
        classifierInput.prepare (NumElementsSpecification (classifierBlockSize));
        classifierResult.setLayout (classified);
        // Until the first classification, every channel reads as speech.
        classifierResult.fill (Class::speech);
        const float latency = static_cast<float> (classifierWrapper.getLatency());
        // Rounded up to whole blocks: a latency of, say, 1500 samples with blocks of 1024 gives
        // 1.46, and so 2 blocks, which measureBlocks drops after each restart.
        classifierLatencyInBlocks = static_cast<std::int32_t> (
            std::lround (std::ceil (latency / static_cast<float> (classifierBlockSize))));
    }
    else if (child == &resampler)
    {
        ParameterMap resamplerParameters;
        resamplerParameters.set (ResamplerParameters::inputSampleRate(), fs);
        resamplerParameters.set (ResamplerParameters::outputSampleRate(), classifierSampleRate);
        resamplerParameters.set (ResamplerParameters::useFixedInputBlockSize(), true);
        // The resampler is prepared for inputs of up to maxBlock samples; process sets the actual
        // count before each call.
        resamplerParameters.set (ResamplerParameters::maxFixedBlockSize(), maxBlock);
        resamplerParameters.set (Resample::MultiChannelResampler::Parameters::numChannels(),
                                 speechLayout.getNumChannels());
        resamplerParameters.set (ResamplerParameters::interpolatorLength(), interpolatorLength);
        resampler.prepare (resamplerParameters, true);

        const int maxOutput =
            resampler.getMaximumOutputSpecification().getSamplesPerChannel().getFixedNumElements();
        // The first prefillSize remapped samples after a restart are handed to the resampler as
        // its prefill, and neither resampled nor measured.
        prefillSize = resampler.getAuxOutput (Resample::Resampler::AuxOutputs::numberOfPrefillSamples());
        // Room for one output block more than the stream needs, so that a classifier block completed a
        // sample before its loudness block never overflows the queue.
        resampledQueue.init (classifierBlockSize - 1 + 2 * maxOutput, speechLayout.getNumChannels(), 0);
        // Collects those prefill samples across as many process calls as needed.
        prefillBlock.setLayout (speechLayout);
        prefillBlock.prepare (NumElementsSpecification (prefillSize));
        resampledBlock.setLayout (speechLayout);
        resampledBlock.prepare (NumElementsSpecification (maxOutput));
        classifierBlock.setLayout (speechLayout);
        classifierBlock.prepare (NumElementsSpecification (classifierBlockSize));
    }
    else if (child == &integratedMeter)
    {
        // One loudness hop covers the same duration as one classifier block. The fractional hop
        // stays in the converter, so that block lengths can alternate between hopSize and hopSize
        // + 1.
        const double blockDuration = static_cast<double> (classifierBlockSize) / classifierSampleRate;
        const double hopD = blockDuration * fs;
        hopSize = static_cast<std::int32_t> (std::floor (hopD));
        absoluteGate = parameterMap.get (absoluteGatingThresholdInLUFS(), this);
        using M = TimeAlignedLoudnessMeter;
        ParameterMap m;
        m.set (M::sampleRate(), fs);
        m.set (M::channelLayout(), cref (speechLayout));
        m.set (M::hopSize(), static_cast<unsigned int> (hopSize));
        m.set (M::numHopsPerBlock(), 1u);
        m.set (M::absoluteGatingThresholdInLUFS(), absoluteGate);
        // A relative gate of 0 LU in the meter; getAuxOutputValue applies only the absolute gate
        // when it reads the histogram.
        m.set (M::relativeGatingThresholdInLU(), 0.0f);
        m.set (M::resultResolutionInDecimalPlaces(),
               parameterMap.get (resultResolutionInDecimalPlaces(), this));
        m.set (M::disableKFilter(), parameterMap.get (disableKFilter(), this));
        integratedMeter.prepare (m, true);
        // As for the resampled queue: samples waiting for a classification that comes a little late.
        loudnessQueue.init (2 * (prefillSize + 1) + hopSize + 2 * maxBlock, speechLayout.getNumChannels(), 0);
        loudnessBlock.setLayout (speechLayout);
        // One sample longer than the hop, because lengthOfNextLoudnessBlock can ask for hopSize +
        // 1 samples.
        loudnessBlock.prepare (NumElementsSpecification (hopSize + 1));
        // The grid starts at time 0; a change to startTimeOfFirstBlockInSamples moves its origin.
        converter.setup (fs, hopD, 0.0);
    }
    else if (child == &rangeMeter)
    {
        using R = LoudnessMeterWithHistory;
        // For example, 44100 Hz gives 4410 samples.
        rangeHopSize = static_cast<std::int32_t> (std::trunc (fs * 0.1f));
        ParameterMap m;
        m.set (R::sampleRate(), fs);
        m.set (R::channelLayout(), cref (speechLayout));
        m.set (R::hopSize(), static_cast<unsigned int> (rangeHopSize));
        m.set (R::numHopsPerBlock(), rangeHopsPerBlock);
        // measureBlocks feeds this meter exactly hopSize samples per call.
        m.set (R::maxInputBlockSize(), static_cast<unsigned int> (hopSize));
        m.set (R::absoluteGatingThresholdInLUFS(), rangeAbsoluteGate);
        m.set (R::relativeGatingThresholdInLU(), rangeRelativeGate);
        m.set (R::resultResolutionInDecimalPlaces(),
               parameterMap.get (resultResolutionInDecimalPlaces(), this));
        m.set (R::disableKFilter(), parameterMap.get (disableKFilter(), this));
        rangeMeter.prepare (m, true);
    }
    else
    {
        Algorithm::prepareChild (parameterMap, child);
    }
}

void SpeechGatedLoudnessMeterWithHistory::onReset()
{
    // The counts and both caches start over, so speechContentInPercent is 0 until a block is
    // classified.
    classifiedBlocks = 0;
    speechBlocks = 0;
    integratedCacheValid = false;
    rangeCacheValid = false;
    // Emptied first, so that its write position is the block index the restart gives the loudness meters.
    speechHistory.clear();
    // Restarts at time 0; a later startTimeOfNextInputInSamples change can restart the stream
    // elsewhere.
    restartAt (0);
    // Allows startTimeOfFirstBlockInSamples to move the grid again until the next input arrives.
    awaitingFirstInput = true;
    flushed = false;
}

void SpeechGatedLoudnessMeterWithHistory::onRelease()
{
    speechLayout = SurroundChannelLayout::getEmptyLayout();
    // Every work block is set to the empty layout with zero length, so nothing sized for the
    // released setup remains.
    for (Block* block : {&remappedBlock, &prefillBlock, &resampledBlock, &classifierBlock, &loudnessBlock})
    {
        block->setLayout (speechLayout);
        block->prepare (NumElementsSpecification (0));
    }
    resampledQueue.clear();
    loudnessQueue.clear();
    classifierResult.setLayout (speechLayout);
    // Both specifications return this layout, so after release they describe no channels and a
    // length of zero.
    inputLayout = &SurroundChannelLayout::getEmptyLayout();
    maxBlockLength = 0;
}

// Specifications ------------------------------------------------------------------------------------

Specification<SpeechGatedLoudnessMeterWithHistory::Block>
SpeechGatedLoudnessMeterWithHistory::getMaximumInputSpecification() const
{
    // The largest input has exactly maxBlockLength samples per channel.
    return Specification<Block> (*inputLayout,
                                 Specification<Vector<float>> (NumElementsSpecification (maxBlockLength)));
}

Specification<SpeechGatedLoudnessMeterWithHistory::Block>
SpeechGatedLoudnessMeterWithHistory::getInputSpecification() const
{
    // Inputs may have any length from 0 to maxBlockLength; std::max keeps the upper bound at 0 or
    // above.
    return Specification<Block> (*inputLayout,
                                 Specification<Vector<float>> (NumElementsSpecification (
                                     optional<int> (0), optional<int> (std::max (0, maxBlockLength)))));
}

CheckResult SpeechGatedLoudnessMeterWithHistory::canProcess (const Block& input,
                                                             const NoInputOrOutput_t& output) const
{
    CheckResult result = Algorithm::canProcess (input, output);
    // Added on top of the base class check, so a flushed instance refuses every input until it is
    // given a new start time.
    if (flushed)
        result.addError (flushedMessage);
    return result;
}

// Time grid and restarts ------------------------------------------------------------------------------

double SpeechGatedLoudnessMeterWithHistory::getClassifierBlockDuration() const noexcept
{
    return static_cast<double> (classifierBlockSize) / classifierSampleRate;
}

std::int64_t SpeechGatedLoudnessMeterWithHistory::compensateLatency (std::int64_t timeInSamples) const
{
    // remainder is how far into its block the time lies, so the delay is rounded up to reach that
    // block's end after the prefill and the dropped classifier blocks.
    double remainder = 0.0;
    converter.toBlockIndex (static_cast<double> (timeInSamples), remainder);
    const double delay =
        std::ceil (prefillSize + classifierLatencyInBlocks * converter.getHopSize() + remainder);
    // The whole delay is narrowed to int32 before it is subtracted.
    return timeInSamples - static_cast<std::int32_t> (delay);
}

std::int64_t SpeechGatedLoudnessMeterWithHistory::getLatencyInSamples (std::int64_t timeInSamples) const
{
    // Equal to the rounded-up delay that compensateLatency subtracts.
    return timeInSamples - compensateLatency (timeInSamples);
}

std::int64_t SpeechGatedLoudnessMeterWithHistory::getDelayedBlockEndTime (std::int64_t timeInSamples) const
{
    // Shifts the time by the same latency as restartAt, then returns the end of the first grid
    // block starting at or after it. With hop 2822.4, grid start 0 and a shifted time of 3000:
    // index 1 and remainder 177.6, so first is 2, and the end is ceil(8467.2) = 8468.
    double remainder = 0.0;
    const double delayed = static_cast<double> (timeInSamples) +
                           classifierLatencyInBlocks * converter.getHopSize() + prefillSize;
    const std::int32_t index = converter.toBlockIndex (delayed, remainder);
    const std::int64_t first = remainder > 0.0 ? std::int64_t (index) + 1 : index;
    return static_cast<std::int64_t> (std::ceil (static_cast<double> (first) * converter.getHopSize() +
                                                 converter.getStartTimeInSamples() + converter.getHopSize()));
}

SpeechGatedLoudnessMeterWithHistory::RestartPoint
SpeechGatedLoudnessMeterWithHistory::computeRestart (std::int64_t startTime) const
{
    // b is the start time shifted by the classifier's latency in blocks and by the resampler's
    // prefill.
    const double hopD = converter.getHopSize();
    const double b = static_cast<double> (startTime) + classifierLatencyInBlocks * hopD + prefillSize;
    double remainder = 0.0;
    const std::int32_t index = converter.toBlockIndex (b, remainder);
    // c is the distance from b forward to the next block boundary, or 0 when b lies on one. For
    // example, with hop 2822.4 and b = 3000: index 1, remainder 177.6, c = 2644.8, firstBlock 2.
    const double c = remainder > 0.0 ? hopD - remainder : 0.0;
    // b + c is the start of the next block; taking the index from the step avoids rounding back below it.
    RestartPoint point;
    point.firstBlock = remainder > 0.0 ? toIndex (double (index) + 1.0) : index;
    // The history and the block grid must be able to go on past the first block.
    toIndex (double (point.firstBlock) + classifierLatencyInBlocks + 1.0);
    // The whole part of c is dropped from the input before anything is queued: 2644 samples in the
    // example above.
    point.pendingSkip = static_cast<std::int32_t> (c);
    const double boundary = b + c;
    // The fraction of the boundary goes to the resampler: 5644.8 gives 0.8.
    point.fractionalOffset = static_cast<float> (boundary - std::trunc (boundary));
    return point;
}

void SpeechGatedLoudnessMeterWithHistory::restartAt (std::int64_t startTime)
{
    const RestartPoint point = computeRestart (startTime);

    // Both queues are set to no latency, and the resampler and classifiers are reset, so no
    // samples from before the restart reach the new time line.
    resampledQueue.setLatency (0);
    loudnessQueue.setLatency (0);
    resampler.reset();
    classifierWrapper.reset();
    expectedStart = startTime;
    // Read after the resampler's reset, so the prefill is gathered again from the first kept
    // samples.
    prefillOutstanding = resampler.getAuxOutput (Resample::Resampler::AuxOutputs::numberOfPrefillSamples());
    // The first classifierLatencyInBlocks verdicts after a restart come from the classifier's
    // history and are dropped.
    blocksToDrop = classifierLatencyInBlocks;
    pendingSkip = point.pendingSkip;
    resampler.setParameter (ResamplerRuntime::fractionalInputBlockOffset().getName(),
                            any (point.fractionalOffset));
    // The history and the integrated meter begin at the same block index, so each verdict lines up
    // with the block it gates.
    speechHistory.setNextIndex (point.firstBlock);
    integratedMeter.setParameter (TimeAlignedLoudnessMeter::timeIndexOfNextInput().getName(),
                                  any (int (point.firstBlock)));
    // The range meter follows on its own time line of hopSize samples per block, so that blocks measured
    // again replace what it holds for them instead of being counted a second time.
    rangeMeter.setParameter (LoudnessMeterWithHistory::startTimeOfNextInputInSamples().getName(),
                             any (std::int64_t (point.firstBlock) * hopSize));
}

std::int32_t SpeechGatedLoudnessMeterWithHistory::lengthOfNextLoudnessBlock() const
{
    // While blocks are still being dropped, the history index does not advance, so subtracting
    // blocksToDrop steps through the loudness blocks before the first block.
    const std::int64_t k = std::int64_t (speechHistory.getNextIndex()) - blocksToDrop;
    const double hopD = converter.getHopSize();
    const double start = converter.getStartTimeInSamples();
    // The length is the difference of the rounded-up boundaries of block k. With hop 2822.4 and
    // grid start 0, the lengths for k = 0 to 4 are 2823, 2822, 2823, 2822 and 2822.
    const double from = std::ceil (static_cast<double> (k) * hopD + start);
    const double to = std::ceil (static_cast<double> (k + 1) * hopD + start);
    return static_cast<std::int32_t> (to - from);
}

// Processing --------------------------------------------------------------------------------------

void SpeechGatedLoudnessMeterWithHistory::process (const Block& input, NoInputOrOutput_t&)
{
    // From here on, a change to startTimeOfFirstBlockInSamples is accepted but ignored.
    awaitingFirstInput = false;
    const std::int32_t n = input.getNumSamples();
    // The skip and the prefill may each span several calls. For example, n = 1000 with pendingSkip
    // 300 and prefillOutstanding 50 gives skip 300, pre 50 and rest 650.
    const std::int32_t skip = std::min (n, pendingSkip);
    pendingSkip -= skip;
    const std::int32_t pre = std::min (n - skip, prefillOutstanding);
    const std::int32_t rest = n - skip - pre;

    if (n - skip > 0)
    {
        auto remapped = remappedBlock.getSection (0, n - skip);
        // Only the samples after the skip are remapped, and they land at the start of
        // remappedBlock, so pre and rest index that block.
        remapper.processChecked (input.getSection (skip, n - skip), remapped);
        if (rest > 0)
            loudnessQueue.write (remappedBlock.getSection (pre, rest));
        if (pre > 0)
        {
            prefillBlock.getSection (prefillSize - prefillOutstanding, pre)
                .copyFrom (remappedBlock.getSection (0, pre));
            prefillOutstanding -= pre;
            // The resampler receives the prefill only once the whole prefill block has been
            // gathered.
            if (prefillOutstanding == 0)
                resampler.setParameter (ResamplerRuntime::prefillSamples().getName(),
                                        any (ReferenceWrapper<const Block> (prefillBlock)));
        }
        if (rest > 0)
        {
            // The resampler's fixed block size is set to this call's count before the output
            // length is read from its specification.
            resampler.setParameter (ResamplerRuntime::fixedBlockSize().getName(), any (int (rest)));
            const int numOutput =
                resampler.getOutputSpecification().getSamplesPerChannel().getFixedNumElements();
            auto resampled = resampledBlock.getSection (0, numOutput);
            resampler.processChecked (remappedBlock.getSection (pre, rest), resampled);
            resampledQueue.write (resampled);
            measureBlocks();
        }
    }
    // The stream's own clock counts every sample, skipped ones included, so a later start time
    // equal to it means the stream continues.
    expectedStart += n;
}

void SpeechGatedLoudnessMeterWithHistory::measureBlocks()
{
    std::int32_t q = lengthOfNextLoudnessBlock();
    // Each pass pairs one classifier block with the loudness block of the same time, and runs only
    // when both are complete.
    while (resampledQueue.hasAvailable (classifierBlockSize) && loudnessQueue.hasAvailable (q))
    {
        auto block = loudnessBlock.getSection (0, q);
        loudnessQueue.read (block);
        // In stereo mode every speech channel is read and mixed into the single classifier
        // channel.
        if (stereoMode)
        {
            resampledQueue.read (classifierBlock);
            auto mono = classifierInput[0];
            classifierBlock.mixToMono (mono);
        }
        else
        {
            resampledQueue.read (classifierInput);
        }
        classifierWrapper.processChecked (classifierInput, classifierResult);

        // The loudness block has already been read, so dropping it here discards that block
        // without measuring it.
        if (blocksToDrop > 0)
        {
            // The classifier is still filling its history: neither its answer nor the block count.
            --blocksToDrop;
            q = lengthOfNextLoudnessBlock();
            continue;
        }
        if (classifierDisabled)
            classifierResult.fill (Class::speech);

        bool isSpeech = false;
        // In stereo mode one verdict zeroes or keeps all channels; otherwise each channel judged
        // not speech is zeroed on its own, and the block counts as speech if any channel is
        // speech.
        if (stereoMode)
        {
            isSpeech = classifierResult[0] == Class::speech;
            if (!isSpeech)
                block.fill (0.0f);
        }
        else
        {
            for (std::int32_t c = 0; c < classifierResult.getNumChannels(); ++c)
            {
                if (classifierResult[c] == Class::speech)
                    isSpeech = true;
                else
                    block[c].fill (0.0f);
            }
        }

        // A returned value means this block index was classified before, after a restart to an
        // earlier time, so its old verdict is taken back out of the counts.
        const auto replaced = speechHistory.write (isSpeech);
        ++classifiedBlocks;
        if (isSpeech)
            ++speechBlocks;
        if (replaced.has_value())
        {
            --classifiedBlocks;
            if (*replaced)
                --speechBlocks;
        }

        // Only the first hopSize samples reach the meters; the extra sample of a hopSize + 1 block
        // is read from the queue and left out.
        const auto measured = loudnessBlock.getSection (0, hopSize);
        integratedMeter.processChecked (measured, NoInputOrOutput);
        rangeMeter.processChecked (measured, NoInputOrOutput);
        q = lengthOfNextLoudnessBlock();
        // Every measured block makes both cached aux outputs stale.
        integratedCacheValid = false;
        rangeCacheValid = false;
    }
}

void SpeechGatedLoudnessMeterWithHistory::flush()
{
    // The restore has restarted the stream at the stored time, so the queues hold nothing. Nothing is
    // fed through the meters here: what they measured must stay as it was stored.
    resampledQueue.setLatency (0);
    loudnessQueue.setLatency (0);
    flushed = true;
}

// Parameter changes -------------------------------------------------------------------------------

CheckResultAndFlag SpeechGatedLoudnessMeterWithHistory::checkParameterChange (const std::string& name,
                                                                              const any& value)
{
    if (name == startTimeOfFirstBlockInSamples().getName())
    {
        const auto start = any_cast<std::int64_t> (value);
        // After the first input the grid stays where it is; the change is accepted without effect.
        if (!awaitingFirstInput)
            return CheckResultAndFlag (true);
        // A grid on which the stream's own start has no block index would fail every later restart.
        const BlockIndexConverter previous = converter;
        converter.setup (converter.getSampleRate(), converter.getHopSize(), static_cast<double> (start));
        try
        {
            // Only a test: if the stream's expected start cannot be given a block index on the new
            // grid, the old grid is restored and the exception passed on.
            computeRestart (expectedStart);
        }
        catch (const std::invalid_argument&)
        {
            converter = previous;
            throw;
        }
        return CheckResultAndFlag (CheckResult (true), true);
    }
    if (name == startTimeOfNextInputInSamples().getName())
    {
        const auto start = any_cast<std::int64_t> (value);
        // After a restore every start time restarts the stream, also the one it stood at.
        if (hasProcessed() && start == expectedStart && !flushed)
            return CheckResultAndFlag (CheckResult (true), true);
        // Any other start restarts the queues, the resampler, the classifiers and the block
        // indices at that time.
        restartAt (start);
        flushed = false;
        return CheckResultAndFlag (CheckResult (true), true);
    }
    return CheckResultAndFlag (true);
}

// Aux outputs -------------------------------------------------------------------------------------

CheckResultAndFlag SpeechGatedLoudnessMeterWithHistory::checkAuxOutput (const std::string& name,
                                                                        const std::type_info*) const
{
    if (name == integratedLoudnessInLUFS().getName())
    {
        // Available exactly when the child meter can give its own integrated loudness.
        const auto& child = TimeAlignedLoudnessMeter::integratedLoudnessInLUFS();
        return CheckResultAndFlag (
            integratedMeter.canComputeAuxOutput (child.getName(), &child.getType()).result, true);
    }
    if (name == loudnessRangeInLUFS().getName())
    {
        const auto& child = LoudnessMeterWithHistory::loudnessRangeInLUFS();
        return CheckResultAndFlag (rangeMeter.canComputeAuxOutput (child.getName(), &child.getType()).result,
                                   true);
    }
    // Unavailable while the classifier is disabled, since every verdict would then be speech.
    if (name == speechContentInPercent().getName())
        return CheckResultAndFlag (classifierDisabled ? CheckResult (false, "Speech classifier is disabled")
                                                      : CheckResult (true),
                                   true);
    return unsupportedAuxOutput();
}

any SpeechGatedLoudnessMeterWithHistory::getAuxOutputValue (const std::string& name)
{
    if (name == integratedLoudnessInLUFS().getName())
    {
        // The cache lasts until measureBlocks measures another block.
        if (!integratedCacheValid)
        {
            const auto& histogramOutput = TimeAlignedLoudnessMeter::loudnessHistogram();
            const auto check =
                integratedMeter.canComputeAuxOutput (histogramOutput.getName(), &histogramOutput.getType());
            if (!check.success())
                throw AlgorithmExceptions::CannotComputeAuxOutput (&integratedMeter, check.getMessage());
            const auto histogram = any_cast<ReferenceWrapper<const LoudnessHistogram>> (
                integratedMeter.computeAuxOutput (histogramOutput.getName()));
            // The absolute gate only: the meter's own relative gate of 0 LU does not enter it.
            integratedCache = histogram.get().getIntegratedLoudness (absoluteGate);
            integratedCacheValid = true;
        }
        return any (integratedCache);
    }
    if (name == loudnessRangeInLUFS().getName())
    {
        if (!rangeCacheValid)
        {
            const auto& rangeOutput = LoudnessMeterWithHistory::loudnessRangeInLUFS();
            const auto check = rangeMeter.canComputeAuxOutput (rangeOutput.getName(), &rangeOutput.getType());
            if (!check.success())
                throw AlgorithmExceptions::CannotComputeAuxOutput (&rangeMeter, check.getMessage());
            const auto range = any_cast<Range<float>> (rangeMeter.computeAuxOutput (rangeOutput.getName()));
            // The range is cached field by field, so that an end missing from the child's range is
            // still missing when it is returned.
            rangeCacheLowPresent = range.hasStart();
            rangeCacheLow = range.getStart().value_or (0.0f);
            rangeCacheHighPresent = range.hasEnd();
            rangeCacheHigh = range.getEnd().value_or (0.0f);
            rangeCacheValid = true;
        }
        return any (
            Range<float> (rangeCacheLowPresent ? optional<float> (rangeCacheLow) : optional<float>(),
                          rangeCacheHighPresent ? optional<float> (rangeCacheHigh) : optional<float>()));
    }
    if (name == speechContentInPercent().getName())
    {
        // 0 before any block has been classified, which also avoids dividing by zero.
        if (classifiedBlocks == 0)
            return any (0.0f);
        // Blocks taken back on replacement are not counted: 30 speech blocks out of 40 give 75.
        return any (static_cast<float> (speechBlocks) * 100.0f / static_cast<float> (classifiedBlocks));
    }
    return Algorithm::getAuxOutputValue (name);
}

} // namespace vantor::Metering
