/*
 * Tests the drop target on its own. It checks which content the target shows while files hover or
 * leave, how that content tracks the target's size through relative rectangles, and that a release
 * of any button calls onClick once. It also checks that a drop restores the normal content and
 * then opens the file, through a custom opener or as a file meter over a FakePeer. The first test
 * drives a table of steps in order, because each hover call changes the state the next step sees.
 */
#include "filemeter/OfflineMeterFileDragAndDropComponent.h"
#include "filemeter/FileMeterComponent.h"

#include "FileMeterTestSupport.h"
#include "common/ComponentRender.h"
#include "common/SyntheticEvents.h"
#include "engine/ProgrammeSignal.h"

#include <gtest/gtest.h>

using namespace filemetertest;

namespace
{
juce::RelativeRectangle relative (const char* text)
{
    return juce::RelativeRectangle (text);
}
} // namespace

TEST (OfflineMeterFileDragAndDropComponent, ShowsTheDropContentWhileOneAcceptableFileHovers)
{
    juce::Component editor;
    OfflineMeterFileDragAndDropComponent target (editor);
    juce::Array<juce::File> opened;
    // The opener replaces the default one; it records each file and checks that the editor given
    // at construction is passed through.
    target.setOpener (
        [&] (const juce::File& file, juce::Component& e)
        {
            EXPECT_EQ (&e, &editor);
            opened.add (file);
        });
    auto logo = std::make_unique<juce::Component> ("logo");
    auto plus = std::make_unique<juce::Component> ("plus");
    auto* logoPtr = logo.get();
    auto* plusPtr = plus.get();
    target.setBounds (0, 0, 100, 50);
    target.setDropContent (std::move (plus),
                           relative ("parent.width * 0.2, parent.height * 0.2, parent.width * 0.8, "
                                     "parent.height * 0.8"));
    // Setting only the drop content adds no child; the target shows nothing until normal content
    // is set.
    EXPECT_EQ (target.getNumChildComponents(), 0);
    target.setNormalContent (std::move (logo), relative ("0, 0, parent.width, parent.height"));
    ASSERT_EQ (target.getNumChildComponents(), 1);
    EXPECT_EQ (target.getChildComponent (0), logoPtr);
    // "0, 0, parent.width, parent.height" at 100x50 gives the whole target.
    EXPECT_EQ (logoPtr->getBounds(), juce::Rectangle<int> (0, 0, 100, 50));

    const auto wav =
        writeAudio ("hover.wav", makeProgramme (48000.0, 2, 0.2), 48000.0, juce::AudioChannelSet::stereo());
    const auto text = tempFolder().getChildFile ("hover.txt");
    text.replaceWithText ("not audio");
    const juce::StringArray one{wav.getFullPathName()};

    struct Step
    {
        const char* what;
        std::function<bool()> act;
        bool answer;
        juce::Component* shown;
    };
    // Steps run in this order on one target: "leaving" must follow a hover to show that exit
    // restores the logo.
    const Step steps[] = {
        {"one audio file", [&] { return target.isInterestedInFileDrag (one); }, true, plusPtr},
        {"leaving",
         [&]
         {
             target.fileDragExit (one);
             return false;
         },
         false, logoPtr},
        {"two audio files",
         [&] {
             return target.isInterestedInFileDrag ({wav.getFullPathName(), wav.getFullPathName()});
         },
         false, logoPtr},
        {"a text file", [&] { return target.isInterestedInFileDrag ({text.getFullPathName()}); }, false,
         logoPtr},
        {"one again", [&] { return target.isInterestedInFileDrag (one); }, true, plusPtr},
    };
    for (const auto& step : steps)
    {
        EXPECT_EQ (step.act(), step.answer) << step.what;
        // Exactly one content is a child at any time; the other is held aside.
        ASSERT_EQ (target.getNumChildComponents(), 1) << step.what;
        EXPECT_EQ (target.getChildComponent (0), step.shown) << step.what;
    }
    // The plus icon fills the middle 60 % and follows the target's size.
    EXPECT_EQ (plusPtr->getBounds(), juce::Rectangle<int> (20, 10, 60, 30));
    // At 100x50 the expressions give left 20, top 10, right 80 and bottom 40, so width 60 and
    // height 30. At 200x100 they give (40, 20, 120, 60).
    target.setSize (200, 100);
    EXPECT_EQ (plusPtr->getBounds(), juce::Rectangle<int> (40, 20, 120, 60));

    // A drop brings the logo back, then opens the file.
    target.filesDropped (one, 5, 5);
    // The logo comes back at the new size, and the opener ran once with the dropped file.
    ASSERT_EQ (target.getNumChildComponents(), 1);
    EXPECT_EQ (target.getChildComponent (0), logoPtr);
    EXPECT_EQ (logoPtr->getBounds(), juce::Rectangle<int> (0, 0, 200, 100));
    ASSERT_EQ (opened.size(), 1);
    EXPECT_EQ (opened[0], wav);
}

