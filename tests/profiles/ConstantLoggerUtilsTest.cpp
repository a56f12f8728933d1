/*
 * Tests the value sources that bind a ConstantLogger's settings to juce::Value objects: one
 * provider's logging state, the overall logging switch and the row interval. It also checks how
 * those settings show in the written log file. The fixture owns a scratch folder, a hand-moved
 * time line and a logger built over both. tickAt moves the time, ticks the logger and waits until
 * the logger is idle, so a test reads the file only after the writing is done.
 */
#include "LoggerTestSupport.h"

#include "profiles/ConstantLoggerUtils.h"

using namespace loggertest;
using namespace Audio::ConstantLoggerUtils;
namespace Ids = RealtimeParameterIdentifiers;

namespace
{
struct CountingListener : juce::Value::Listener
{
    void valueChanged (juce::Value&) override { ++calls; }
    int calls = 0;
};

struct SourcesFixture : ::testing::Test
{
    // Runs the message loop for 30 ms so that change notices queued by a value source reach their
    // listeners.
    void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }

    void tickAt (juce::int64 samples)
    {
        time.moveTo (samples);
        logger.tick();
        // Waits at most 5 s; a logger still busy after that fails the test here instead of leaving
        // the file half written.
        ASSERT_TRUE (logger.waitUntilIdle (5000));
    }

    ScratchFolder scratch;
    ManualTimeLine time;
    // Declared after scratch and time so both exist before the logger is built from them, and both
    // outlive it because members are destroyed in reverse order.
    Audio::ConstantLogger logger{time.line, scratch.folder};
};
} // namespace

TEST_F (SourcesFixture, EverySourceShowsAndChangesItsSetting)
{
    juce::Value column (new DataProviderLoggingStateValueSource (&logger, Ids::dialogRatio()));
    juce::Value status (new ConstantLoggerStatusValueSource (&logger));
    juce::Value interval (new ConstantLoggerIntervalValueSource (&logger));
    EXPECT_TRUE ((bool)column.getValue());
    EXPECT_TRUE ((bool)status.getValue());
    EXPECT_TRUE (interval.getValue().isDouble());
    // Before anything is set, the interval reads back as the double 1.0.
    EXPECT_EQ ((double)interval.getValue(), 1.0);

    column = false;
    status = false;
    interval = 2.5;
    EXPECT_FALSE (logger.isProviderEnabled (Ids::dialogRatio()));
    EXPECT_FALSE ((bool)column.getValue());
    EXPECT_FALSE (logger.getShouldLog());
    EXPECT_EQ (logger.getIntervalInSeconds(), 2.5f);
    // Setting 2.5 s through the value source gives a 2500 ms timer.
    EXPECT_EQ (logger.getTimerIntervalMs(), 2500);
    EXPECT_EQ ((double)interval.getValue(), 2.5);
}

TEST_F (SourcesFixture, BoundValuesHearOfEverySetAsynchronously)
{
    juce::Value status (new ConstantLoggerStatusValueSource (&logger));
    CountingListener listener;
    status.addListener (&listener);

    // Even a value equal to the current one queues a notice, and it arrives only once the message
    // loop runs, never inside setValue.
    status.getValueSource().setValue (true); // the value it already has
    EXPECT_EQ (listener.calls, 0);
    pump();
    EXPECT_EQ (listener.calls, 1);

    status.getValueSource().setValue (false);
    pump();
    EXPECT_EQ (listener.calls, 2);
    status.removeListener (&listener);
}

TEST_F (SourcesFixture, SwitchingAColumnOffStartsANewHeaderBlockWithoutIt)
{
    logger.setProfileNote ("profile: EBU R128 ('11)");
    logger.addProvider (Ids::dialogRatio(), constant ("Dia %", 12.5));
    logger.addProvider (Ids::integratedLoudness(), constant ("IL", -23.4));
    juce::Value column (new DataProviderLoggingStateValueSource (&logger, Ids::dialogRatio()));

    tickAt (0);
    tickAt (48000);
    column = false;
    EXPECT_FALSE ((bool)column.getValue());
    tickAt (96000);

    // The row stamped 48000 sits under a second header block without Dia %, because the column was
    // switched off before the tick that wrote that row.
    const std::string block = "date: *\r\nprofile: EBU R128 ('11)\r\n";
    EXPECT_EQ (maskedContent (logger.getFile()),
               block + "Time [HH::MM::SS::MS];Time [Samples];Dia %;IL\r\n00:00:00:000;0;12.5;-23.4\r\n" +
                   block + "Time [HH::MM::SS::MS];Time [Samples];IL\r\n00:00:01:000;48000;-23.4\r\n");
}

TEST_F (SourcesFixture, AnIntervalOfTwoAndAHalfSecondsGivesRowsOfTwoAndAHalfSeconds)
{
    logger.setProfileNote ("profile: EBU R128 ('11)");
    logger.addProvider (Ids::integratedLoudness(), constant ("IL", -23.4));
    juce::Value interval (new ConstantLoggerIntervalValueSource (&logger));
    tickAt (0);
    interval = 2.5;
    // Moving to 240000 samples (5 s) with a 2.5 s interval yields rows at 0 and 120000 samples,
    // and 120000 samples are 2.5 s at 48 kHz.
    tickAt (5 * 48000);

    juce::StringArray lines;
    lines.addLines (logger.getFile().loadFileAsString());
    lines.removeEmptyStrings();
    EXPECT_TRUE (lines.contains ("00:00:00:000;0;-23.4"));
    EXPECT_TRUE (lines.contains ("00:00:02:500;120000;-23.4"));
    EXPECT_EQ (lines.size(), 5); // date, profile, header, two rows
}
