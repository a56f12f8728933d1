#include "LayoutBoxes.h"
#include "toolkit/SectionLayoutInspector.h"

#include "common/ComponentRender.h"
#include "common/MessagePump.h"

#include <gtest/gtest.h>

using namespace vantor::Layout;

namespace
{
TEST (SectionLayoutInspector, OutlinesSectionsAndDescribesTheOneUnderTheMouse)
{
    juce::Component host ("host");
    LayoutRoot layout (host);
    auto& root = layout.getRootSection();
    auto* content = layout.getContentRoot();
    content->applyMarkup (std::string (layoutboxes::markup), layoutboxes::constants);
    juce::OwnedArray<layoutboxes::Box> boxes;
    layoutboxes::addBoxes (*content, boxes);
    // Not on the desktop: a top-level component's position counts as screen coordinates, and the
    // pointer is read from the display all the same.
    host.setBounds (40, 40, 600, 400);

    SectionLayoutInspector inspector (host, &root);
    EXPECT_EQ (inspector.getBounds(), host.getLocalBounds());

    // Switched off, it paints nothing of its own but keeps following the target's size.
    host.setSize (600, 401);
    testgui::pumpUntil ([&] { return inspector.getHeight() == 401; });
    EXPECT_EQ (inspector.getHeight(), 401);
    host.setSize (600, 400);
    const auto off = testgui::paintComponent (inspector);
    EXPECT_EQ (testgui::countPixelsNotOf (off, juce::Colours::transparentBlack, {100, 0, 500, 400}), 0);

    auto* top = content->findSection ("*/Top");
    auto* left = content->findSection ("Body/Left");
    ASSERT_NE (top, nullptr);
    const auto pointer = top->getBounds().getCentre();
    juce::Desktop::setMousePosition (host.localPointToGlobal (pointer));
    if (!testgui::pumpUntil ([&] { return host.getMouseXYRelative() == pointer; }, 1000))
        GTEST_SKIP() << "the display does not move the pointer";

    inspector.getToggleButton().setToggleState (true, juce::dontSendNotification);
    const auto image = testgui::renderComponent (host, "toolkit", "layout-inspector");

    // The hovered section is outlined 3 pixels thick, the others 1 pixel, each in its own colour.
    const auto topColour = inspector.getSectionColour (top);
    const auto leftColour = inspector.getSectionColour (left);
    EXPECT_NE (topColour, juce::Colour());
    const auto t = top->getBounds();
    EXPECT_EQ (image.getPixelAt (t.getX() + 2, t.getY() + 10), topColour);
    const auto l = left->getBounds();
    EXPECT_EQ (image.getPixelAt (l.getX(), l.getY() + 10), leftColour);
    EXPECT_NE (image.getPixelAt (l.getX() + 2, l.getY() + 10), leftColour);

    // The info box darkens the box under the pointer.
    const auto under = image.getPixelAt (pointer.x + 2, pointer.y + 4);
    EXPECT_LT (under.getBrightness(), juce::Colour (0xff5aa469).getBrightness() * 0.7f);

    const auto lines = SectionLayoutInspector::describe (*top);
    EXPECT_EQ (lines[0], "Top");
    EXPECT_EQ (lines[1], SectionLayoutInspector::rectangleText (t) + " | min 0, 0, 0, 20 | max 0, 0, 160, ~");

    // Colours stay; a collapsed section and its descendants get no outline.
    auto* right = content->findSection ("Body/Right");
    right->setVisibility (collapsed);
    const auto again = testgui::paintComponent (host);
    EXPECT_EQ (inspector.getSectionColour (top), topColour);
    EXPECT_NE (again.getPixelAt (t.getX() + 2, t.getY() + 10), topColour);
    EXPECT_EQ (again.getPixelAt (l.getX(), l.getY() + 10), leftColour);
    auto* added = content->addSection ("Added");
    EXPECT_EQ (inspector.getSectionColour (added), juce::Colour());
    testgui::paintComponent (host);
    EXPECT_NE (inspector.getSectionColour (added), juce::Colour());
}
} // namespace
