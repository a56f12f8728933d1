/*
 * Checks DialogueDetector. It covers the block size and latency derived from the rate given to
 * prepare, the factory's unprepared detector, refusal of the other rates tried, and the three
 * undetermined blocks at the start after prepare or reset. makeDetector casts the factory's
 * base-class pointer to DialogueDetector and moves ownership into a pointer of that type.
 */
#include "metering/DialogueDetector.h"

#include "common/SpeechTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using vantor::Metering::createDialogueDetector;
using vantor::Metering::DialogueDetector;
using Class = vantor::Metering::SpeechClassifierBase::Class;

namespace
{
std::unique_ptr<DialogueDetector> makeDetector()
{
    std::unique_ptr<vantor::Metering::SpeechClassifierBase> made (createDialogueDetector());
    auto* detector = dynamic_cast<DialogueDetector*> (made.get());
    EXPECT_NE (detector, nullptr);
    // release hands ownership to the returned pointer, so the detector is deleted once.
    made.release();
    return std::unique_ptr<DialogueDetector> (detector);
}
} // namespace

TEST (DialogueDetector, BlockSizeAndLatencyFollowTheRate)
{
    struct Case
    {
        float rate;
        float blockSize;
        uint32_t latency;
    };
    // A block is 512 ms and the latency three blocks at every rate; 44.1 kHz rounds to nearest.
    for (const Case& c : {Case{16000.0f, 8192.0f, 24576u}, Case{44100.0f, 22579.2f, 67738u},
                          Case{48000.0f, 24576.0f, 73728u}, Case{32000.0f, 16384.0f, 49152u}})
    {
        DialogueDetector d;
        d.prepare (c.rate);
        EXPECT_EQ (d.getBlockSize(), c.blockSize) << c.rate;
        EXPECT_EQ (d.getLatency(), c.latency) << c.rate;
    }
}

TEST (DialogueDetector, FactoryMakesUnpreparedDetector)
{
    auto d = makeDetector();
    EXPECT_FALSE (d->isPrepared());
    std::vector<float> block (8192, 0.1f);
    // Unprepared, the detector classifies nothing and reports a block size and latency of 0.
    EXPECT_EQ (d->process (block.data(), 8192), Class::undetermined);
    EXPECT_EQ (d->getBlockSize(), 0.0f);
    EXPECT_EQ (d->getLatency(), 0u);
    d->reset();
    EXPECT_FALSE (d->isPrepared());
}

TEST (DialogueDetector, RefusesRatesOtherThanSixteenKilohertz)
{
    const std::vector<float> block (24576, 0.1f);
    for (float rate :
         {32000.0f, 44100.0f, 48000.0f, 8000.0f, 15999.0f, 0.0f, -16000.0f,
          std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f})
    {
        DialogueDetector d;
        // Preparing at 16 kHz first shows that a failed prepare drops a state that was valid.
        ASSERT_TRUE (d.prepare (16000.0f));
        EXPECT_FALSE (d.prepare (rate)) << rate;
        EXPECT_FALSE (d.isPrepared()) << "a failed prepare drops the earlier state";
        // Six blocks is more than the three-block start, so a failed detector never gets past
        // undetermined.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (d.process (block.data(), 8192), Class::undetermined) << rate;
        d.reset();
        EXPECT_FALSE (d.isPrepared());
    }
}

TEST (DialogueDetector, FirstThreeBlocksUndeterminedAgainAfterReset)
{
    // 5 × 0.512 s at 16 kHz is 40960 samples, exactly five blocks of 8192.
    const std::vector<float> chords = speechsignals::chordSequence (16000, 5 * 0.512);
    DialogueDetector d;
    ASSERT_TRUE (d.prepare (16000.0f));
    for (int round = 0; round < 2; ++round)
    {
        for (int block = 0; block < 5; ++block)
        {
            const Class c = d.process (chords.data() + block * 8192, 8192);
            // The first three blocks cover the three-block latency and must be undetermined. After
            // that, the chord sequence is classed as noSpeech.
            if (block < 3)
                EXPECT_EQ (c, Class::undetermined) << "round " << round << " block " << block;
            else
                EXPECT_EQ (c, Class::noSpeech) << "round " << round << " block " << block;
        }
        // reset keeps the detector prepared but restarts the three-block count, which the second
        // round checks.
        d.reset();
        EXPECT_TRUE (d.isPrepared());
    }
}
