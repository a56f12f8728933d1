/*
 * Tests for a set of small toolkit components, each painted into an image by the testgui helpers
 * and checked by pixel or through its public state. White fills its whole area, so the alpha read
 * from the painted parent is exactly the alpha the hover-and-disable effect gives the child.
 * AnimatedState counts the calls MultiStateButton makes on a state, so a test can see when a held
 * change is finished and when the old state is left. The tests drive components through synthetic
 * mouse events, setters and direct timer callbacks, then compare pixels, colours or indices with
 * expected values.
 */
#include "toolkit/HoverAndDisableStateEffectSetter.h"
#include "toolkit/LabelWithoutTextEditorPopup.h"
#include "toolkit/LineComponent.h"
#include "toolkit/MultiStateButton.h"
#include "toolkit/SvgImageButton.h"
#include "toolkit/VantorLogo.h"

#include "common/ComponentRender.h"
#include "common/SyntheticEvents.h"

#include <gtest/gtest.h>

namespace
{
// Fills with opaque white, so any alpha below 255 in the parent's image comes only from the effect
// applied to this child.
struct White : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }
};

// A state that is animated until told to finish, then reports its progress as done after one tick.
struct AnimatedState : vantor::MultiStateButton::State
{
    // The tests use 0 frames per second for a state whose changes apply at once and 12 for one
    // that holds a change until its progress reaches 1.
    explicit AnimatedState (int framesPerSecond) : fps (framesPerSecond) {}
    void paint (juce::Graphics&, juce::Rectangle<float>, bool, bool) override {}
    int getFramesPerSecond() override { return fps; }
    float getProgress() override { return progress; }
    // These overrides only count calls, so a test can assert how often the button asked the state
    // to finish, enter or leave.
    void finish() override { ++finishCalls; }
    void enter() override { ++enters; }
    void leave() override { ++leaves; }
    int fps;
    // Stays 0 until the test sets it, so the button keeps waiting through timer ticks.
    float progress = 0.0f;
    int finishCalls = 0, enters = 0, leaves = 0;
};
} // namespace

// An opaque colour and a fully transparent one must both come back unchanged at the centre pixel.
TEST (ColoredBox, PaintsItsColourIdAndFollowsChanges)
{
    for (auto colour : {juce::Colour (0xff123456), juce::Colours::transparentBlack})
    {
        vantor::ColoredBox box (colour);
        box.setSize (10, 10);
        EXPECT_EQ (testgui::paintComponent (box).getPixelAt (5, 5), colour);
    }
    vantor::ColoredBox box (juce::Colours::transparentBlack);
    box.setSize (10, 10);
    // Setting this id after construction must change what is painted, so the box reads its colour
    // when it paints rather than keeping the constructor value.
    box.setColour (0x9000100, juce::Colours::red);
    EXPECT_EQ (testgui::paintComponent (box).getPixelAt (5, 5), juce::Colours::red);
}

// The children with ids bubbles and vantor take the first and second constructor colours. After
// resizing to 300 x 200, the transformed drawable spans the full 300 width with its vertical
// centre at 100.
TEST (VantorLogo, FillsItsTwoElementsAndFitsTheDrawable)
{
    vantor::VantorLogo logo (juce::Colour (0xff3fa9f5), juce::Colour (0xffe0e0e0));
    ASSERT_NE (logo.getDrawable(), nullptr);
    auto* bubbles = dynamic_cast<juce::DrawableShape*> (logo.getDrawable()->findChildWithID ("bubbles"));
    auto* word = dynamic_cast<juce::DrawableShape*> (logo.getDrawable()->findChildWithID ("vantor"));
    ASSERT_NE (bubbles, nullptr);
    ASSERT_NE (word, nullptr);
    EXPECT_EQ (bubbles->getFill().colour, juce::Colour (0xff3fa9f5));
    EXPECT_EQ (word->getFill().colour, juce::Colour (0xffe0e0e0));
    logo.setSize (300, 200);
    // getDrawableBounds is in the drawable's own coordinates; applying its transform gives where
    // it lands inside the component.
    auto bounds = logo.getDrawable()->getDrawableBounds().transformedBy (logo.getDrawable()->getTransform());
    EXPECT_NEAR (bounds.getWidth(), 300.0f, 0.5f);
    EXPECT_NEAR (bounds.getCentreY(), 100.0f, 0.5f);
    testgui::renderComponent (logo, "toolkit", "VantorLogo", 1.0f, juce::Colour (0xff222222));
}

