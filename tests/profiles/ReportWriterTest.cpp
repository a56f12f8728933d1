/*
 * Tests the report writer end to end, using a constant logger fed by fake per-column providers,
 * the built-in profiles and a dialog-aware checker. ReportFixture wires logger, profile manager,
 * fake audio source and writer together with a fixed clock and a set of excluded identifiers;
 * measure registers one provider per measured value and moves the timeline over 15 s, and
 * useChecker attaches a fresh checker built from the active profile. Tests compare the whole
 * report with a golden file, look for single profile lines, check the trailing violation table,
 * and cover no data, no checker and an unwritable target.
 */
#include "LoggerTestSupport.h"

#include "profiles/DialogAwareChecker.h"
#include "profiles/ReportWriter.h"

using namespace loggertest;
using Audio::ReportWriter;
using Audio::TimeRange;
namespace Ids = RealtimeParameterIdentifiers;

namespace
{
constexpr double r = 48000.0;

// Reports a 48 kHz stereo source, matching the 48000-per-second sample counts the timeline and
// providers use.
struct FakeAudio : ReportWriter::AudioSource
{
    double getCurrentSampleRate() const override { return 48000.0; }
    juce::AudioChannelSet getMeasuredChannelSet() const override { return juce::AudioChannelSet::stereo(); }
};

// Whole-range values as in a measurement that complies with "EBU R128 ('11)"; a window that lies
// in the marked 100 ms gets the marked value instead.
struct Programme
{
    double truePeak = -2.3;
    // When set, the true peak column reports this value in the marked window instead of truePeak;
    // left unset, the column is flat.
    std::optional<double> truePeakInMarkedWindow;
    double momentaryInMarkedWindow = -14.0;
    // The violation table prints this start both as 00:00:12:300 and as sample 590400.
    juce::int64 markedStart = 590400; // 12.3 s
};

// Builds a provider named by the identifier's shortest name that returns normal for every query,
// except that a 4800-sample query (100 ms at 48 kHz) covering the marked window returns marked
// when one is given.
std::unique_ptr<FakeProvider> column (const RealtimeParameterIdentifier& id, double normal,
                                      std::optional<double> marked = std::nullopt,
                                      juce::int64 markedStart = 0)
{
    return std::make_unique<FakeProvider> (id.getShortestName(),
                                           [=] (const TimeRange& w) -> std::optional<double>
                                           {
                                               // The query must cover the whole marked stretch: for
                                               // markedStart 590400 it has to start at or before
                                               // 590400 and end at or after 595200.
                                               const bool inMarked = w.getStart().samples <= markedStart &&
                                                                     markedStart + 4800 <= w.getEnd().samples;
                                               // Only 100 ms windows see the marked value;
                                               // whole-range queries get normal, so the summary
                                               // lines stay those of a compliant measurement.
                                               const bool isWindow =
                                                   w.getEnd().samples - w.getStart().samples == 4800;
                                               return marked && inMarked && isWindow ? *marked : normal;
                                           });
}

struct ReportFixture : ::testing::Test
{
    ReportFixture()
    {
        for (const auto& p : Processing::ProfileManager::createBuiltInProfiles())
            profiles.add (p, false);
        profiles.setActiveProfile ("EBU R128 ('11)");
        // A fixed clock keeps the timestamp in the report stable so the text can match the golden
        // file.
        writer.setClock ([] { return juce::Time (2025, 2, 5, 15, 7, 9); });
        // These identifiers stay out of the column table at the end of the report, whose expected
        // header lists only dialog loudness range, max momentary, max short-term and max true
        // peak.
        writer.setExcludedIdentifiers ({Ids::integratedLoudness(), Ids::loudnessRange(), Ids::dialogRatio(),
                                        Ids::dialogLoudness(), channelPeak (0), channelPeak (1)});
    }

    // Per-channel true peak identifier, made by decorating the overall true peak identifier with
    // channel i.
    static RealtimeParameterIdentifier channelPeak (int i)
    {
        return Ids::maxTruePeak().withDecoration (Ids::Decorations::channel (i));
    }

