#include "common/MessagePump.h"
#include "editor/EditorHelpers.h"

#include <gtest/gtest.h>

// A combo box deleted while the mouse is over it takes the late exit without harm.
TEST (HoverRepaintingComboBox, DeletedUnderTheMouse)
{
    juce::Component window;
    window.setBounds (100, 100, 200, 100);
    auto box = createHoverRepaintingComboBox();
    EXPECT_TRUE (box->getName().isEmpty());
    box->setBounds (10, 10, 120, 30);
    window.addAndMakeVisible (*box);
    window.addToDesktop (0);
    window.setVisible (true);
    testgui::pumpFor (50);

    auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    mouse.setScreenPosition (box->getScreenBounds().getCentre().toFloat());
    testgui::pumpUntil ([&] { return box->isMouseOver (true); }, 1000);

    box.reset();
    mouse.setScreenPosition ({5.0f, 5.0f});
    testgui::pumpFor (50);
    EXPECT_EQ (window.getNumChildComponents(), 0);
}
