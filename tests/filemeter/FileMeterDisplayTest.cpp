/*
 * Drives the file meter through a shown editor. An audio file is written to disk, then hovered
 * over and dropped onto the drop target found in the editor's tree. The message loop is pumped
 * until the overlay's pass ends, with images rendered mid-pass and at the end to check pixels and
 * the compliance text. EditorWindow gives a FakePeer a real desktop window, a logo drop target and
 * a colour description in its UI tree, so raw mouse events can go through the window's peer. The
 * helpers search the component tree for the drop target and topmost overlay, and count visible
 * desktop windows named "menu" to tell whether a popup opened.
 */
#include "filemeter/FileMeterComponent.h"
#include "filemeter/OfflineMeterFileDragAndDropComponent.h"

#include "FileMeterTestSupport.h"
#include "common/ComponentRender.h"
#include "common/MessagePump.h"
#include "common/SyntheticEvents.h"
#include "editor/Peer.h"
#include "editor/PluginLookAndFeel.h"
#include "editor/UIConstants.h"
#include "engine/ProgrammeSignal.h"
#include "views/ColoredScaleDescription.h"

#include <gtest/gtest.h>

using namespace filemetertest;

namespace
{
// The editor in a window of its own, kept off the screen's visible part, with the drop target in
// its head as the window places it.
struct EditorWindow : FakePeer
{
    EditorWindow()
    {
        setSize (960, 460);
        setOpaque (true);
        // The click handler only counts clicks into the member; the plus icon is what the target
        // shows while an acceptable file hovers.
        logo = OfflineMeterFileDragAndDropComponent::createApplicationLogo (
            *this, PluginLookAndFeel::createLogoPath (0), createDropTargetPlusIcon(), [this] { ++clicks; });
        addAndMakeVisible (*logo);
        logo->setBounds (20, 10, 126, 40);
        const ColoredScaleDescription zones (
            vantor::ScaleDescription (-59.0f, -5.0f).withPoint ({-26.0f, 0.6f}).withPoint ({-20.0f, 0.7f}),
            {juce::Colour (0xff3d7bd9), juce::Colour (0xff46c35a), juce::Colour (0xffe0a030)});
        // The description is stored as a var under this key of the tree that FakePeer::getUiTree
        // returns: three coloured zones over -59 to -5 with points at -26 and -20.
        tree.setProperty ("barMeterLoudnessColorDescription",
                          juce::VariantConverter<ColoredScaleDescription>::toVar (zones), nullptr);
        // Being on the desktop gives the window a peer that can take handleMouseEvent calls; the
        // far negative position keeps it out of the visible area.
        addToDesktop (juce::ComponentPeer::windowIsTemporary);
        setTopLeftPosition (-3000, -3000);
        setVisible (true);
    }

    ~EditorWindow() override
    {
        // Overlays are deleted while the window and its logo still exist; FakePeer's destructor
        // calls this again afterwards.
        FileMeterComponent::deleteFileMetersOf (*this);
        logo.reset();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff20252d)); }

    std::unique_ptr<OfflineMeterFileDragAndDropComponent> logo;
    int clicks = 0;
};

// The editor in its own window, off the other display tests' way.
struct ShownEditor
{
    // The window starts at 10x10 and takes the peer's size only once the peer is its child; 20 ms
    // of pumping lets the messages this queues run.
    explicit ShownEditor (Audio::PluginProcessor& processor) : peer (std::make_unique<Peer> (processor))
    {
        window.setTopLeftPosition (-3000, 60);
        window.setSize (10, 10);
        window.addToDesktop (0);
        window.setVisible (true);
        window.addAndMakeVisible (*peer);
        window.setSize (peer->getWidth(), peer->getHeight());
        testgui::pumpFor (20);
    }
    ~ShownEditor()
    {
        // The peer goes before the window leaves the desktop; when a test has already reset it,
        // this reset does nothing.
        peer.reset();
        window.removeFromDesktop();
    }

    juce::Component window;
    std::unique_ptr<Peer> peer;
};

// Depth-first in child order, so nested targets are found too; returns the first match, or nullptr
// when the tree has none.
OfflineMeterFileDragAndDropComponent* findDropTarget (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* target = dynamic_cast<OfflineMeterFileDragAndDropComponent*> (child))
            return target;
        if (auto* found = findDropTarget (*child))
            return found;
    }
    return nullptr;
}