TEST (HoverAndDisableStateEffect, DimsWhileDisabledOrUnderTheMouseAndKeepsTheFirstFactor)
{
    juce::Component parent;
    parent.setSize (20, 20);
    White c;
    parent.addAndMakeVisible (c);
    c.setBounds (0, 0, 20, 20);
    // The expected alpha follows from this factor: 255 * 0.7 = 178.5, read back as 178 within the
    // tolerance of 1.
    vantor::setHoverAndDisableStateEffect (c, 0.7f);
    vantor::setHoverAndDisableStateEffect (c, 0.3f); // the first setter and its factor stay

    struct Step
    {
        const char* what;
        std::function<void()> act;
        int expectedAlpha;
    };
    // The steps are cumulative and run in order. After each one the parent is painted and the
    // child's alpha is read at its centre. Disabling the parent dims the child as well.
    const Step steps[] = {
        {"enabled", [] {}, 255},
        {"disabled", [&] { c.setEnabled (false); }, 178},
        {"enabled again", [&] { c.setEnabled (true); }, 255},
        {"parent disabled", [&] { parent.setEnabled (false); }, 178},
        {"parent enabled", [&] { parent.setEnabled (true); }, 255},
        {"mouse enters",
         [&]
         {
             // The effect keeps its listener in the component's properties under this key. The
             // test fetches it there and sends it a mouse-enter directly, since there is no real
             // pointer.
             auto* setter = dynamic_cast<juce::MouseListener*> (
                 c.getProperties()["_vnt_HoverAndDisableStateEffectSetter"].getObject());
             ASSERT_NE (setter, nullptr);
             testgui::send (*setter, testgui::Mouse::enter, testgui::mouseEvent (c, {5, 5}));
         },
         178},
    };
    for (const auto& s : steps)
    {
        s.act();
        auto alpha = testgui::paintComponent (parent).getPixelAt (10, 10).getAlpha();
        EXPECT_NEAR (alpha, s.expectedAlpha, 1) << s.what;
    }
}

TEST (MultiStateButton, CyclesOnClicksAndHoldsAChangeUntilTheAnimationEnds)
{
    vantor::MultiStateButton button;
    button.setSize (20, 20);
    std::vector<AnimatedState*> states;
    // Three states at 0 frames per second, so each click switches the state at once.
    for (int fps : {0, 0, 0})
    {
        auto s = std::make_unique<AnimatedState> (fps);
        states.push_back (s.get());
        button.addState (std::move (s));
    }
    button.setAdvanceOnClick (true);
    // With advance on click, each mouse-up steps to the next state and wraps from the last index,
    // 2, back to 0.
    for (int expected : {1, 2, 0, 1})
    {
        testgui::send (button, testgui::Mouse::up, {5, 5});
        EXPECT_EQ (button.getState(), expected);
    }

    // An animated current state holds a user change until its progress is 1.0.
    vantor::MultiStateButton animated;
    auto first = std::make_unique<AnimatedState> (12);
    auto* running = first.get();
    animated.addState (std::move (first));
    animated.addState (std::make_unique<AnimatedState> (0));
    animated.setAdvanceOnClick (true);
    // The click does not switch the state. It asks the running state to finish once and marks the
    // change as pending.
    testgui::send (animated, testgui::Mouse::up, {1, 1});
    EXPECT_EQ (animated.getState(), 0);
    EXPECT_TRUE (animated.isChangePending());
    EXPECT_EQ (running->finishCalls, 1);
    testgui::send (animated, testgui::Mouse::up, {1, 1}); // ignored while pending
    EXPECT_EQ (running->finishCalls, 1);
    // Timer ticks are driven by hand. With progress still 0, the pending change is not applied.
    animated.timerCallback();
    EXPECT_EQ (animated.getState(), 0);
    running->progress = 1.0f;
    // Progress is now 1, so this tick applies the change to state 1, clears the pending flag and
    // calls leave on the old state once.
    animated.timerCallback();
    EXPECT_EQ (animated.getState(), 1);
    EXPECT_FALSE (animated.isChangePending());
    EXPECT_EQ (running->leaves, 1);
}

// Starts at index 0 with the first text shown, and next() wraps from 2 back to 0. setIndex ignores
// 7 and -1, which lie outside 0..2. An in-range setIndex also updates the shown text.
TEST (TextCycleButton, NextWrapsAndOutOfRangeIsIgnored)
{
    vantor::TextCycleButton button ({"A", "B", "C"});
    EXPECT_EQ (button.getButtonText(), "A");
    const int steps[] = {1, 2, 0};
    for (int expected : steps)
    {
        button.next();
        EXPECT_EQ (button.getIndex(), expected);
    }
    button.setIndex (7);
    button.setIndex (-1);
    EXPECT_EQ (button.getIndex(), 0);
    button.setIndex (2);
    EXPECT_EQ (button.getButtonText(), "C");
}