    void measure (const Programme& p = {})
    {
        // Only momentary loudness and overall true peak can carry a marked value; by default
        // momentary reads -14 in the marked window and -20 elsewhere.
        logger.addProvider (Ids::maxMomentaryLoudness(), column (Ids::maxMomentaryLoudness(), -20.0,
                                                                 p.momentaryInMarkedWindow, p.markedStart));
        logger.addProvider (Ids::maxShortTermLoudness(), column (Ids::maxShortTermLoudness(), -21.0));
        logger.addProvider (Ids::integratedLoudness(), column (Ids::integratedLoudness(), -23.1));
        logger.addProvider (Ids::loudnessRange(), column (Ids::loudnessRange(), 3.1));
        logger.addProvider (Ids::dialogLoudness(), column (Ids::dialogLoudness(), -120.0));
        logger.addProvider (Ids::dialogRatio(), column (Ids::dialogRatio(), 12.5));
        logger.addProvider (Ids::dialogLoudnessRange(), column (Ids::dialogLoudnessRange(), 0.0));
        logger.addProvider (Ids::maxTruePeak(),
                            column (Ids::maxTruePeak(), p.truePeak, p.truePeakInMarkedWindow, p.markedStart));
        // Channel peaks follow the whole-range true peak and never see the marked value.
        for (int i : {0, 1})
            logger.addProvider (channelPeak (i), column (channelPeak (i), p.truePeak));
        // Moving to 0 and then to 15 s of samples (720000) gives the logger a measured span to
        // report on.
        time.moveTo (0);
        time.moveTo (15 * 48000);
    }

    // A checker is built from the profile active at that moment, so tests call this again after
    // switching profiles.
    void useChecker()
    {
        auto checker = std::make_unique<Compliancy::DialogAwareChecker> (profiles.getActiveProfile(), ratio);
        checker->setLogger (&logger);
        writer.setChecker (std::move (checker));
    }

    // "<nothing>" shows up in failure messages when no report was produced.
    juce::String report() const { return writer.createReport().value_or ("<nothing>"); }

    static juce::String golden()
    {
        // The "@VERSION@" placeholder is replaced with the writer's version text so the comparison
        // does not depend on the version.
        return // ctest runs each test in its own source folder; __FILE__ may be relative under ccache.
            juce::File::getCurrentWorkingDirectory()
                .getChildFile ("ReportWriterGolden.txt")
                .loadFileAsString()
                .replace ("@VERSION@", ReportWriter::getVersionText());
    }

    ScratchFolder scratch;
    ManualTimeLine time;
    Audio::ConstantLogger logger{time.line, scratch.folder};
    Processing::ProfileManager profiles;
    FakeAudio audio;
    RealtimeParameter<float> ratio{Ids::dialogRatio(), 12.5f};
    // Declared after logger, profiles and audio, which it points to, so it is built after them and
    // destroyed before them.
    ReportWriter writer{&logger, &profiles, &audio};
};
} // namespace

TEST_F (ReportFixture, TheReportOfACompliantMeasurementMatchesTheGoldenFile)
{
    measure();
    useChecker();
    const auto file = scratch.folder.getChildFile ("KESTRA Report.txt");
    // writeReport creates the file and its bytes must match the golden text exactly, including the
    // \r\n line ends.
    ASSERT_TRUE (writer.writeReport (file));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), golden());

    // A second report into the same file replaces the first.
    ASSERT_TRUE (writer.writeReport (file));
    EXPECT_EQ (file.getSize(), (juce::int64)bytes.getSize());
    EXPECT_TRUE (ReportWriter::getVersionText().startsWith ("1.2.2+"));
}

// With nothing measured, writeReport fails and leaves an existing file untouched, and createReport
// yields no text.
TEST_F (ReportFixture, NothingMeasuredWritesNothing)
{
    const auto file = scratch.folder.getChildFile ("old.txt");
    file.replaceWithText ("keep me");
    EXPECT_FALSE (writer.writeReport (file));
    EXPECT_EQ (file.loadFileAsString(), "keep me");
    EXPECT_FALSE (writer.createReport().has_value());
}

