/*
 * Tests ProcessCounters' ISO time text, its CPU percentages between two samples and its live
 * memory and tick readings, then SignalSafeText's number formatting and its cut-off in a fixed
 * caller-owned buffer.
 */
#include "platform/ProcessCounters.h"

#include <gtest/gtest.h>

using vantor::ProcessCounters;
using vantor::SignalSafeText;

TEST (ProcessCounters, IsoTimeOfMillisecondsSince1970)
{
    const struct
    {
        int64_t ms;
        const char* text;
    } table[] = {{0, "1970-01-01T00:00:00.000Z"},
                 {1734567890123, "2024-12-19T00:24:50.123Z"},
                 {951782400999, "2000-02-29T00:00:00.999Z"},
                 {-1, "1969-12-31T23:59:59.999Z"}};
    for (const auto& row : table)
    {
        char buffer[64];
        SignalSafeText text (buffer, sizeof (buffer));
        ProcessCounters::addIsoTime (text, row.ms);
        EXPECT_STREQ (text.get(), row.text) << row.ms;
    }
}

TEST (ProcessCounters, LoadBetweenSamples)
{
    ProcessCounters::Sample a;
    a.wallNanoseconds = 1000000000;
    a.processNanoseconds = 0;
    a.systemBusyTicks = 100;
    a.systemTotalTicks = 400;
    auto b = a;
    // Equal samples give 0 instead of dividing by a zero time step.
    EXPECT_EQ (ProcessCounters::processPercent (a, b, 4), 0.0); // no time step
    EXPECT_EQ (ProcessCounters::systemPercent (a, b), 0.0);

    b.wallNanoseconds += 1000000000;
    b.processNanoseconds += 2000000000; // two processors busy for one second
    b.systemBusyTicks += 30;
    b.systemTotalTicks += 120;
    // 2 s of CPU over 1 s of wall time on 4 processors is 2 / 4 = 50 %; the system share is 30
    // busy of 120 ticks, 25 %.
    EXPECT_DOUBLE_EQ (ProcessCounters::processPercent (a, b, 4), 50.0);
    EXPECT_DOUBLE_EQ (ProcessCounters::systemPercent (a, b), 25.0);
    // Zero processors gives 0 rather than a division by zero.
    EXPECT_EQ (ProcessCounters::processPercent (a, b, 0), 0.0);
}

TEST (ProcessCounters, ThisMachineAnswers)
{
    const auto m = ProcessCounters::readMemory();
    EXPECT_GT (m.physicalTotalKiB, 0);
    EXPECT_GT (m.residentKiB, 0);
    EXPECT_GE (m.physicalTotalKiB, m.physicalAvailableKiB);
    const auto s = ProcessCounters::takeSample();
    EXPECT_GT (s.systemTotalTicks, s.systemBusyTicks);
    EXPECT_GT (s.processNanoseconds, 0);
}

TEST (SignalSafeText, NumbersAndCutOff)
{
    char buffer[16];
    SignalSafeText text (buffer, sizeof (buffer));
    // 12.349 keeps one decimal as 12.3, and 255 at width 4 in base 16 is zero-padded to 00ff.
    text.addInt (-42).addChar (' ').addOneDecimal (12.349).addChar (' ').addUnsigned (255, 4, 16);
    EXPECT_STREQ (text.get(), "-42 12.3 00ff");
    text.add ("overflowing");
    // A 16-byte buffer holds 15 characters and the terminator: the 13 already written plus only
    // "ov" of the overflowing text.
    EXPECT_EQ (text.getLength(), 15u);
    EXPECT_EQ (buffer[15], 0);
}
