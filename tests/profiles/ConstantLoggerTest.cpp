/*
 * Exercises ConstantLogger, which at each tick takes the stretch of the time line measured since
 * its last written row, cuts it into whole intervals, asks every enabled provider for one value
 * per interval and appends the rows to a log file from a background job. Most tests drive it
 * through SecondsLog: the test moves a manual time line, calls tick and waits until the job is
 * idle before reading the file. A block of header lines (date, profile note, column names) is
 * written before the first row and again after a change of columns, profile, position or rate.
 * Further tests cover tables built on request, number and time formatting, the pluggable file
 * writer, the stored state, flushing and the claiming of default file names.
 */
#include "LoggerTestSupport.h"

#include "profiles/Value.h"

#include <thread>
#include <utility>

using namespace loggertest;
using Audio::ConstantLogger;
using Audio::Time;
using Audio::TimeRange;
namespace Ids = RealtimeParameterIdentifiers;

namespace
{
// The sample rate of most tests, so one second of the time line is 48000 samples.
constexpr double r = 48000.0;

// The momentary column's value is the window's start in seconds, so every row is recognisable.
std::unique_ptr<FakeProvider> startSeconds (const juce::String& name)
{
    // Each row's value is its window start in seconds: the window starting at 96000 samples gives
    // 2.0, which the file shows as "2.0".
    return std::make_unique<FakeProvider> (name, [] (const TimeRange& w)
                                           { return std::optional<double> (w.getStart().inSeconds()); });
}

// A logger in a folder of its own over a time line the test moves.
struct SecondsLog
{
    // The profile note and the single "max. M" column set here are what the shared header string
    // below expects.
    SecondsLog()
    {
        logger.setProfileNote ("profile: EBU R128 ('11)");
        logger.addProvider (Ids::maxMomentaryLoudness(), startSeconds ("max. M"));
    }

    // The time line moves to the position, the timer ticks and the job it starts finishes.
    void tickAt (juce::int64 samples, double rate = r)
    {
        // Waiting for idle after the tick means the file is read only after the job it started has
        // finished, so each check sees a complete write.
        time.moveTo (samples, rate);
        logger.tick();
        ASSERT_TRUE (logger.waitUntilIdle (5000));
    }

    // The header's date line comes back from maskedContent as "date: *", which lets the expected
    // strings compare whole files.
    std::string log() const { return maskedContent (logger.getFile()); }

    // Declared before the logger so that the folder and the time line are built first and outlive
    // it, as the logger is constructed from both.
    ScratchFolder scratch;
    ManualTimeLine time;
    ConstantLogger logger{time.line, scratch.folder};
};

// Lets each TEST_F body call tickAt, log and the members of SecondsLog directly.
struct LoggerFixture : ::testing::Test, SecondsLog
{
};

// One header block: masked date, profile note and column names, each ending in a carriage return
// and line feed.
const std::string header =
    "date: *\r\nprofile: EBU R128 ('11)\r\nTime [HH::MM::SS::MS];Time [Samples];max. M\r\n";
} // namespace

TEST_F (LoggerFixture, TheLogLivesInTheKestraFolderOfTheDocumentsFolder)
{
    // A new logger points at its default file, has already made the folder for it, but has not
    // created the file, which waits for the first row.
    EXPECT_EQ (logger.getFile(), scratch.folder.getChildFile ("KESTRA/ConstLog.log"));
    EXPECT_TRUE (logger.getFile().getParentDirectory().isDirectory());
    EXPECT_FALSE (logger.getFile().exists());
    EXPECT_TRUE (logger.getShouldLog());
    // The default interval is one second and the timer fires every 1000 ms.
    EXPECT_EQ (logger.getIntervalInSeconds(), 1.0f);
    EXPECT_EQ (logger.getTimerIntervalMs(), 1000);
}

TEST_F (LoggerFixture, EachTickWritesTheWholeIntervalsMeasuredSinceTheLastOne)
{
    // The tick at 0 only marks the start; each later tick writes the whole seconds since the last
    // row, e.g. the tick at 96000 adds the row for 48000 to 96000, headed by its start.
    const std::pair<juce::int64, std::string> ticks[] = {
        {0, ""},
        {48000, header + "00:00:00:000;0;0.0\r\n"},
        {96000, "00:00:01:000;48000;1.0\r\n"},
        {144000, "00:00:02:000;96000;2.0\r\n"},
        {168000, ""}, // the last half second stays unwritten
        {168000, ""}, // a pause writes nothing
    };
    std::string expected;
    for (const auto& [position, added] : ticks)
    {
        tickAt (position);
        expected += added;
        EXPECT_EQ (log(), expected) << "after the tick at " << position;
    }
    // The last logged time is the end of the last whole interval written, 144000, not the later
    // position 168000.
    EXPECT_EQ (logger.getLastLoggedTime(), Time (144000, r));
}

TEST_F (LoggerFixture, AStretchMeasuredWhileLoggingWasOffIsWrittenLater)
{
    // While logging is off the stretch from 0 to 480000 is measured but no file appears; once it
    // is on again, the tick at 480100 writes all ten seconds, and the 100 extra samples stay for a
    // later tick.
    tickAt (0);
    logger.setShouldLog (false);
    tickAt (10 * 48000);
    EXPECT_FALSE (logger.getFile().exists());

    logger.setShouldLog (true);
    tickAt (10 * 48000 + 100);
    const auto text = log();
    std::string expected = header;
    // Builds the ten expected rows, e.g. s = 3 gives "00:00:03:000;144000;3.0".
    for (int s = 0; s < 10; ++s)
        expected += ConstantLogger::formatLogTime (s).toStdString() + ";" + std::to_string (s * 48000) + ";" +
                    std::to_string (s) + ".0\r\n";
    EXPECT_EQ (text, expected);
}

