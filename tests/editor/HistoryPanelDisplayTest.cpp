// The history panel over 30 s of measured programme, rendered for a person to look at.
#include "HistoryPanelHost.h"

#include "engine/ProgrammeSignal.h"
#include "history/TimeBasedValueLayer.h"
#include "history/ViewPortLayer.h"

#include "common/ComponentRender.h"
#include "common/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
// A play head that reports whatever the test has put into info; getPosition returns info, so each
// change the loop makes to the time in samples is what the processor sees on its next block.
struct PlayingHost : juce::AudioPlayHead
{
    juce::AudioPlayHead::PositionInfo info;
    juce::Optional<PositionInfo> getPosition() const override { return info; }
};

// Feeds the processor as an offline host does: every block is measured before the next comes.
void measure (Audio::PluginProcessor& processor, double seconds)
{
    // 480 samples at 48 kHz are 10 ms blocks, so 30 s of programme is 3000 blocks.
    constexpr double rate = 48000.0;
    constexpr int blockSize = 480;
    PlayingHost playHead;
    playHead.info.setIsPlaying (true);
    processor.setPlayHead (&playHead);
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
    const auto programme = makeProgramme (rate, 2, seconds);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    // Only whole blocks are fed; a tail shorter than 480 samples would be left unprocessed.
    for (int start = 0; start + blockSize <= programme.getNumSamples(); start += blockSize)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, programme, ch, start, blockSize);
        // The position is the first sample of the block, so the processor sees time move 480
        // samples per block.
        playHead.info.setTimeInSamples (start);
        processor.processBlock (block, midi);
    }
    // The play head lives on this function's stack, so the processor must not keep pointing at it
    // once the function returns.
    processor.setPlayHead (nullptr);
}
} // namespace

TEST (HistoryPanelDisplay, ThirtySecondsOfProgramme)
{
    HistoryPanelHost host;
    host.setSize (900, 360);
    host.addToDesktop (0);
    host.setVisible (true);
    host.build();
    measure (host.processor, 30.0);
    ASSERT_EQ (host.processor.getRealtimeParameters().measurementState.get(),
               Audio::RealtimeParameters::measuring);

    // Both views show 0 to 32 s, so the 30 s of measured programme fits with 2 s to spare; the
    // overview's sub-region then marks 10 to 30 s.
    const auto range = Audio::TimeRange::toVar (Audio::TimeRange::fromSeconds (0.0, 32.0, 48000.0));
    host.historyView.setValue (&LayeredTimeLineView::ViewableIDs::timeRange, range);
    host.overviewView.setValue (&LayeredTimeLineView::ViewableIDs::timeRange, range);
    host.overviewView.findLayer ("subRegion")
        ->setValue (&ViewPortLayer::ViewableIDs::subRegionTimeRange,
                    Audio::TimeRange::toVar (Audio::TimeRange::fromSeconds (10.0, 30.0, 48000.0)));

    // False when the layer is missing or is not a TimeBasedValueLayer, since the cast then gives
    // null.
    const auto hasData = [&] (LayeredTimeLineView& view, const char* name)
    {
        auto* layer = dynamic_cast<TimeBasedValueLayer*> (view.findLayer (name));
        return layer != nullptr && !layer->getDrawData().empty();
    };
    ASSERT_TRUE (testgui::pumpUntil (
        [&]
        {
            return hasData (host.historyView, "momentary") && hasData (host.historyView, "shorterm") &&
                   hasData (host.overviewView, "shorterm");
        },
        10000));
    // A little more pumping after the data appears lets pending repaints land before the render.
    testgui::pumpFor (200);

    const auto image = testgui::renderComponent (host, "editor", "history-panel");
    const auto background = juce::Colour (HistoryPanelBuilder::backgroundColour);
    // The curves fill the history; the overview below has its own.
    const auto history = host.historyView.getBounds();
    // The rectangle is inset 40 pixels left and right and 20 top and bottom, so only the inside of
    // the history view is counted.
    EXPECT_GT (testgui::countPixelsNotOf (image, background, history.reduced (40, 20)), 2000);
    EXPECT_GT (testgui::countPixelsNotOf (image, background, host.overviewView.getBounds()), 300);
    host.removeFromDesktop();
}
