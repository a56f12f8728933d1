#include "common/MessagePump.h"
#include "editor/EditorHelpers.h"

#include <gtest/gtest.h>

namespace
{
// Counts what is painted: the combo boxes through their look, the window itself.
struct CountingLook : juce::LookAndFeel_V4
{
    void drawComboBox (juce::Graphics& g, int w, int h, bool down, int bx, int by, int bw, int bh,
                       juce::ComboBox& box) override
    {
        ++boxPaints;
        juce::LookAndFeel_V4::drawComboBox (g, w, h, down, bx, by, bw, bh, box);
    }
    int boxPaints = 0;
};

struct Window : juce::Component
{
    Window()
    {
        setLookAndFeel (&look);
        setBounds (100, 100, 300, 100);
        setOpaque (true);
        addToDesktop (0);
        setVisible (true);
    }
    ~Window() override
    {
        removeFromDesktop();
        setLookAndFeel (nullptr);
    }
    void paint (juce::Graphics& g) override
    {
        ++paints;
        g.fillAll (juce::Colours::black);
    }
    // Pumps until nothing has been painted for a while, then starts counting from zero.
    void settle()
    {
        for (int i = 0; i < 40; ++i)
        {
            const int before = paints + look.boxPaints;
            testgui::pumpFor (25);
            if (paints + look.boxPaints == before)
                break;
        }
        paints = look.boxPaints = 0;
    }
    CountingLook look;
    int paints = 0;
};

// The display's pointer is moved there and the move handed to the window's peer as the display
// would report it (a moved pointer alone reports nothing under the virtual display); the mouse
// source works out enter and exit from it as for a real pointer.
void moveMouseTo (juce::Component& window, juce::Point<int> position)
{
    juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (
        window.localPointToGlobal (position).toFloat());
    window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(),
                                        {}, juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation,
                                        juce::Time::currentTimeMillis());
}
} // namespace

// The box repaints itself as the mouse enters and leaves it (a plain combo box does not); deleted
// under the mouse, it takes the late exit without a repaint or harm.
TEST (HoverRepaintingComboBox, RepaintsOnEnterAndExitOnlyWhileItExists)
{
    struct Case
    {
        const char* name;
        bool hover;
    };
    for (const auto& c : {Case{"hover-repainting", true}, Case{"plain", false}})
    {
        SCOPED_TRACE (c.name);
        Window window;
        auto box = c.hover ? createHoverRepaintingComboBox() : std::make_unique<juce::ComboBox>();
        EXPECT_TRUE (box->getName().isEmpty());
        box->setBounds (10, 10, 120, 30);
        window.addAndMakeVisible (*box);
        const juce::Point<int> outside (250, 80);
        const auto inside = box->getBounds().getCentre();
        moveMouseTo (window, outside);
        window.settle();

        moveMouseTo (window, inside);
        ASSERT_TRUE (testgui::pumpUntil ([&] { return box->isMouseOver (true); }, 1000));
        testgui::pumpUntil ([&] { return window.look.boxPaints > 0; }, c.hover ? 1000 : 150);
        EXPECT_EQ (window.look.boxPaints > 0, c.hover) << "enter";
        window.settle();

        moveMouseTo (window, outside);
        ASSERT_TRUE (testgui::pumpUntil ([&] { return !box->isMouseOver (true); }, 1000));
        testgui::pumpUntil ([&] { return window.look.boxPaints > 0; }, c.hover ? 1000 : 150);
        EXPECT_EQ (window.look.boxPaints > 0, c.hover) << "exit";

        moveMouseTo (window, inside);
        ASSERT_TRUE (testgui::pumpUntil ([&] { return box->isMouseOver (true); }, 1000));
        box.reset();
        window.settle(); // the parent repaints where the box was
        moveMouseTo (window, outside);
        testgui::pumpFor (150);
        EXPECT_EQ (window.paints, 0) << "late exit";
        EXPECT_EQ (window.getNumChildComponents(), 0);
    }
}