// Walks the direct children from the last, the topmost in z-order, so with two overlays the most
// recently added one is returned.
FileMeterComponent* topOverlay (juce::Component& editor)
{
    for (int i = editor.getNumChildComponents(); --i >= 0;)
        if (auto* overlay = dynamic_cast<FileMeterComponent*> (editor.getChildComponent (i)))
            return overlay;
    return nullptr;
}

// Only visible windows named "menu" count; tests compare against a count taken beforehand, so
// windows already open do not matter.
int countMenuWindows()
{
    int n = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->isVisible() && c->getName() == "menu")
            ++n;
    return n;
}
} // namespace

TEST (FileMeterDisplay, DroppedMinutesOfProgrammeAreMeasuredAndRendered)
{
    Audio::PluginProcessor processor;
    ShownEditor shown (processor);
    auto& editor = *shown.peer;
    auto* logo = findDropTarget (editor);
    ASSERT_NE (logo, nullptr);
    // Three minutes: a pass over one is over before the view has fetched its first curves.
    const auto file = writeAudio ("three-minutes.wav", makeProgramme (48000.0, 2, 180.0), 48000.0,
                                  juce::AudioChannelSet::stereo(), 16);
    // One path, so the target treats it as a single file and can accept it.
    const juce::StringArray files{file.getFullPathName()};

    // The head's logo at rest and with the file hovering.
    const auto head = juce::Colour (0xff20252d);
    const auto rest = testgui::renderComponent (*logo, "filemeter", "droptarget-rest", 2.0f, head);
    // More than 200 pixels differ from the head colour, so the logo drew something at scale 2.
    EXPECT_GT (testgui::countPixelsNotOf (rest, head), 200);
    // Accepting the hovering file switches the target to its drop content, which the next render
    // shows.
    ASSERT_TRUE (logo->isInterestedInFileDrag (files));
    const auto hover = testgui::renderComponent (*logo, "filemeter", "droptarget-hover", 2.0f, head);
    EXPECT_EQ (logo->getChildComponent (0), logo->getDropContent());
    // The plus icon keeps to the middle 60 %.
    const int w = hover.getWidth(), h = hover.getHeight();
    // The top band must be empty: its height is h/5-1, so if h is 80 it checks rows 0 to 14. The
    // next line checks the left band the same way.
    EXPECT_EQ (testgui::countPixelsNotOf (hover, head, {0, 0, w, h / 5 - 1}), 0);
    EXPECT_EQ (testgui::countPixelsNotOf (hover, head, {0, 0, w / 5 - 1, h}), 0);
    // The middle rectangle, starting at a fifth of each side and spanning three fifths, must hold
    // more than 100 drawn pixels.
    EXPECT_GT (testgui::countPixelsNotOf (hover, head, {w / 5, h / 5, w * 3 / 5, h * 3 / 5}), 100);
    // Two files are refused, and the refusal also puts the normal content back, so the hover state
    // does not stick.
    EXPECT_FALSE (logo->isInterestedInFileDrag ({file.getFullPathName(), file.getFullPathName()}));
    EXPECT_EQ (logo->getChildComponent (0), logo->getNormalContent());
    // Hovering again means the drop below starts from the hover state, and the next check shows
    // the drop restores the logo.
    ASSERT_TRUE (logo->isInterestedInFileDrag (files));

    logo->filesDropped (files, 30, 20);
    EXPECT_EQ (logo->getChildComponent (0), logo->getNormalContent());
    auto* meter = topOverlay (editor);
    ASSERT_NE (meter, nullptr);
    // The overlay is added to the editor itself and covers all of it.
    EXPECT_EQ (meter->getBounds(), editor.getLocalBounds());

    // Mid-pass: curves up to the read position, the progress line in the text block.
    ASSERT_TRUE (testgui::pumpUntil (
        [meter] { return meter->getFileInfo().progress >= 0.4f || meter->isPassFinished(); }, 20000, 1));
    // Progress is read after pumping stopped at 40 % or at the pass end; if the pass had already
    // ended, the expectation below fails, though the render is still taken.
    const auto midPass = meter->getFileInfo();
    const auto progressImage = testgui::renderComponent (editor, "filemeter", "filemeter-progress");
    EXPECT_LT (midPass.progress, 1.0f) << "the pass ended before it could be seen";

    // A generous cap: a sanitized build measures the minutes many times slower.
    ASSERT_TRUE (testgui::pumpUntil ([meter] { return meter->isPassFinished(); }, 120000));
    // Further pumping after the pass lets pending updates reach the view before the final render.
    testgui::pumpFor (300);
    const auto finalImage = testgui::renderComponent (editor, "filemeter", "filemeter");
    const auto info = meter->getFileInfo();
    EXPECT_EQ (info.progress, 1.0f);
    // The compliance text must have exactly seven lines; the whole text is printed on failure.
    EXPECT_EQ (juce::StringArray::fromLines (info.complianceText).size(), 7) << info.complianceText;
    // The overlay covers the editor: its margin colour at the edge, curves in the history.
    EXPECT_EQ (finalImage.getPixelAt (5, 200), juce::Colour (0xff1b2028));
    // If the editor were 900 wide, this would span x 40 to 860 and the top half of the height from
    // y 30.
    const juce::Rectangle<int> history (40, 30, editor.getWidth() - 80, editor.getHeight() / 2);
    EXPECT_GT (testgui::countPixelsNotOf (finalImage, juce::Colour (0xff171b21), history), 2000);
    // The mid-pass image needs fewer drawn pixels than the final one, since its curves stop at the
    // read position.
    EXPECT_GT (testgui::countPixelsNotOf (progressImage, juce::Colour (0xff171b21), history), 200);

    // A second drop opens a second overlay on top; closing the editor takes both along.
    logo->filesDropped (files, 30, 20);
    // SafePointers turn null when their components are deleted, so they can watch the peer's reset
    // take both overlays.
    juce::Component::SafePointer<FileMeterComponent> first (meter), second (topOverlay (editor));
    // The second drop added a new topmost overlay rather than reusing the first.
    ASSERT_NE (second.getComponent(), meter);
    // Resetting here destroys the editor while `shown` still holds the window; ShownEditor's
    // destructor then resets an empty pointer.
    shown.peer.reset();
    EXPECT_EQ (first, nullptr);
    EXPECT_EQ (second, nullptr);
}

