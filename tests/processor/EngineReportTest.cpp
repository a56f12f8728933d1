/*
 * Drives a whole PluginProcessor through processBlock with a fake play head, under a home folder
 * redirected into a scratch folder, and checks the constant log and the written report. Instance
 * prepares the processor at 48 kHz with 512-sample blocks, and feed slices a generated signal into
 * blocks while advancing the transport position, optionally pacing them in real time with the
 * message loop running. logRows parses a log file back into sample starts and maximum momentary
 * levels. The tests cover the expected report, each log interval arriving exactly once whether
 * rendered offline, played in real time or destroyed without a release, meters rebuilt by a new
 * preparation, and two instances sharing the folder.
 */
#include "profiles/LoggerTestSupport.h"

#include "common/TestAudio.h"
#include "processor/PluginProcessor.h"
#include "profiles/ProfileManager.h"
#include "profiles/ReportWriter.h"

#include <cstdlib>

// The report and the constant log of a whole plug-in instance, fed a generated programme through
// processBlock as a host feeds it.
using namespace loggertest;

namespace
{
struct FakePlayHead : juce::AudioPlayHead
{
    PositionInfo info;
    // Answers with whatever info holds; the tests change it between blocks.
    juce::Optional<PositionInfo> getPosition() const override { return info; }
};

// The user's folders point into the scratch folder while the instance lives, so its log never
// reaches the real home.
struct ScopedHome
{
    // Both variables are saved, or marked unset, before they are overwritten.
    explicit ScopedHome (const juce::File& folder)
    {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"})
            if (const char* value = std::getenv (name))
                saved.emplace_back (name, value);
            else
                saved.emplace_back (name, std::nullopt);
        // The last argument 1 makes setenv replace an existing value.
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedHome()
    {
        // A variable that was unset before is unset again rather than set to an empty string.
        for (const auto& [name, value] : saved)
            if (value)
                setenv (name, value->c_str(), 1);
            else
                unsetenv (name);
    }
    // The names point at string literals, so they stay valid until the destructor.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

struct Instance
{
    // scopedHome is declared first, so the home is redirected before the processor is built, and
    // the processor, declared last, is destroyed before the home is restored.
    explicit Instance (const juce::File& home) : scopedHome (home)
    {
        processor = std::make_unique<Audio::PluginProcessor>();
        // The play head is attached before preparation so the processor finds a position from the
        // first block.
        processor->setPlayHead (&playHead);
        processor->setNonRealtime (true);
        processor->setRateAndBufferSizeDetails (48000.0, 512);
        processor->prepareToPlay (48000.0, 512);
        playHead.info.setIsPlaying (true);
    }
    ~Instance()
    {
        // The processor may already be gone when a test destroyed it without a release.
        if (processor != nullptr)
            processor->releaseResources();
    }

    // Real-time paced: each block comes when a real-time host would send it, while the message
    // loop (and with it the logger's timer) runs in between.
    void feed (const testaudio::Buffer& signal, bool realTimePaced = false)
    {
        const int channels = (int)signal.numChannels();
        const int frames = (int)signal.numFrames();
        // The buffer is allocated at full block size; the setSize call below keeps that allocation
        // when the last block is shorter.
        juce::AudioBuffer<float> buffer (channels, 512);
        juce::MidiBuffer midi;
        const double startMs = juce::Time::getMillisecondCounterHiRes();
        for (int start = 0; start < frames; start += 512)
        {
            // The last block may be short: 2 s is 96000 frames, so the final block holds 256
            // samples.
            const int n = std::min (512, frames - start);
            buffer.setSize (channels, n, false, false, true);
            for (int ch = 0; ch < channels; ++ch)
                buffer.copyFrom (ch, 0, signal.samples[(size_t)ch].data() + start, n);
            // The play head reports the first sample of each block, matching the samples fed so
            // far.
            playHead.info.setTimeInSamples (transport);
            processor->processBlock (buffer, midi);
            transport += n;
            // A block ending at sample 48000 is due 1000 ms after the start; until then the
            // message loop runs, at least 1 ms at a time, but only when pacing is asked for.
            for (const double due = startMs + (start + n) * 1000.0 / 48000.0;
                 realTimePaced && juce::Time::getMillisecondCounterHiRes() < due;)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (
                    std::max (1, (int)(due - juce::Time::getMillisecondCounterHiRes())));
        }
    }

    ScopedHome scopedHome;
    FakePlayHead playHead;
    juce::int64 transport = 0;
    std::unique_ptr<Audio::PluginProcessor> processor;
};

void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}
} // namespace

TEST (EngineReport, AProgrammeMeasuredByTheEngineGivesTheGoldenReport)
{
    ScratchFolder home;
    Instance instance (home.folder);
    auto& processor = *instance.processor;
    EXPECT_EQ (processor.getConstantLogger().getFile(), home.folder.getChildFile ("KESTRA/ConstLog.log"));

    processor.getProfileManager().setActiveProfile ("EBU R128 ('11)");
    // Gives the message loop 150 ms so the profile switch reaches the engine and the log.
    pump (150); // the engine follows the switch: its checker and the log's profile line

    // The level of EBU Tech 3341 case 1 on two channels (-23.0 LUFS, true peak -23.0 dBTP) with a
    // burst of 0.2 s at -0.5 dBFS from 12.3 s. The log starts at the first tick that finds a
    // position and writes every whole second after it.
    auto programme = testaudio::sine (48000.0, 2, 1000.0, -23.0, 20.0);
    // +22.5 dB lifts the -23 dB sine to -0.5 dBFS.
    const float burstGain = static_cast<float> (testaudio::dbToGain (-0.5 + 23.0));
    for (auto& channel : programme.samples)
        for (int i = 590400; i < 600000; ++i)
            channel[(size_t)i] *= burstGain;
    auto& logger = processor.getConstantLogger();
    testaudio::Buffer lead, rest;
    // The first 512 frames go in alone and a tick follows, so the log starts at the first tick
    // that finds a position; the rest follows.
    lead.samples = {{programme.samples[0].begin(), programme.samples[0].begin() + 512},
                    {programme.samples[1].begin(), programme.samples[1].begin() + 512}};
    rest.samples = {{programme.samples[0].begin() + 512, programme.samples[0].end()},
                    {programme.samples[1].begin() + 512, programme.samples[1].end()}};
    instance.feed (lead);
    logger.tick();
    // Waits up to 5 s for the logger's worker to finish writing.
    ASSERT_TRUE (logger.waitUntilIdle (5000));
    instance.feed (rest);
    logger.tick();
    ASSERT_TRUE (logger.waitUntilIdle (5000));

    juce::StringArray lines;
    lines.addLines (maskedContent (logger.getFile()));
    lines.removeEmptyStrings();
    // Three header lines and 19 rows for the 20 s programme.
    ASSERT_EQ (lines.size(), 3 + 19) << lines.joinIntoString ("\n");
    EXPECT_EQ (lines[0], "date: *");
    EXPECT_EQ (lines[1], "profile: EBU R128 ('11)");
    EXPECT_EQ (lines[2],
               "Time [HH::MM::SS::MS];Time [Samples];Dia LRA;Dia IL;Dia %;IL;LRA;max. M;max. S;max. TP [0];"
               "max. TP [1];max. TP");
    juce::StringArray firstRow;
    firstRow.addTokens (lines[3], ";", "");
    for (int row = 0; row < 19; ++row)
    {
        juce::StringArray cells;
        cells.addTokens (lines[3 + row], ";", "");
        ASSERT_EQ (cells.size(), 12) << lines[3 + row];
        // Row n starts at n whole seconds, n * 48000 samples.
        EXPECT_EQ (cells[1].getLargeIntValue(), row * 48000);
        EXPECT_EQ (cells[5], firstRow[5]) << lines[3 + row]; // IL: one job, one value
        EXPECT_EQ (cells[9], cells[11]);                     // every channel column shows the overall peak
        // Row 12 holds the burst; a 0.4 s momentary window half filled with -0.5 dB and half with
        // -23 dB reads about -3.5.
        EXPECT_NEAR (cells[7].getDoubleValue(), row == 12 ? -3.5 : -23.0, 0.3) << lines[3 + row]; // max. M
    }

    auto& writer = processor.getReportWriter();
    // A fixed clock makes the report's timestamp match the expected file.
    writer.setClock ([] { return juce::Time (2025, 2, 5, 15, 7, 9); });
    const auto file = home.folder.getChildFile ("KESTRA Report.txt");
    ASSERT_TRUE (writer.writeReport (file));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto
        expected = // ctest runs each test in its own source folder; __FILE__ may be relative under ccache.
        juce::File::getCurrentWorkingDirectory()
            .getChildFile ("EngineReportGolden.txt")
            .loadFileAsString()
            .replace ("@VERSION@", Audio::ReportWriter::getVersionText());
    EXPECT_EQ (bytes.toString(), expected) << bytes.toString();
}

namespace
{
// One data row: its start in samples and its max. M value.
struct LogRow
{
    juce::int64 start;
    double maxMomentary;
};

// The rows of a log file in file order, and how many header blocks it has.
std::vector<LogRow> logRows (const juce::File& file, int* headerBlocks = nullptr)
{
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    std::vector<LogRow> rows;
    // No column is known before a header line, so data lines before the first header are skipped.
    int column = -1;
    if (headerBlocks != nullptr)
        *headerBlocks = 0;
    for (const auto& line : lines)
    {
        juce::StringArray cells;
        cells.addTokens (line, ";", "");
        // Each "date: " line opens a header block.
        if (line.startsWith ("date: ") && headerBlocks != nullptr)
            ++*headerBlocks;
        if (line.startsWith ("Time ["))
            column = cells.indexOf ("max. M");
        else if (line.isNotEmpty() && juce::CharacterFunctions::isDigit (line[0]) && column > 0)
            rows.push_back ({cells[1].getLargeIntValue(), cells[column].getDoubleValue()});
    }
    return rows;
}
} // namespace

TEST (EngineConstantLog, EveryWholeIntervalOfAMeasurementReachesTheLogOnce)
{
    struct Case
    {
        // One run: a description, whether blocks are paced in real time, the log interval in
        // seconds, the signal length, and whether the processor is destroyed without
        // releaseResources.
        const char* what;
        bool realTimePaced;
        float interval;
        double seconds;
        bool destroyedUnreleased;
    };
    const Case cases[] = {
        {"rendered offline, far faster than real time", false, 1.0f, 30.0, false},
        {"played in real time", true, 0.1f, 2.0, false},
        {"rendered offline, destroyed without a release", false, 1.0f, 10.0, true},
    };
    for (const auto& c : cases)
    {
        ScratchFolder home;
        {
            Instance instance (home.folder);
            // Offline runs report non-real-time; the paced run reports real time.
            instance.processor->setNonRealtime (!c.realTimePaced);
            instance.processor->getConstantLogger().setIntervalInSeconds (c.interval);
            instance.feed (testaudio::sine (48000.0, 2, 1000.0, -23.0, c.seconds), c.realTimePaced);
            // A real-time worker catches up with the last block, which starts 256 samples before the end.
            auto& timeLine = instance.processor->getTimeLine();
            // Waits up to 500 * 10 ms = 5 s until the time line reaches the start of the last
            // 256-sample block.
            for (int i = 0; i < 500 && timeLine.getPosition().value_or (Audio::Time()).samples <
                                           instance.transport - 256;
                 ++i)
                pump (10);
            if (c.destroyedUnreleased)
                instance.processor.reset();
            // Else released and destroyed here.
        }

        int headers = 0;
        const auto rows = logRows (home.folder.getChildFile ("KESTRA/ConstLog.log"), &headers);
        // 30 / 1 gives 30 rows and 10 / 1 gives 10, while 2 / 0.1f is only near 20 because of
        // float, hence the rounding.
        const int expected = (int)std::lround (c.seconds / c.interval);
        EXPECT_EQ (headers, 1) << c.what;
        ASSERT_EQ ((int)rows.size(), expected) << c.what;
        for (int i = 0; i < expected; ++i)
            EXPECT_EQ (rows[(size_t)i].start, std::lround (i * c.interval * 48000.0))
                << c.what << ", row " << i;
        EXPECT_NEAR (rows.back().maxMomentary, -23.0, 0.2) << c.what;
    }
}

TEST (EngineConstantLog, APreparationThatRebuildsTheMetersFirstWritesWhatTheyHeld)
{
    ScratchFolder home;
    Instance instance (home.folder);
    instance.feed (testaudio::sine (48000.0, 2, 1000.0, -23.0, 5.0));
    const auto file = home.folder.getChildFile ("KESTRA/ConstLog.log");
    // Five seconds fed with no message loop running leave the log without rows.
    EXPECT_TRUE (logRows (file).empty());

    // Same rate and block size: the meters are kept and nothing is written.
    instance.processor->prepareToPlay (48000.0, 512); // the same setup: nothing happens
    EXPECT_TRUE (logRows (file).empty());
    // A new block size rebuilds the meters, so their five held seconds are written first.
    instance.processor->prepareToPlay (48000.0, 1024);
    const auto rows = logRows (file);
    ASSERT_EQ (rows.size(), 5u);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ (rows[i].start, (juce::int64)i * 48000);
}

TEST (EngineConstantLog, TwoInstancesWriteTwoFilesAndAFreedFileIsTakenAgain)
{
    ScratchFolder home;
    const auto folder = home.folder.getChildFile ("KESTRA");
    auto loud = std::make_unique<Instance> (home.folder);
    auto quiet = std::make_unique<Instance> (home.folder);
    EXPECT_EQ (loud->processor->getConstantLogger().getFile(), folder.getChildFile ("ConstLog.log"));
    // The first instance holds the plain file, so the second gets a numbered one.
    EXPECT_EQ (quiet->processor->getConstantLogger().getFile(), folder.getChildFile ("ConstLog-2.log"));

    for (int part = 0; part < 3; ++part)
    {
        loud->feed (testaudio::sine (48000.0, 2, 1000.0, -10.0, 2.0));
        quiet->feed (testaudio::sine (48000.0, 2, 1000.0, -40.0, 2.0));
        // The message loop runs between parts so both loggers can write.
        pump (30);
    }
    loud.reset();
    quiet.reset();

    for (const auto& [name, level] :
         {std::pair<const char*, double> ("ConstLog.log", -10.0), {"ConstLog-2.log", -40.0}})
    {
        int headers = 0;
        const auto rows = logRows (folder.getChildFile (name), &headers);
        EXPECT_EQ (headers, 1) << name;
        // Three parts of 2 s each give 6 rows per file.
        ASSERT_EQ (rows.size(), 6u) << name;
        for (std::size_t i = 0; i < rows.size(); ++i)
        {
            EXPECT_EQ (rows[i].start, (juce::int64)i * 48000) << name;
            // Only the instance's own level, never the other's.
            EXPECT_NEAR (rows[i].maxMomentary, level, 0.2) << name << ", row " << i;
        }
    }

    Instance next (home.folder);
    // With both instances gone the plain file is free again and the next instance takes it.
    EXPECT_EQ (next.processor->getConstantLogger().getFile(), folder.getChildFile ("ConstLog.log"));
}
