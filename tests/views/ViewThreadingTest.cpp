#include "common/ComponentRender.h"
#include "common/MessagePump.h"
#include "views/ApplyReferenceAndRoundTransformation.h"
#include "views/StandardBarMeterView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Values are set from worker threads while the message thread lays the views out and paints
// them. Meant for the thread sanitizer as much as for the checks: a race on the views' values,
// sizes, scales, transforms or repaint bookkeeping shows up there.

namespace
{
using Id = AbstractView::ViewableId;
const juce::Identifier level ("level");
const juce::Identifier label ("label");

struct RecordingView : ComponentView
{
    RecordingView()
    {
        addViewableIds ({&level, &label});
        setSize (50, 50);
    }
    void valueChanged (Id id) override
    {
        reports.push_back (id);
        onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        ComponentView::valueChanged (id);
    }
    void draw (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    std::vector<Id> reports; // message thread only
    bool onMessageThread = true;
};

constexpr int numWriters = 4;
constexpr int valuesPerWriter = 400;

// Runs the writers while the message thread keeps working on the views; answers when all are done.
template <typename Write, typename Work> void runWriters (Write write, Work work)
{
    std::atomic<int> finished{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < numWriters; ++w)
        writers.emplace_back (
            [&, w]
            {
                for (int i = 0; i < valuesPerWriter; ++i)
                    write (w, i);
                ++finished;
            });

    for (int round = 0; finished.load() < numWriters; ++round)
    {
        work (round);
        testgui::pumpFor (1);
    }
    for (auto& t : writers)
        t.join();
}
} // namespace

TEST (ViewThreading, ChangesFromWorkerThreadsAreReportedOnTheMessageThreadOncePerTurn)
{
    RecordingView view;
    std::atomic<int> accepted{0};
    runWriters (
        [&] (int w, int i)
        {
            if (view.setValue (&level, (double)(w * valuesPerWriter + i)))
                ++accepted;
            if (i % 50 == 0)
            {
                const AbstractView::ScopedUpdateHold hold (view);
                view.setValue (&label, juce::String (i));
            }
        },
        [&] (int round)
        {
            view.setSize (50 + round % 7, 50);
            testgui::paintComponent (view);
        });

    // The queued reports arrive on the message thread, coalesced.
    testgui::pumpFor (50);
    EXPECT_TRUE (view.onMessageThread);
    EXPECT_EQ (accepted.load(), numWriters * valuesPerWriter);
    EXPECT_GE (view.reports.size(), 1u);
    EXPECT_LE (view.reports.size(), (size_t)accepted.load() + numWriters * (valuesPerWriter / 50));

    // Set on the message thread: reported at once.
    const auto before = view.reports.size();
    view.setValue (&level, -1.0);
    EXPECT_EQ (view.reports.size(), before + 1);
}

TEST (ViewThreading, BarMeterTakesValuesFromAnyThreadWhileItIsLaidOutAndPainted)
{
    using Ids = StandardBarMeterView::ViewableIDs;
    StandardBarMeterView bar;
    bar.setScaleDescription ({-60.0f, 0.0f});
    bar.setSize (40, 300);
    bar.addValueTransform (std::make_unique<ApplyReferenceAndRoundTransformation> (0.0f, std::vector<Id>{}));
    auto* reference = bar.findApplyReferenceAndRoundTransformation();

    runWriters (
        [&] (int w, int i)
        {
            const double v = -60.0 + (double)((i * 7 + w * 13) % 600) / 10.0;
            bar.setValue (w % 2 == 0 ? &Ids::barMax : &Ids::barNeedleMax, v);
            bar.setValue (&Ids::barNeedleMin, v - 3.0);
        },
        [&] (int round)
        {
            bar.setSize (40, 300 + round % 5);
            bar.setOrientation (round % 4 == 3 ? 2 : 0);
            bar.setNeedleThickness (round % 2 == 0 ? 2.0f : 3.0f);
            bar.setScaleDescription ({-60.0f - (float)(round % 3), 0.0f});
            reference->setReference ((float)(round % 2));
            testgui::paintComponent (bar);
        });
    testgui::pumpFor (50);

    // Settled: the last values are drawn.
    bar.setSize (40, 300);
    bar.setOrientation (0);
    bar.setNeedleThickness (2.0f);
    reference->setReference (0.0f);
    bar.setScaleDescription ({-60.0f, 0.0f});
    bar.setValue (&Ids::barMax, -30.0);
    const auto image = testgui::paintComponent (bar);
    EXPECT_EQ (image.getPixelAt (20, 290), juce::Colour (0xff008000));
    EXPECT_NEAR (bar.getBarAreas().bar.getY(), 150.0f, 1.0f);
}