TEST (SvgImageButton, RecolouredImageIsGrownAndPlacedByItsJustification)
{
    // A 10 x 10 square filled red. The button recolours it with the colour under normalColourId,
    // so the expected pixel is green, not red.
    const juce::String svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">
        <path d="M0,0 L10,0 L10,10 L0,10 Z" fill="#ff0000"/></svg>)";
    struct Case
    {
        int justification;
        float scale;
        juce::Rectangle<float> expected;
    };
    // A 40 x 20 button: the square image fits 20 x 20 (grown by the scale) then moves by the flags.
    const Case cases[] = {
        {juce::Justification::centred, 1.0f, {10, 0, 20, 20}},
        {juce::Justification::centredLeft, 1.0f, {0, 0, 20, 20}},
        {juce::Justification::centredRight, 1.0f, {20, 0, 20, 20}},
        {juce::Justification::topLeft, 0.5f, {0, 0, 10, 10}},
        {juce::Justification::bottomRight, 0.5f, {30, 10, 10, 10}},
    };
    // Worked case, bottomRight at scale 0.5: the fitted 20 x 20 square halves to 10 x 10, then
    // moves to x = 40 - 10 = 30 and y = 20 - 10 = 10.
    for (const auto& c : cases)
    {
        vantor::SvgImageButton button ("b");
        // With no edge indent the image area is the full 40 x 20 bounds, and the expected
        // rectangles rely on that.
        button.setEdgeIndent (0);
        button.normalSvg = svg;
        button.normalColourId = juce::TextButton::textColourOffId;
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff00ff00));
        button.imageScale = c.scale;
        button.imageJustification = c.justification;
        // Images are built before the size is set, so the placement checked below has to follow
        // the later resize.
        button.updateImages();
        button.setSize (40, 20);
        auto* image = button.getCurrentImage();
        ASSERT_NE (image, nullptr);
        auto b = image->getDrawableBounds().transformedBy (image->getTransform());
        EXPECT_NEAR (b.getX(), c.expected.getX(), 0.5f) << c.justification;
        EXPECT_NEAR (b.getY(), c.expected.getY(), 0.5f) << c.justification;
        EXPECT_NEAR (b.getWidth(), c.expected.getWidth(), 0.5f) << c.justification;
        auto centre = c.expected.getCentre().toInt();
        EXPECT_EQ (testgui::paintComponent (button).getPixelAt (centre.x, centre.y),
                   juce::Colour (0xff00ff00));
    }
}

// A plain juce::Label is the control case: its editor keeps the popup menu enabled, while the
// subclass's editor has it turned off.
TEST (LabelWithoutTextEditorPopup, ItsEditorHasNoContextMenu)
{
    for (bool plain : {false, true})
    {
        std::unique_ptr<juce::Label> label (plain ? new juce::Label ({}, "x")
                                                  : new vantor::LabelWithoutTextEditorPopup ({}, "x"));
        label->setSize (60, 20);
        label->setEditable (true);
        // The editor exists only for an editable label that has been told to show it, so the null
        // check guards the next line.
        label->showEditor();
        ASSERT_NE (label->getCurrentTextEditor(), nullptr);
        EXPECT_EQ (label->getCurrentTextEditor()->isPopupMenuEnabled(), plain);
    }
}

TEST (LineComponent, DrawsItsLineAcrossTheMiddleAndItsBackgroundOnlyWhenVisible)
{
    const juce::Colour line (0xff8f95a3), back (0xff1b2028);
    struct Case
    {
        juce::Colour background;
        juce::Colour beside;
    };
    for (const auto& c :
         {Case{juce::Colours::transparentBlack, juce::Colours::transparentBlack}, Case{back, back}})
    {
        // The line is drawn 1 pixel thick at y = 11 / 2 = 5, and the rest is filled with the
        // background. A transparent background leaves the component non-opaque and the rows beside
        // the line clear.
        auto divider = LineComponent::createHorizontal (line, c.background);
        divider->setSize (40, 11);
        EXPECT_EQ (divider->isOpaque(), c.background.isOpaque());
        const auto image = testgui::paintComponent (*divider);
        for (const int x : {2, 20, 37}) // the very ends are antialiased
        {
            EXPECT_EQ (image.getPixelAt (x, 5).getARGB(), line.getARGB()) << x; // y = height / 2, 1 thick
            EXPECT_EQ (image.getPixelAt (x, 3).getARGB(), c.beside.getARGB()) << x;
            EXPECT_EQ (image.getPixelAt (x, 7).getARGB(), c.beside.getARGB()) << x;
        }
    }

    // Any two points given as expressions of the size, at any thickness.
    auto diagonal =
        LineComponent::create ("0", "0", "width", "height", 3, line, juce::Colours::transparentBlack);
    // The expressions 0, 0, width and height give a 3-pixel diagonal from the top-left to the
    // bottom-right corner. (15, 15) lies on it, while (25, 5) is well off it and stays
    // transparent.
    diagonal->setSize (30, 30);
    const auto image = testgui::paintComponent (*diagonal);
    EXPECT_EQ (image.getPixelAt (15, 15).getARGB(), line.getARGB());
    EXPECT_EQ (image.getPixelAt (25, 5).getAlpha(), 0);
}