TEST_F (ReportFixture, AFileThatCannotBeWrittenIsReported)
{
    measure();
    useChecker();
    // A path inside a missing folder fails without creating that folder, and a folder given as the
    // target fails too.
    EXPECT_FALSE (writer.writeReport (scratch.folder.getChildFile ("missing/report.txt")));
    EXPECT_FALSE (scratch.folder.getChildFile ("missing").exists());
    EXPECT_FALSE (writer.writeReport (scratch.folder));
}

TEST_F (ReportFixture, ProfileLinesFollowTheValuesOfTheProfile)
{
    struct Case
    {
        const char* profile;
        bool enableDialogRatio;
        const char* expectedLine;
    };
    // Dialog Ratio appears on the first profile only after its optional value is enabled; the
    // other two profiles show a tolerance band or a limit of their own.
    const Case cases[] = {
        {"EBU R128 ('11)", true, "Dialog Ratio             :   50.0 %\r\n"},
        {"EBU R128 ('14)", false, "Integrated Loudness*     :  -23.0 LUFS (-0.5 LU: 0.5 LU)\r\n"},
        {"ATSC A-85 ('13)", false, "max. True Peak*          :   -2.0 dBFS\r\n"},
    };
    measure();
    useChecker();
    for (const auto& c : cases)
    {
        profiles.setActiveProfile (c.profile);
        // This edits the profile held by the manager, so the checker built next sees the enabled
        // value.
        if (c.enableDialogRatio)
            profiles.getActiveProfileForEditing()->setValueEnabled (Ids::dialogRatio(), true);
        useChecker();
        EXPECT_TRUE (report().contains (c.expectedLine)) << c.profile << "\n" << report();
    }
}

TEST_F (ReportFixture, TheViolationTableListsOnlyTheStretchesThatBrokeALimit)
{
    Programme clean;
    clean.momentaryInMarkedWindow = -20.0;
    Programme peak;
    peak.truePeakInMarkedWindow = -0.5;
    peak.momentaryInMarkedWindow = -20.0;

    // With momentary at -20 throughout and no marked true peak, the table ends at its header; with
    // -0.5 true peak in the marked 100 ms one row follows with its time, sample position and peak,
    // and "-" in the other columns.
    const std::pair<Programme, juce::String> cases[] = {
        {clean, "|max. TP         "},
        {peak, "|max. TP         \r\n\r\n00:00:12:300    |590400          |-                     |-          "
               "           |-                     "
               "|-0.5            "},
    };
    for (const auto& [programme, lastLine] : cases)
    {
        measure (programme);
        useChecker();
        const auto text = report();
        EXPECT_TRUE (
            text.endsWith ("\r\n\r\nTime [HH::MM::SS::MS]|Time [Samples]  |Dia LRA         |max. M          "
                           "|max. S          " +
                           lastLine))
            << text;
    }
}

// Without a checker no compliancy lines are written and the detailed compliancy section stays
// empty, while enabled profile values are still listed.
TEST_F (ReportFixture, WithoutACheckerTheComplianceParts)
{
    measure();
    profiles.getActiveProfileForEditing()->setValueEnabled (Ids::dialogRatio(), true);
    const auto text = report();
    EXPECT_FALSE (text.contains ("Compliancy  "));
    EXPECT_TRUE (text.endsWith ("PROFILE: EBU R128 ('11)\r\n\r\nDialog Ratio             :   50.0 %\r\n\r\n"
                                "Detailed Compliancy: \r\n\r\n\r\n"))
        << text;
}

// A second logger with only integrated loudness feeds a second writer; true peak has no column
// there, so its line reads "NO Data!" and the overall result is NO.
TEST_F (ReportFixture, AValueWithoutAColumnHasNoData)
{
    measure();
    useChecker();
    Audio::ConstantLogger bare (time.line, scratch.folder);
    bare.addProvider (Ids::integratedLoudness(), column (Ids::integratedLoudness(), -23.1));
    auto checker = std::make_unique<Compliancy::DialogAwareChecker> (profiles.getActiveProfile(), ratio);
    checker->setLogger (&bare);
    ReportWriter other (&bare, &profiles, &audio);
    other.setChecker (std::move (checker));
    const auto text = other.createReport().value_or ("");
    EXPECT_TRUE (text.contains ("Compliancy               : NO\r\n")) << text;
    EXPECT_TRUE (text.contains ("max. True Peak*          : NO Data!\r\n")) << text;
}