TEST (FileMeterDisplay, ARightClickOpensTheOverlayMenuOnly)
{
    // A window on the desktop is needed so that clicks go through a real peer and its hit testing.
    EditorWindow editor;
    auto* meter = FileMeterComponent::showFileMeter (
        writeAudio ("menu.wav", makeProgramme (48000.0, 2, 3.0), 48000.0, juce::AudioChannelSet::stereo()),
        editor);
    ASSERT_TRUE (testgui::pumpUntil ([meter] { return meter->isPassFinished(); }, 20000));
    // The layer named "inspection" must exist, and the hit test below must find it under (300,
    // 200).
    auto* inspection = meter->getView().findLayer ("inspection");
    ASSERT_NE (inspection, nullptr);

    // Pressed and released as the display reports it, over the history's layers.
    const auto clickAt = [&editor] (juce::Point<float> position, juce::ModifierKeys button)
    {
        // Three events a millisecond apart: a move with no buttons, a press with the given button,
        // and a release with none. The release completes the click.
        auto* peer = editor.getPeer();
        const auto time = juce::Time::currentTimeMillis();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, {},
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, button,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time + 1);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, {},
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time + 2);
    };
    // Confirms the clicks land on the inspection layer, not on the logo or the window behind it.
    EXPECT_EQ (editor.getComponentAt (300, 200), inspection);

    const int before = countMenuWindows();
    clickAt ({300.0f, 200.0f}, juce::ModifierKeys::leftButtonModifier);
    testgui::pumpFor (100);
    EXPECT_EQ (countMenuWindows(), before) << "a left click opens no menu";

    clickAt ({300.0f, 200.0f}, juce::ModifierKeys::rightButtonModifier);
    // Waits up to 1000 ms for a new menu window; the exact count afterwards shows that only one
    // opened.
    testgui::pumpUntil ([before] { return countMenuWindows() > before; }, 1000);
    EXPECT_EQ (countMenuWindows(), before + 1);
    // Returns true only if a menu was active; closing it, and the short pump after, keep it from
    // outliving the window.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    testgui::pumpFor (50);
}