TEST_F (LoggerFixture, GoingBackStartsANewBlockAtTheNewPosition)
{
    // The tick at 576000 writes rows 480000 and 528000; the tick at 24000 lies before the last
    // row, so it starts a new block there, and the tick at 72000 writes the row for 24000 (value
    // 0.5) under a fresh header.
    tickAt (480000);
    tickAt (480000 + 96000);
    tickAt (24000); // a reset or a jump back
    tickAt (24000 + 48000);
    EXPECT_EQ (log(), header + "00:00:10:000;480000;10.0\r\n00:00:11:000;528000;11.0\r\n" + header +
                          "00:00:00:500;24000;0.5\r\n");
}

TEST_F (LoggerFixture, ColumnsAndProfileSwitchesStartNewHeaderBlocks)
{
    // The "Dia %" column is placed before "max. M" in the header and rows.
    logger.addProvider (Ids::dialogRatio(), constant ("Dia %", 12.5));
    tickAt (0);
    tickAt (48000);
    logger.setProviderEnabled (Ids::dialogRatio(), false);
    // Disabling an already disabled column, like setting the same profile note twice below, starts
    // no extra header block.
    logger.setProviderEnabled (Ids::dialogRatio(), false);
    tickAt (96000);
    logger.setProfileNote ("profile: Netflix");
    logger.setProfileNote ("profile: Netflix");
    tickAt (144000);
    logger.setProviderEnabled (Ids::dialogRatio(), true);
    // Each change shows up in the row written by the following tick: the tick at 96000 writes row
    // 48000 without "Dia %", the tick at 144000 writes row 96000 under the new profile, and the
    // tick at 192000 writes row 144000 with "Dia %" again.
    tickAt (192000);

    const std::string columns = "Time [HH::MM::SS::MS];Time [Samples];Dia %;max. M\r\n";
    EXPECT_EQ (log(), "date: *\r\nprofile: EBU R128 ('11)\r\n" + columns + "00:00:00:000;0;12.5;0.0\r\n" +
                          header + "00:00:01:000;48000;1.0\r\n" +
                          "date: *\r\nprofile: Netflix\r\nTime [HH::MM::SS::MS];Time [Samples];max. M\r\n" +
                          "00:00:02:000;96000;2.0\r\n" + "date: *\r\nprofile: Netflix\r\n" + columns +
                          "00:00:03:000;144000;12.5;3.0\r\n");
}

TEST_F (LoggerFixture, ANewFileInAMissingFolderGetsTheFolderAtOnceAndAHeaderAtTheFirstWrite)
{
    tickAt (0);
    tickAt (48000);
    const auto other = scratch.folder.getChildFile ("a/b/other.log");
    // Row 0 stays in the old file; the new file gets its own header before row 48000 at the next
    // tick.
    logger.setFile (other);
    EXPECT_TRUE (other.getParentDirectory().isDirectory());
    EXPECT_FALSE (other.exists());
    tickAt (96000);
    EXPECT_EQ (maskedContent (other), header + "00:00:01:000;48000;1.0\r\n");
}

TEST_F (LoggerFixture, AJobWithoutAnyValueWritesOneEmptyLine)
{
    // Replaces the fixture's provider under the same identifier with one that never has a value.
    logger.addProvider (
        Ids::maxMomentaryLoudness(),
        std::make_unique<FakeProvider> ("max. M", [] (const TimeRange&) { return std::nullopt; }));
    tickAt (0);
    // Two intervals pass here, yet only the header is in the file afterwards; the next tick adds
    // one empty line.
    tickAt (96000);
    EXPECT_EQ (log(), header);
    tickAt (144000);
    EXPECT_EQ (log(), header + "\r\n");
}

TEST_F (LoggerFixture, StepsFollowTheIntervalAndTheRate)
{
    struct Case
    {
        float interval;
        double rate;
        juce::int64 position;
        std::vector<juce::int64> rowStarts;
    };
    // 0.5 s at 44100 Hz is a step of 22050 samples, so 66157 samples hold three whole steps; 2.5 s
    // at 48000 Hz is 120000 samples, so 250000 holds two with 10000 left over.
    const Case cases[] = {
        {0.5f, 44100.0, 3 * 22050 + 7, {0, 22050, 44100}},
        {2.5f, 48000.0, 250000, {0, 120000}},
        {0.00001f, 48000.0, 1000, {}}, // a step of 0 samples writes nothing
    };
    for (const auto& c : cases)
    {
        ScratchFolder folder;
        ManualTimeLine clock;
        ConstantLogger l (clock.line, folder.folder);
        l.addProvider (Ids::maxMomentaryLoudness(), constant ("max. M", -23.0));
        l.setIntervalInSeconds (c.interval);
        for (const auto at : {juce::int64 (0), c.position})
        {
            clock.moveTo (at, c.rate);
            l.tick();
            ASSERT_TRUE (l.waitUntilIdle (5000));
        }
        std::vector<juce::int64> starts;
        juce::StringArray lines;
        lines.addLines (l.getFile().loadFileAsString());
        // Row lines start with the time field, whose hours begin with "0" here; header lines start
        // with letters. The second field is the row's start in samples.
        for (const auto& line : lines)
            if (line.startsWith ("0"))
                starts.push_back (line.fromFirstOccurrenceOf (";", false, false).getLargeIntValue());
        EXPECT_EQ (starts, c.rowStarts) << c.interval << " s at " << c.rate;
    }
}

