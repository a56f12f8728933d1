/*
 * Checks the name constants: the StateKeys identifiers used in state trees, and the
 * RealtimeParameterIdentifier names of measured values. Key texts must match exactly. Each
 * constant is built once and can be read during static initialisation. A decoration pattern
 * replaces '@' with each base name, and decorations can be stacked and removed again. A
 * ';'-separated text is split into names. RealtimeParameters starts its members at known defaults
 * and builds per-channel lists named with a "[n]" decoration.
 */
#include "engine/StateKeys.h"
#include "engine/RealtimeParameters.h"

#include <gtest/gtest.h>

namespace Names = RealtimeParameterIdentifiers;

namespace
{
// A key and a value name with the same text are different kinds of constant.
static_assert (!std::is_convertible<juce::Identifier, RealtimeParameterIdentifier>::value, "");
// The two kinds don't convert into each other, so passing a state key where a value name is
// expected fails to compile.
static_assert (!std::is_convertible<RealtimeParameterIdentifier, juce::Identifier>::value, "");

// Read during this file's static initialisation, whatever order the files start in.
const juce::String nameReadAtStartUp = Names::truePeakHoldPpm().getShortestName();
// These initialisers run before main and may run before other files' statics; KeyTextsAreExact
// checks that they still got the right text.
const juce::String keyReadAtStartUp = StateKeys::Window::showHistoryLegend().toString();
} // namespace

TEST (StateKeys, KeyTextsAreExact)
{
    using namespace StateKeys;
    // Texts are compared letter by letter, including spellings such as "Treshold" and
    // "intergated". Changing a key's text makes this test fail.
    const std::pair<const juce::Identifier&, const char*> keys[] = {
        {Trees::engine(), "Engine"},
        {Trees::ui(), "UI"},
        {Engine::syncToHostMode(), "syncToHostMode"},
        {Engine::shouldMeasure(), "shouldMeasure"},
        {Engine::audioInputGainInDB(), "audioInputGainInDB"},
        {Engine::timelineGenerationType(), "timelineGenerationType"},
        {Engine::resetAllSignal(), "resetAllSignal"},
        {Engine::bypassMeasuring(), "bypassMeasuring"},
        {Engine::hostIsPlaying(), "hostIsPlaying"},
        {Engine::activeMeasuredChannels(), "activeMeasuredChannels"},
        {Window::relativePositionOfReferenceValueInBargraph(), "relativePositionOfReferenceValueInBargraph"},
        {Window::fitViewportSignal(), "fitViewportSignal"},
        {Window::showOverviewLayerShortTermLoudness(), "showOverviewLayerShortTermLoudness"},
        {Window::integratedLoudnessTargetLowerToleranceTreshold(),
         "integratedLoudnessTargetLowerToleranceTreshold"},
        {Window::maxShortTermLoudnessTreshold(), "maxShortTermLoudnessTreshold"},
        {Window::smallNumericView2Config(), "smallNumericView2Config"},
        {HistoryLayers::shorterm(), "shorterm"},
        {HistoryLayers::preFillTimePosition(), "preFillTimePosition"},
        {TimeBases::hostTime(), "hostTime"},
        {TimeBases::processedSampleCounter(), "processedSampleCounter"},
        {TimeBases::systemTime(), "systemTime"},
        {Units::intergatedMomentary(), "intergatedMomentary"},
        {Units::rangeShortterm(), "rangeShortterm"},
        {Units::dialog(), "dialog"},
    };
    // Structured binding: the key is a reference to the constant, the text is the expected
    // spelling.
    for (const auto& [key, text] : keys)
        EXPECT_EQ (key.toString(), juce::String (text));

    EXPECT_EQ (nameReadAtStartUp, "TP hold ppm");
    EXPECT_EQ (keyReadAtStartUp, "showHistoryLegend");

    // One constant per name, built once.
    EXPECT_EQ (&Engine::shouldMeasure(), &Engine::shouldMeasure());
    // The layer and the unit "truepeak" are two constants with one pooled text.
    EXPECT_NE (&HistoryLayers::truepeak(), &Units::truepeak());
    // Equal texts compare equal and share one char pointer, since juce::Identifier keeps one
    // pooled copy of each string.
    EXPECT_EQ (HistoryLayers::truepeak(), Units::truepeak());
    EXPECT_EQ (HistoryLayers::truepeak().getCharPointer(), Units::truepeak().getCharPointer());

    // The default time base depends on the flag: false gives hostTime, true gives
    // processedSampleCounter.
    EXPECT_EQ (Engine::Defaults::timelineGenerationType (false), TimeBases::hostTime());
    EXPECT_EQ (Engine::Defaults::timelineGenerationType (true), TimeBases::processedSampleCounter());
    // A plain constant, unlike the keys, which are reached through functions.
    EXPECT_FLOAT_EQ (Window::Defaults::relativePositionOfReferenceValueInBargraph, 0.7f);
}