TEST (OfflineMeterFileDragAndDropComponent, EveryReleaseOfAnyButtonClicksOnce)
{
    juce::Component editor;
    OfflineMeterFileDragAndDropComponent target (editor);
    target.setBounds (0, 0, 100, 50);
    target.setVisible (true);
    target.setNormalContent (std::make_unique<juce::Component>(),
                             relative ("0, 0, parent.width, parent.height"));
    // Without onClick set, a click must do nothing and not fail.
    testgui::click (target, {10, 10}); // nothing set: nothing happens
    int clicks = 0;
    target.onClick = [&clicks] { ++clicks; };
    testgui::click (target, {10, 10});
    // Right and middle-with-shift releases count as well, for three clicks in all.
    testgui::click (target, {50, 20}, juce::ModifierKeys::rightButtonModifier);
    testgui::click (target, {50, 20},
                    juce::ModifierKeys::middleButtonModifier | juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (clicks, 3);
    // The content passes its clicks on to the target.
    EXPECT_EQ (target.getComponentAt (10, 10), &target);
}

TEST (OfflineMeterFileDragAndDropComponent, ADropOpensTheFileMeterOverTheEditor)
{
    FakePeer peer;
    OfflineMeterFileDragAndDropComponent target (peer);
    peer.addAndMakeVisible (target);
    target.setBounds (0, 0, 60, 40);
    const auto wav =
        writeAudio ("drop.wav", makeProgramme (48000.0, 2, 0.5), 48000.0, juce::AudioChannelSet::stereo());
    target.filesDropped ({wav.getFullPathName()}, 1, 1);
    // The meter is added as the peer's second child, above the target, rather than inside the
    // target.
    ASSERT_EQ (peer.getNumChildComponents(), 2);
    auto* meter = dynamic_cast<FileMeterComponent*> (peer.getChildComponent (1));
    ASSERT_NE (meter, nullptr);
    EXPECT_EQ (meter->getBounds(), peer.getLocalBounds());
    // The meter reports the path of the file that was dropped.
    EXPECT_TRUE (testgui::pumpUntil ([meter] { return meter->isPassFinished(); }, 10000));
    EXPECT_EQ (meter->getFileInfo().path, wav.getFullPathName());
}

TEST (OfflineMeterFileDragAndDropComponent, TheApplicationLogoAsTheWindowPlacesIt)
{
    juce::Component editor;
    juce::Path logo;
    // A wide logo shape and a square plus shape, so the two contents are told apart by where they
    // paint.
    logo.addRectangle (0.0f, 0.0f, 300.0f, 100.0f);
    juce::Path plus;
    plus.addRectangle (0.0f, 0.0f, 50.0f, 50.0f);
    int clicks = 0;
    auto target = OfflineMeterFileDragAndDropComponent::createApplicationLogo (editor, logo, plus,
                                                                               [&clicks] { ++clicks; });
    target->setBounds (0, 0, 120, 40);
    target->setVisible (true);
    ASSERT_EQ (target->getNumChildComponents(), 1);
    EXPECT_EQ (target->getChildComponent (0), target->getNormalContent());
    // The logo fills the whole 120x40 target.
    EXPECT_EQ (target->getNormalContent()->getBounds(), juce::Rectangle<int> (0, 0, 120, 40));
    ASSERT_NE (target->getDropContent(), nullptr);

    const auto wav =
        writeAudio ("logo.wav", makeProgramme (48000.0, 1, 0.2), 48000.0, juce::AudioChannelSet::mono());
    ASSERT_TRUE (target->isInterestedInFileDrag ({wav.getFullPathName()}));
    EXPECT_EQ (target->getChildComponent (0), target->getDropContent());
    // The plus takes the middle 60 %: 20 % of 120 is 24, 20 % of 40 is 8, and 60 % gives 72 by 24.
    EXPECT_EQ (target->getDropContent()->getBounds(), juce::Rectangle<int> (24, 8, 72, 24));

    // Both drawings are in the logo's grey.
    const auto image = testgui::paintComponent (*target);
    const auto grey = juce::Colour (OfflineMeterFileDragAndDropComponent::logoColour);
    EXPECT_EQ (image.getPixelAt (60, 20), grey);
    // While the plus shows, (5, 20) lies outside it and stays transparent; after exit, the logo
    // covers that pixel in the same grey.
    EXPECT_EQ (image.getPixelAt (5, 20).getAlpha(), 0);
    target->fileDragExit ({wav.getFullPathName()});
    EXPECT_EQ (testgui::paintComponent (*target).getPixelAt (5, 20), grey);

    // The click callback given to createApplicationLogo becomes the target's click handler.
    testgui::click (*target, {10, 10});
    EXPECT_EQ (clicks, 1);
}