TEST_F (LoggerFixture, AFailedWriteKeepsItsRowsForTheNextJob)
{
    tickAt (0);
    // A folder in the file's place cannot be opened for appending.
    logger.getFile().createDirectory();
    // Both of these ticks fail to append, so the last logged time stays at 0.
    tickAt (48000);
    tickAt (96000);
    EXPECT_EQ (logger.getLastLoggedTime(), Time (0, r));

    logger.getFile().deleteRecursively();
    // The rows built by the failed jobs, 0 and 48000, were kept and are written now; the ten
    // samples past 96000 are less than an interval and add no row.
    tickAt (96000 + 10);
    EXPECT_EQ (log(), header + "00:00:00:000;0;0.0\r\n00:00:01:000;48000;1.0\r\n");
}

TEST_F (LoggerFixture, LoggingGoesOnAfterASampleRateChange)
{
    tickAt (0);
    tickAt (48000);
    // A new rate starts a new block: row 1000 at 44100 Hz is 0.0227 s, shown as 022 ms with the
    // value rounded to 0.0.
    tickAt (1000, 44100.0);
    tickAt (1000 + 44100, 44100.0);
    EXPECT_EQ (log(), header + "00:00:00:000;0;0.0\r\n" + header + "00:00:00:022;1000;0.0\r\n");
}

TEST_F (LoggerFixture, ASecondProviderForAnIdentifierReplacesTheFirst)
{
    struct Tracked : FakeProvider
    {
        // Sets the caller's flag when the logger destroys this provider.
        Tracked (bool& goneFlag)
            : FakeProvider ("old", [] (const TimeRange&) { return 1.0; }), gone (goneFlag)
        {
        }
        ~Tracked() override { gone = true; }
        bool& gone;
    };
    bool firstGone = false;
    logger.addProvider (Ids::dialogRatio(), std::make_unique<Tracked> (firstGone));
    // Adding under the same identifier destroys the old provider; the count of 2 is this column
    // plus the fixture's "max. M".
    logger.addProvider (Ids::dialogRatio(), constant ("Dia %", 2.0));
    EXPECT_TRUE (firstGone);
    EXPECT_EQ (logger.getProvider (Ids::dialogRatio())->getColumnName(), "Dia %");
    EXPECT_EQ (logger.getProviderIdentifiers().size(), 2u);

    // After adding a null provider the identifier has no provider to return, and getProvider
    // throws as for an identifier never added.
    logger.addProvider (Ids::truePeak(), nullptr);
    EXPECT_THROW (logger.getProvider (Ids::truePeak()), std::out_of_range);
    try
    {
        logger.getProvider (Ids::loudnessRange());
        FAIL();
    }
    catch (const std::out_of_range& e)
    {
        // The test expects exactly this message text from the exception.
        EXPECT_STREQ (e.what(), "invalid map<K, T> key");
    }
}