TEST (RealtimeParameterIdentifier, NamesDecorationsAndKeys)
{
    // Two base names; decorating applies the pattern to each name.
    const RealtimeParameterIdentifier tp (juce::StringArray{"True Peak", "TP"});
    const auto maxTp = tp.withDecoration ("max. @");
    EXPECT_EQ (maxTp.getLongestName(), "max. True Peak");
    EXPECT_EQ (maxTp.getShortestName(), "max. TP");
    EXPECT_EQ (maxTp.getDecorationPattern(), "max. @");
    // toString joins the decorated names with ';'.
    EXPECT_EQ (maxTp.toString(), "max. True Peak;max. TP");

    // Stacking puts the first pattern in place of the second pattern's '@'. "@ hold" then "@ ppm"
    // gives "@ hold ppm", equal to a single decoration with that text and sharing its pooled
    // string.
    const auto twoSteps = tp.withDecoration ("@ hold").withDecoration ("@ ppm");
    EXPECT_EQ (twoSteps.getDecorationPattern(), "@ hold ppm");
    EXPECT_EQ (twoSteps, tp.withDecoration ("@ hold ppm"));
    EXPECT_EQ (twoSteps.toString().getCharPointer(),
               tp.withDecoration ("@ hold ppm").toString().getCharPointer());
    EXPECT_EQ (twoSteps.getLongestName(), "True Peak hold ppm");

    // channel(n) returns the pattern "@ [n]", which is how per-channel names are built.
    const auto channel0 = maxTp.withDecoration (Names::Decorations::channel (0));
    EXPECT_EQ (channel0.getLongestName(), "max. True Peak [0]");
    EXPECT_EQ (Names::Decorations::channel (12), "@ [12]");

    // Splitting on ';' keeps empty entries and leading spaces as they are. An empty text gives no
    // names at all.
    const RealtimeParameterIdentifier split ("a;;b; c");
    EXPECT_EQ (split.getNames(), (juce::StringArray{"a", "", "b", " c"}));
    EXPECT_EQ (RealtimeParameterIdentifier ("").getNames().size(), 0);

    // Names of equal length: the first wins for both the longest and the shortest.
    const RealtimeParameterIdentifier even (juce::StringArray{"ab", "cd", "e", "f"});
    // With ties, the first name of the greatest and of the smallest length wins: "ab" over "cd",
    // "e" over "f".
    EXPECT_EQ (even.getLongestName(), "ab");
    EXPECT_EQ (even.getShortestName(), "e");
    // With no base names, the pattern is applied to an empty name, leaving "max. " with its
    // trailing space.
    EXPECT_EQ (RealtimeParameterIdentifier().withDecoration ("max. @").getShortestName(), "max. ");

    // Ordering follows the text, as with strings.
    EXPECT_TRUE (RealtimeParameterIdentifier ("b") < RealtimeParameterIdentifier ("c"));
    EXPECT_FALSE (RealtimeParameterIdentifier ("c") < RealtimeParameterIdentifier ("b"));
}