TEST_F (LoggerFixture, JobsNeverOverlapAndEveryRowIsWrittenOnceInOrder)
{
    // running counts calls inside the provider at the same moment; mostAtOnce keeps the highest
    // count seen.
    std::atomic<int> running{0}, mostAtOnce{0};
    logger.addProvider (
        Ids::maxMomentaryLoudness(),
        std::make_unique<FakeProvider> ("max. M",
                                        [&] (const TimeRange& w)
                                        {
                                            const int now = ++running;
                                            mostAtOnce = std::max (mostAtOnce.load(), now);
                                            // The short sleep keeps each job busy long enough for
                                            // the next tick to arrive while it runs.
                                            std::this_thread::sleep_for (std::chrono::milliseconds (2));
                                            --running;
                                            return std::optional<double> (w.getStart().inSeconds());
                                        }));
    time.moveTo (0);
    logger.tick();
    // Forty ticks, half a second apart, reach 960000 samples; ticks that find a job running do not
    // start another one.
    for (int i = 1; i <= 40; ++i)
    {
        time.moveTo (i * 24000);
        logger.tick(); // most of these find the previous job still writing
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    ASSERT_TRUE (logger.waitUntilIdle (5000));
    // A final tick at the same position drains anything left, so the file holds every whole second
    // up to 960000.
    tickAt (40 * 24000);

    // A highest count of 1 shows that no two jobs ever asked the provider at the same time.
    EXPECT_EQ (mostAtOnce.load(), 1);
    juce::StringArray lines;
    lines.addLines (logger.getFile().loadFileAsString());
    juce::int64 expectedStart = 0;
    for (const auto& line : lines)
        if (line.startsWith ("00:"))
        {
            EXPECT_EQ (line.fromFirstOccurrenceOf (";", false, false).getLargeIntValue(), expectedStart);
            expectedStart += 48000;
        }
    // 960000 samples make 20 rows, starting at 0 and each 48000 after the one before.
    EXPECT_EQ (expectedStart, 20 * 48000);
}

TEST (ConstantLoggerTable, RowsHoldValuesOnlyWhereTheFilterAcceptsThem)
{
    ScratchFolder scratch;
    ManualTimeLine time;
    ConstantLogger logger (time.line, scratch.folder);
    logger.addProvider (Ids::maxTruePeak(),
                        std::make_unique<FakeProvider> ("max. TP",
                                                        [] (const TimeRange& w) {
                                                            return w.getStart().samples == 4800
                                                                       ? std::optional<double> (0.5)
                                                                       : std::optional<double> (-3.0);
                                                        }));
    logger.addProvider (Ids::integratedLoudness(), constant ("IL", -23.0));
    logger.addProvider (Ids::loudnessRange(), constant ("LRA", 5.0));

    Audio::LogTableRequest request;
    // 14400 samples with a step of 0.1 s (4800 samples) give windows at 0, 4800 and 9600.
    request.range = TimeRange ({0, r}, {14400, r});
    request.stepInSeconds = 0.1;
    request.writeHeader = true;
    request.separator = ";";
    request.excludedIdentifiers = {Ids::loudnessRange()};
    // Only values of "max. TP" above -1.0 are accepted, so just the row at 4800 stays, and its
    // "IL" cell shows "-".
    request.filter = [] (const RealtimeParameterIdentifier& id, double v)
    { return id == Ids::maxTruePeak() && v > -1.0; };
    // "LRA" is excluded, and the table has no line end after its last row.
    EXPECT_EQ (logger.createTable (request),
               "Time [HH::MM::SS::MS];Time [Samples];IL;max. TP\r\n00:00:00:100;4800;-;0.5");

    request.writeHeader = false;
    request.filter = nullptr;
    request.separator = ",";
    // With no filter every window gives a row, here with commas and without a header.
    EXPECT_EQ (logger.createTable (request),
               "00:00:00:000,0,-23.0,-3.0\r\n00:00:00:100,4800,-23.0,0.5\r\n00:00:00:200,9600,-23.0,-3.0");

    // A range shorter than one step of 4800 samples gives no row and an empty string.
    request.range = TimeRange ({0, r}, {4799, r});
    EXPECT_EQ (logger.createTable (request), "");
}

TEST (ConstantLoggerTable, ColumnsFollowTheKeyTextsOfTheEngineIdentifiers)
{
    ScratchFolder scratch;
    ManualTimeLine time;
    ConstantLogger logger (time.line, scratch.folder);
    std::vector<RealtimeParameterIdentifier> ids{Ids::maxMomentaryLoudness(), Ids::maxShortTermLoudness(),
                                                 Ids::integratedLoudness(),   Ids::loudnessRange(),
                                                 Ids::dialogLoudness(),       Ids::dialogRatio(),
                                                 Ids::dialogLoudnessRange(),  Ids::maxTruePeak()};
    // Adds "max. TP" for channels 0, 1 and 10 next to the undecorated one.
    for (int channel : {0, 1, 10})
        ids.push_back (Ids::maxTruePeak().withDecoration (Ids::Decorations::channel (channel)));
    for (const auto& id : ids)
        logger.addProvider (id, constant (id.getShortestName(), 0.0));

    Audio::LogTableRequest request;
    request.range = TimeRange (r);
    request.writeHeader = true;
    request.separator = ";";
    // Only the header is expected, so this range gives no rows. The column order differs both from
    // the order of adding and from the alphabetical order of the names, and channel 10 comes
    // before channel 1.
    EXPECT_EQ (logger.createTable (request),
               "Time [HH::MM::SS::MS];Time [Samples];Dia LRA;Dia IL;Dia %;IL;LRA;max. "
               "M;max. S;max. TP [0];max. TP [10];max. TP [1];max. TP");
}

TEST (ConstantLoggerFormat, LogTimesAndValues)
{
    // Negative times keep their sign, hours go past 24 (450000 s is 125 h), and milliseconds are
    // cut rather than rounded, so 59.9999 s stays in second 59.
    const std::pair<double, const char*> times[] = {
        {-1.5, "-00:00:01:500"},     {3725.25, "01:02:05:250"}, {65.25, "00:01:05:250"},
        {450000.0, "125:00:00:000"}, {0.0, "00:00:00:000"},     {1424430.0 / 44100.0, "00:00:32:300"},
        {59.9999, "00:00:59:999"},
    };
    for (const auto& [seconds, text] : times)
        EXPECT_EQ (ConstantLogger::formatLogTime (seconds), text) << seconds;

    // Values have one decimal, rounded: -1.26 gives -1.3, and the largest float is written out in
    // full without an exponent.
    const std::pair<double, const char*> values[] = {
        {-23.4, "-23.4"},   {0.0, "0.0"},
        {-120.0, "-120.0"}, {-1.26, "-1.3"},
        {12.5, "12.5"},     {3.4028234663852886e38, "340282346638528859811704183484516925440.0"},
    };
    for (const auto& [v, text] : values)
        EXPECT_EQ (ConstantLogger::formatValue (v), text) << v;
}

TEST (ConstantLoggerFile, AppendsConvertLineEndsAndNeverInterleaveInsideALine)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("shared.log");
    // Bare line feeds become carriage return and line feed, while an existing pair is left as it
    // is.
    ASSERT_TRUE (ConstantLogger::appendText (file, "a\nb\r\nc\n"));
    EXPECT_EQ (file.loadFileAsString(), "a\r\nb\r\nc\r\n");
    // Appending into a folder that does not exist fails and returns false.
    EXPECT_FALSE (ConstantLogger::appendText (scratch.folder.getChildFile ("missing/x.log"), "a"));

    // Two writers that share one log, each appending whole lines.
    file.deleteFile();
    const juce::String longLine = juce::String::repeatedString ("x", 20000);
    auto writer = [&] (char tag)
    {
        for (int i = 0; i < 50; ++i)
            ConstantLogger::appendText (file, juce::String::charToString (tag) + longLine + "\n");
    };
    // Two threads append 50 lines of 20001 characters each to the same file; every line read back
    // must be whole and from a single writer.
    std::thread a (writer, 'a'), b (writer, 'b');
    a.join();
    b.join();
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 100);
    for (const auto& line : lines)
        EXPECT_TRUE (line == "a" + longLine || line == "b" + longLine);
}

TEST (ConstantLoggerState, StoredFormRoundTripAndFallbacks)
{
    ScratchFolder scratch;
    ManualTimeLine time;
    ConstantLogger logger (time.line, scratch.folder);
    const auto other = scratch.folder.getChildFile ("x/other.log");
    logger.setFile (other);
    time.moveTo (96000);
    logger.tick();
    ASSERT_TRUE (logger.waitUntilIdle (5000));
    logger.setShouldLog (false);
    logger.setIntervalInSeconds (2.5f);
    logger.setProviderEnabled (Ids::dialogRatio(), false);
    logger.setProviderEnabled (Ids::maxTruePeak(), false);

    juce::ValueTree tree ("ConstantLogger");
    // store returns 0 here; the key names below are the ones store writes.
    EXPECT_EQ (logger.store (tree), 0);
    EXPECT_EQ (tree["file"].toString(), other.getFullPathName());
    EXPECT_FALSE ((bool)tree["shoudLog"]);
    EXPECT_EQ ((double)tree["intervalInSeconds"], 2.5);
    EXPECT_EQ (juce::VariantConverter<Time>::fromVar (tree["lastLoggedTime"]), Time (96000, r));
    ASSERT_EQ (tree["disabledProviderIDs"].size(), 2);
    // The second entry is the identifier disabled second.
    EXPECT_EQ (Processing::identifierFromVar (tree["disabledProviderIDs"][1]), Ids::maxTruePeak());

    ScratchFolder otherScratch;
    ManualTimeLine otherTime;
    ConstantLogger restored (otherTime.line, otherScratch.folder);
    EXPECT_EQ (restored.restore (tree, juce::dontSendNotification), 0);
    EXPECT_EQ (restored.getFile(), other);
    EXPECT_FALSE (restored.getShouldLog());
    EXPECT_EQ (restored.getIntervalInSeconds(), 2.5f);
    // An interval of 2.5 s gives a 1000 ms timer, as 1 s does, while 0.02 s gives 20 ms in the
    // timer test.
    EXPECT_EQ (restored.getTimerIntervalMs(), 1000); // the timer keeps its period
    EXPECT_EQ (restored.getLastLoggedTime(), Time (96000, r));
    EXPECT_FALSE (restored.isProviderEnabled (Ids::dialogRatio()));
    EXPECT_FALSE (restored.isProviderEnabled (Ids::maxTruePeak()));
    EXPECT_TRUE (restored.isProviderEnabled (Ids::integratedLoudness()));

    // Missing keys keep the current settings, except logging, which is on by default.
    juce::ValueTree sparse ("ConstantLogger");
    // The test expects this entry to be read as the empty identifier, which the check below finds
    // disabled.
    sparse.setProperty ("disabledProviderIDs", juce::Array<juce::var> ({juce::var (3)}), nullptr);
    EXPECT_EQ (restored.restore (sparse, juce::dontSendNotification), 0);
    EXPECT_EQ (restored.getFile(), other);
    EXPECT_TRUE (restored.getShouldLog());
    EXPECT_EQ (restored.getIntervalInSeconds(), 2.5f);
    EXPECT_EQ (restored.getLastLoggedTime(), Time (96000, r));
    EXPECT_FALSE (restored.isProviderEnabled (RealtimeParameterIdentifier()));
    // The list read replaces the disabled set, so the column disabled before is enabled again.
    EXPECT_TRUE (restored.isProviderEnabled (Ids::dialogRatio()));

    // A value that is not a list leaves no identifier disabled.
    sparse.setProperty ("disabledProviderIDs", "not a list", nullptr);
    restored.restore (sparse, juce::dontSendNotification);
    EXPECT_TRUE (restored.isProviderEnabled (RealtimeParameterIdentifier()));
}