TEST (RealtimeParameterIdentifier, ConstantsHaveTheirExactNames)
{
    struct Case
    {
        const RealtimeParameterIdentifier& id;
        juce::StringArray decoratedNames;
    };
    // getDecoratedNames lists every base name with its decorations applied, in the order the names
    // are stored.
    const Case cases[] = {
        {Names::hostTime(), {"hostTime"}},
        {Names::integratedLoudness(), {"Integrated Loudness", "Integrated", "IL"}},
        {Names::dialogLoudness(), {"Dialog Loudness", "Dialog IL", "Dia IL"}},
        {Names::dialogRatio(), {"Dialog Ratio", "Dia Ratio", "Dia %"}},
        {Names::loudnessRangeUpper(), {"LRA_UP"}},
        {Names::dialogLoudnessRangeLower(), {"DIA_LRA_LOW"}},
        {Names::lastLoudnessBlockIsGated(), {"LastLoudnessBlockIsGated"}},
        {Names::lrCorrelation(), {"LR Correlation", " LR Corr"}},
        {Names::truePeak(), {"True Peak", "TP"}},
        {Names::maxMomentaryLoudness(), {"max. Momentary Loudness", "max. Momentary", "max. M"}},
        {Names::minShortTermLoudness(), {"min. Short Term Loudness", "min. Short Term", "min. S"}},
        {Names::momentaryLoudnessPpm(), {"Momentary Loudness ppm", "Momentary ppm", "M ppm"}},
        {Names::truePeakHoldPpm(), {"True Peak hold ppm", "TP hold ppm"}},
        {Names::shortTermLoudnessHoldPpm(),
         {"Short Term Loudness hold ppm", "Short Term hold ppm", "S hold ppm"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.id.getDecoratedNames(), c.decoratedNames) << c.id.toString();

    // The leading space is part of the stored name and counts toward its length.
    EXPECT_EQ (Names::lrCorrelation().getShortestName(), " LR Corr");
    EXPECT_EQ (Names::truePeak().getNames().size(), 2);

    // Decorated constants: base names plus their decorations, in order.
    struct Decorated
    {
        const RealtimeParameterIdentifier& id;
        const RealtimeParameterIdentifier& base;
        juce::StringArray decorations;
    };
    // Decorations are listed in the order they were applied. The hold-ppm constants carry two.
    const Decorated decorated[] = {
        {Names::maxMomentaryLoudness(), Names::momentaryLoudness(), {"max. @"}},
        {Names::maxShortTermLoudness(), Names::shortTermLoudness(), {"max. @"}},
        {Names::minMomentaryLoudness(), Names::momentaryLoudness(), {"min. @"}},
        {Names::minShortTermLoudness(), Names::shortTermLoudness(), {"min. @"}},
        {Names::maxTruePeak(), Names::truePeak(), {"max. @"}},
        {Names::truePeakPpm(), Names::truePeak(), {"@ ppm"}},
        {Names::truePeakHold(), Names::truePeak(), {"@ hold"}},
        {Names::truePeakHoldPpm(), Names::truePeak(), {"@ hold", "@ ppm"}},
        {Names::momentaryLoudnessPpm(), Names::momentaryLoudness(), {"@ ppm"}},
        {Names::momentaryLoudnessHold(), Names::momentaryLoudness(), {"@ hold"}},
        {Names::momentaryLoudnessHoldPpm(), Names::momentaryLoudness(), {"@ hold", "@ ppm"}},
        {Names::shortTermLoudnessPpm(), Names::shortTermLoudness(), {"@ ppm"}},
        {Names::shortTermLoudnessHold(), Names::shortTermLoudness(), {"@ hold"}},
        {Names::shortTermLoudnessHoldPpm(), Names::shortTermLoudness(), {"@ hold", "@ ppm"}},
    };
    for (const auto& d : decorated)
    {
        // Decorating leaves getNames() unchanged, so base names and decorations are kept apart.
        EXPECT_EQ (d.id.getNames(), d.base.getNames()) << d.id.toString();
        EXPECT_EQ (d.id.getDecorations(), d.decorations) << d.id.toString();
        EXPECT_EQ (d.id.withoutDecorations(), d.base);
    }

    // hasName matches the stored pattern "max. @" but not the base name "Momentary".
    EXPECT_TRUE (Names::maxMomentaryLoudness().hasName ("max. @"));
    EXPECT_FALSE (Names::maxMomentaryLoudness().hasName ("Momentary"));
    // withoutName removes one decoration. Removing "@ hold" and then "@ ppm" returns the plain
    // True Peak constant.
    EXPECT_EQ (Names::maxMomentaryLoudness().withoutName ("max. @"), Names::momentaryLoudness());
    EXPECT_EQ (Names::truePeakHoldPpm().withoutName ("@ hold").withoutName ("@ ppm"), Names::truePeak());
}

TEST (RealtimeParameters, MembersStartAtTheirDefaults)
{
    // The rate passed here is the rate of every default Time and TimeRange below.
    Audio::RealtimeParameters p (44100.0);

    struct FloatCase
    {
        const RealtimeParameter<float>& value;
        const RealtimeParameterIdentifier& id;
        float expected;
    };
    // Loudness values start at -120; ranges and the dialog ratio at -1; correlation and frames per
    // second at 0.
    const FloatCase floats[] = {
        {p.integratedLoudness, Names::integratedLoudness(), -120.0f},
        {p.momentaryLoudness, Names::momentaryLoudness(), -120.0f},
        {p.momentaryLoudnessPpm, Names::momentaryLoudnessPpm(), -120.0f},
        {p.maxMomentaryLoudness, Names::maxMomentaryLoudness(), -120.0f},
        {p.shortTermLoudness, Names::shortTermLoudness(), -120.0f},
        {p.shortTermLoudnessPpm, Names::shortTermLoudnessPpm(), -120.0f},
        {p.maxShortTermLoudness, Names::maxShortTermLoudness(), -120.0f},
        {p.loudnessRange, Names::loudnessRange(), -1.0f},
        {p.loudnessRangeUpper, Names::loudnessRangeUpper(), -120.0f},
        {p.loudnessRangeLower, Names::loudnessRangeLower(), -120.0f},
        {p.dialogLoudness, Names::dialogLoudness(), -120.0f},
        {p.dialogLoudnessRange, Names::dialogLoudnessRange(), -1.0f},
        {p.dialogLoudnessRangeUpper, Names::dialogLoudnessRangeUpper(), -120.0f},
        {p.dialogLoudnessRangeLower, Names::dialogLoudnessRangeLower(), -120.0f},
        {p.dialogRatio, Names::dialogRatio(), -1.0f},
        {p.maxTruePeak, Names::maxTruePeak(), -120.0f},
        {p.lrCorrelation, Names::lrCorrelation(), 0.0f},
        {p.framesPerSecond, Names::framesPerSecond(), 0.0f},
    };
    for (const auto& c : floats)
    {
        EXPECT_EQ (c.value.identifier, c.id);
        // Both the current value and defaultValue must hold the default.
        EXPECT_EQ (c.value.get(), c.expected) << c.id.toString();
        EXPECT_EQ (c.value.defaultValue.get(), c.expected) << c.id.toString();
    }

    // Every time starts at sample 0 at the constructor's 44100 Hz.
    EXPECT_EQ (p.hostTime.get(), Audio::Time (0, 44100.0));
    EXPECT_EQ (p.hostTimeAfterJump.get(), Audio::Time (0, 44100.0));
    EXPECT_EQ (p.nextValidResultTime.get(), Audio::Time (0, 44100.0));
    EXPECT_EQ (p.hostTimeRange.get(), Audio::TimeRange (44100.0));
    EXPECT_EQ (p.measuredTimeRange.get(), Audio::TimeRange (44100.0));
    EXPECT_EQ (p.measurementState.get(), Audio::RealtimeParameters::noMeasurement);
    EXPECT_EQ (p.measurementState.identifier, Names::measurementState());
    EXPECT_EQ (p.errorId.get(), 0);
    EXPECT_EQ (p.blocksPerSecond.get(), 0);
    EXPECT_EQ (p.totalAggregatedTimeInSeconds.get(), 0.0);
    EXPECT_FALSE (p.hostIsRunning.get());
    // hostIsRunning has no names at all.
    EXPECT_TRUE (p.hostIsRunning.identifier.getNames().isEmpty());
    EXPECT_EQ (p.isRestoringState.identifier.toString(), "isRestoringState");
    EXPECT_EQ (p.isAsyncRestoreState.identifier.toString(), "isAsyncRestoreState");
    // Per-channel lists stay empty until buildChannelLists is called.
    EXPECT_EQ (p.truePeaks.size(), 0u);

    // Builds the lists for two channels. Each entry's name gets the "[n]" decoration of its index.
    p.buildChannelLists (2);
    const auto maxima = p.maxTruePeaks.get();
    ASSERT_EQ (maxima->size(), 2u);
    EXPECT_EQ ((*maxima)[0].identifier.getLongestName(), "max. True Peak [0]");
    EXPECT_EQ ((*maxima)[1].identifier.getShortestName(), "max. TP [1]");
    EXPECT_EQ ((*p.truePeaksHoldPpm.get())[1].identifier.getLongestName(), "True Peak hold ppm [1]");
    EXPECT_EQ ((*maxima)[1].get(), -120.0f);

    (*maxima)[1].set (-3.0f);
    // resetAll puts every entry back to -120, and the snapshot held in maxima shows it, so the
    // snapshot and the list share their entries.
    p.maxTruePeaks.resetAll();
    EXPECT_EQ ((*maxima)[1].get(), -120.0f);

    // A rebuild leaves a snapshot that a reader still holds intact.
    p.buildChannelLists (1);
    // The rebuilt list has one entry, while the earlier snapshot still holds both entries with
    // their names.
    EXPECT_EQ (p.maxTruePeaks.size(), 1u);
    EXPECT_EQ (maxima->size(), 2u);
    EXPECT_EQ ((*maxima)[1].identifier.getLongestName(), "max. True Peak [1]");
}

TEST (RealtimeParameterIdentifier, SelectableNamesDropHoldAndPpmOnly)
{
    struct Case
    {
        RealtimeParameterIdentifier in;
        juce::StringArray decoratedNames;
    };
    // getSelectableNames removes the hold and ppm decorations only. "max." stays, and undecorated
    // names come back unchanged.
    const Case cases[] = {
        {Names::momentaryLoudnessHoldPpm(), {"Momentary Loudness", "Momentary", "M"}},
        {Names::truePeakPpm(), {"True Peak", "TP"}},
        {Names::maxTruePeak(), {"max. True Peak", "max. TP"}},
        {Names::integratedLoudness(), {"Integrated Loudness", "Integrated", "IL"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (RealtimeParameterIdentifier::getSelectableNames (c.in).getDecoratedNames(),
                   c.decoratedNames)
            << c.in.toString();
}