TEST (ConstantLoggerTimer, TheTimerDrivesTheLogOnTheMessageThread)
{
    ScratchFolder scratch;
    ManualTimeLine time;
    ConstantLogger logger (time.line, scratch.folder);
    logger.addProvider (Ids::integratedLoudness(), constant ("IL", -23.0));
    // At 0.02 s the step is 960 samples and the timer fires every 20 ms.
    logger.setIntervalInSeconds (0.02f);
    EXPECT_EQ (logger.getTimerIntervalMs(), 20);

    time.moveTo (0);
    // Running the message loop lets the timer tick at position 0, which marks the start.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    // 3840 samples hold four steps, the last one starting at 2880 samples, i.e. 0.060 s.
    time.moveTo (4 * 960);
    // Waits at most 50 rounds of 20 ms for the timer to create the file.
    for (int i = 0; i < 50 && !logger.getFile().existsAsFile(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_TRUE (logger.waitUntilIdle (5000));
    EXPECT_TRUE (maskedContent (logger.getFile()).find ("00:00:00:060;2880;-23.0\r\n") != std::string::npos);

    logger.setIntervalInSeconds (0.0f);
    // An interval of 0 gives a timer period of 0.
    EXPECT_EQ (logger.getTimerIntervalMs(), 0);
}

namespace
{
// The row starts (in samples) of the file, in file order.
std::vector<juce::int64> rowStarts (const juce::File& file)
{
    // Header lines start with letters; rows start with a digit, or with "-" for negative times.
    // The second field is the row's start in samples.
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    std::vector<juce::int64> starts;
    for (const auto& line : lines)
        if (line.isNotEmpty() && (juce::CharacterFunctions::isDigit (line[0]) || line[0] == '-'))
            starts.push_back (line.fromFirstOccurrenceOf (";", false, false).getLargeIntValue());
    return starts;
}

std::vector<juce::int64> everySecond (int first, int count)
{
    // E.g. first 2 and count 3 give 96000, 144000 and 192000.
    std::vector<juce::int64> starts;
    for (int s = first; s < first + count; ++s)
        starts.push_back (s * 48000);
    return starts;
}

// Collects what the program's logger is told, from any thread.
struct CapturedLog : juce::Logger
{
    // Installs itself as the program's current logger for its lifetime and removes itself when
    // destroyed.
    CapturedLog() { juce::Logger::setCurrentLogger (this); }
    ~CapturedLog() override { juce::Logger::setCurrentLogger (nullptr); }

    void logMessage (const juce::String& message) override
    {
        // Messages may come from the background jobs, so adding and counting share one mutex.
        const std::lock_guard<std::mutex> lock (mutex);
        messages.add (message);
    }
    int count (const juce::String& part) const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        int n = 0;
        for (const auto& m : messages)
            n += m.contains (part) ? 1 : 0;
        return n;
    }

    mutable std::mutex mutex;
    juce::StringArray messages;
};
} // namespace

TEST (ConstantLoggerStart, LoggingStartsWhereTheMeasuredStretchBegan)
{
    struct Case
    {
        juce::int64 rangeStart, firstTick;
        std::vector<juce::int64> rows;
    };
    // The first tick writes every whole second since the position where the range began: 240000
    // samples from 120000 give five rows, and a tick at the start itself gives none.
    const Case cases[] = {
        {0, 10 * 48000 + 100, everySecond (0, 10)}, // a render faster than the first tick
        {120000, 360000, {120000, 168000, 216000, 264000, 312000}},
        {96000, 96000, {}}, // real time: the first tick at the start
    };
    for (const auto& c : cases)
    {
        SecondsLog s;
        s.time.moveTo (c.rangeStart);
        s.tickAt (c.firstTick);
        EXPECT_EQ (rowStarts (s.logger.getFile()), c.rows) << c.rangeStart << " to " << c.firstTick;
    }
}

TEST (ConstantLoggerFlush, EveryDueIntervalIsWrittenOnceAndInOrder)
{
    // The time line stops 256 samples short of 30 seconds, 1439744 samples.
    const juce::int64 lastBlock = 30 * 48000 - 256;
    struct Case
    {
        const char* what;
        std::vector<juce::int64> ticksBefore;
        std::optional<Time> measuredEnd;
        bool logging;
        std::vector<juce::int64> rows;
    };
    // A measured end at 30 s completes the last second and gives 30 rows; with no end, an end at
    // another rate or an end before the time line the flush stops at the time line, after 29 rows.
    const Case cases[] = {
        {"no tick, to the end of the last block", {}, Time (30 * 48000, r), true, everySecond (0, 30)},
        {"no tick, to the time line", {}, std::nullopt, true, everySecond (0, 29)},
        {"an end at another rate", {}, Time (30 * 44100, 44100.0), true, everySecond (0, 29)},
        {"an end before the time line", {}, Time (48000, r), true, everySecond (0, 29)},
        {"after ticks", {0, 10 * 48000, 20 * 48000 + 5}, Time (30 * 48000, r), true, everySecond (0, 30)},
        {"logging off", {}, Time (30 * 48000, r), false, {}},
    };
    for (const auto& c : cases)
    {
        SecondsLog s;
        s.logger.setShouldLog (c.logging);
        s.time.moveTo (0); // the measurement begins
        for (const auto at : c.ticksBefore)
            s.tickAt (at);
        s.time.moveTo (lastBlock);
        // flushDueLines returns true in every case, also when logging is off and nothing is
        // written.
        EXPECT_TRUE (s.logger.flushDueLines (c.measuredEnd, 1000)) << c.what;
        EXPECT_EQ (rowStarts (s.logger.getFile()), c.rows) << c.what;
        // A second flush finds nothing new.
        EXPECT_TRUE (s.logger.flushDueLines (c.measuredEnd, 1000)) << c.what;
        EXPECT_EQ (rowStarts (s.logger.getFile()), c.rows) << c.what;
    }
}

TEST_F (LoggerFixture, AFlushWaitsForTheRunningJob)
{
    logger.addProvider (
        Ids::maxMomentaryLoudness(),
        std::make_unique<FakeProvider> ("max. M",
                                        [] (const TimeRange& w)
                                        {
                                            // 3 ms per value makes the job started by the tick at
                                            // 960000 take about 60 ms for its 20 rows.
                                            std::this_thread::sleep_for (std::chrono::milliseconds (3));
                                            return std::optional<double> (w.getStart().inSeconds());
                                        }));
    tickAt (0);
    time.moveTo (20 * 48000);
    logger.tick(); // about 60 ms of building
    time.moveTo (30 * 48000);
    // The flush waits for that job, then writes rows 20 to 29 up to the time line at 1440000.
    EXPECT_TRUE (logger.flushDueLines (std::nullopt, 5000));
    EXPECT_EQ (rowStarts (logger.getFile()), everySecond (0, 30));
    EXPECT_EQ (logger.getLastLoggedTime(), Time (30 * 48000, r));
}

TEST_F (LoggerFixture, ARestartStartsANewBlockWhereTheNewMeasurementBegan)
{
    tickAt (0);
    tickAt (2 * 48000);
    // After restart and a reset of the time line, the new block begins at 240000, and the tick at
    // 384000 writes three rows from there.
    logger.restart();
    time.line.reset (true);
    time.moveTo (5 * 48000);
    tickAt (8 * 48000);
    EXPECT_EQ (log(),
               header + "00:00:00:000;0;0.0\r\n00:00:01:000;48000;1.0\r\n" + header +
                   "00:00:05:000;240000;5.0\r\n00:00:06:000;288000;6.0\r\n00:00:07:000;336000;7.0\r\n");
}

TEST_F (LoggerFixture, AddingOrRemovingAColumnStartsANewHeaderBlock)
{
    tickAt (0);
    tickAt (48000);
    // Adding a column starts a new header block; adding the same column again starts none, so rows
    // 48000 and 96000 share one header.
    logger.addProvider (Ids::dialogRatio(), constant ("Dia %", 12.5));
    tickAt (2 * 48000);
    logger.addProvider (Ids::dialogRatio(), constant ("Dia %", 12.5)); // the same column again
    tickAt (3 * 48000);
    // Removing the column starts a new block once; removing it again changes nothing.
    logger.removeProvider (Ids::dialogRatio());
    tickAt (4 * 48000);
    logger.removeProvider (Ids::dialogRatio());
    tickAt (5 * 48000);

    EXPECT_EQ (
        log(),
        header + "00:00:00:000;0;0.0\r\n" +
            "date: *\r\nprofile: EBU R128 ('11)\r\nTime [HH::MM::SS::MS];Time [Samples];Dia %;max. M\r\n" +
            "00:00:01:000;48000;12.5;1.0\r\n00:00:02:000;96000;12.5;2.0\r\n" + header +
            "00:00:03:000;144000;3.0\r\n00:00:04:000;192000;4.0\r\n");
}

namespace
{
// A disk that follows a script, one entry per write, and then works.
struct ScriptedDisk : ConstantLogger::FileWriter
{
    // One outcome is taken from the script for each prepared write; after the script runs out
    // every write works.
    enum Outcome
    {
        works,
        cannotOpen,
        writesHalf,
        writesNothing,
        // Writes half and then cannot cut the file back, once.
        writesHalfUncut
    };

    std::optional<juce::int64> prepare (const juce::File& file) override
    {
        // The outcome is kept in current so that the append and truncate of the same write follow
        // it.
        current = script.empty() ? works : script.front();
        if (!script.empty())
            script.erase (script.begin());
        // cannotOpen makes the write fail before anything reaches the file.
        if (current == cannotOpen)
            return std::nullopt;
        if (!file.existsAsFile())
            file.create();
        // Otherwise the file exists from here on, and its size before the write is returned.
        return file.getSize();
    }

    std::size_t append (const juce::File& file, const char* data, std::size_t size) override
    {
        appendSizes.push_back (size);
        // Stays true only while every appended chunk ends with a carriage return and line feed, so
        // no chunk splits a line.
        endsWithLineEnd = endsWithLineEnd && size >= 2 && data[size - 2] == '\r' && data[size - 1] == '\n';
        const std::size_t n = current == writesNothing                              ? 0
                              : current == writesHalf || current == writesHalfUncut ? size / 2
                                                                                    : size;
        // A JUCE FileOutputStream on an existing file writes at its end, so each call appends n
        // bytes.
        juce::FileOutputStream out (file);
        out.write (data, n);
        return n;
    }

    bool truncate (const juce::File& file, juce::int64 size) override
    {
        // Resets the outcome to works and refuses the cut just once, after writesHalfUncut.
        if (std::exchange (current, works) == writesHalfUncut)
            return false;
        juce::FileOutputStream out (file);
        return out.setPosition (size) && out.truncate().wasOk();
    }

    std::vector<Outcome> script;
    Outcome current = works;
    std::vector<std::size_t> appendSizes;
    bool endsWithLineEnd = true;
};
} // namespace

TEST_F (LoggerFixture, AFailingDiskLeavesEveryRowOnceAndInOrder)
{
    CapturedLog messages;
    std::atomic<int> valuesRead{0};
    logger.addProvider (Ids::maxMomentaryLoudness(),
                        std::make_unique<FakeProvider> ("max. M",
                                                        [&] (const TimeRange& w)
                                                        {
                                                            ++valuesRead;
                                                            return std::optional<double> (
                                                                w.getStart().inSeconds());
                                                        }));
    // The script's outcomes are used up by the writes of the ticks below, in order.
    auto disk = std::make_shared<ScriptedDisk>();
    using D = ScriptedDisk;
    // Two runs of failures: the first one open, short, nothing; the second one short with the
    // file left uncut, which the next write cuts first.
    disk->script = {D::cannotOpen, D::writesHalf, D::writesNothing, D::works,
                    D::works,      D::works,      D::works,         D::writesHalfUncut};
    logger.setFileWriter (disk);

    // Pairs of the tick's second and the rows then expected in the file: none while the first
    // failures last, four once a write works, and the full count later.
    const std::pair<int, int> rowsInFileAfterTick[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0},
                                                       {4, 4}, {5, 4}, {6, 6}, {7, 7}};
    for (const auto& [second, rows] : rowsInFileAfterTick)
    {
        tickAt (second * 48000);
        // The uncut half row of the tick at 5 s is cut by the next write.
        if (second != 5)
        {
            EXPECT_EQ (rowStarts (logger.getFile()), everySecond (0, rows))
                << "after the tick at " << second << " s";
        }
    }

    std::string expected = header;
    for (int s = 0; s < 7; ++s)
        expected += ConstantLogger::formatLogTime (s).toStdString() + ";" + std::to_string (s * 48000) + ";" +
                    std::to_string (s) + ".0\r\n";
    // In the end the file holds the header and rows 0 to 6 s, each once and in order.
    EXPECT_EQ (log(), expected);
    // Each row was built once (one hasValue and one value), however often its write was tried.
    EXPECT_EQ (valuesRead.load(), 2 * 7);
    EXPECT_EQ (logger.getLastLoggedTime(), Time (7 * 48000, r));
    // Each of the two runs of failures is reported once when it starts and once when writing works
    // again.
    EXPECT_EQ (messages.count ("cannot be written"), 2);
    EXPECT_EQ (messages.count ("written again"), 2);
}

TEST_F (LoggerFixture, ALongBacklogGoesToTheFileInBoundedChunks)
{
    auto disk = std::make_shared<ScriptedDisk>();
    logger.setFileWriter (disk);
    // A step of 0.01 s is 480 samples, so the 60 seconds measured while logging was off make a
    // backlog of 6000 rows for one tick.
    logger.setIntervalInSeconds (0.01f);
    tickAt (0);
    logger.setShouldLog (false);
    time.moveTo (60 * 48000);
    logger.setShouldLog (true);
    tickAt (60 * 48000);

    const auto starts = rowStarts (logger.getFile());
    ASSERT_EQ (starts.size(), 6000u);
    for (std::size_t i = 0; i < starts.size(); ++i)
        ASSERT_EQ (starts[i], (juce::int64)i * 480);
    // The backlog needs more than one append, none longer than chunkBytes, each ending at a line
    // end.
    ASSERT_GT (disk->appendSizes.size(), 1u);
    for (const auto size : disk->appendSizes)
        EXPECT_LE (size, ConstantLogger::chunkBytes);
    EXPECT_TRUE (disk->endsWithLineEnd);
}

TEST (ConstantLoggerFileClaim, SeveralLoggersNeverShareTheirDefaultFile)
{
    ScratchFolder scratch;
    ManualTimeLine time;
    const auto candidate = [&] (int n)
    { return ConstantLogger::getDefaultFileCandidate (scratch.folder, n); };
    // Candidate 1 is the default name, and later numbers add "-n" before the extension.
    EXPECT_EQ (candidate (1), scratch.folder.getChildFile ("KESTRA/ConstLog.log"));
    EXPECT_EQ (candidate (3), scratch.folder.getChildFile ("KESTRA/ConstLog-3.log"));

    // Each new logger claims the lowest candidate not held by a living logger.
    auto first = std::make_unique<ConstantLogger> (time.line, scratch.folder);
    ConstantLogger second (time.line, scratch.folder);
    auto third = std::make_unique<ConstantLogger> (time.line, scratch.folder);
    EXPECT_EQ (first->getFile(), candidate (1));
    EXPECT_EQ (second.getFile(), candidate (2));
    EXPECT_EQ (third->getFile(), candidate (3));

    // A released claim is taken again by the next logger; a freed later name waits its turn.
    third.reset();
    first.reset();
    ConstantLogger fourth (time.line, scratch.folder);
    EXPECT_EQ (fourth.getFile(), candidate (1));
    ConstantLogger fifth (time.line, scratch.folder);
    EXPECT_EQ (fifth.getFile(), candidate (3));

    // A picked file is used as picked, claimed or not; the default it left is free again.
    fifth.setFile (candidate (1));
    EXPECT_EQ (fifth.getFile(), candidate (1));
    ConstantLogger sixth (time.line, scratch.folder);
    EXPECT_EQ (sixth.getFile(), candidate (3));

    // Where nothing can be claimed, the first name stays.
    const auto blocked = scratch.folder.getChildFile ("blocked");
    // A file in place of the folder keeps every claim from working, so the logger falls back to
    // the default file.
    blocked.replaceWithText ("a file where the folder would be");
    ConstantLogger nowhere (time.line, blocked);
    EXPECT_EQ (nowhere.getFile(), ConstantLogger::getDefaultFile (blocked));
}
