#include "filemeter/FileMeterComponent.h"
#include "filemeter/OfflineMeterFileDragAndDropComponent.h"

#include "FileMeterTestSupport.h"
#include "common/ComponentRender.h"
#include "common/MessagePump.h"
#include "common/SyntheticEvents.h"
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
        logo = OfflineMeterFileDragAndDropComponent::createApplicationLogo (
            *this, PluginLookAndFeel::createLogoPath (0), createDropTargetPlusIcon(), [this] { ++clicks; });
        addAndMakeVisible (*logo);
        logo->setBounds (20, 10, 126, 40);
        const ColoredScaleDescription zones (
            vantor::ScaleDescription (-59.0f, -5.0f).withPoint ({-26.0f, 0.6f}).withPoint ({-20.0f, 0.7f}),
            {juce::Colour (0xff3d7bd9), juce::Colour (0xff46c35a), juce::Colour (0xffe0a030)});
        tree.setProperty ("barMeterLoudnessColorDescription",
                          juce::VariantConverter<ColoredScaleDescription>::toVar (zones), nullptr);
        addToDesktop (juce::ComponentPeer::windowIsTemporary);
        setTopLeftPosition (-3000, -3000);
        setVisible (true);
    }

    ~EditorWindow() override
    {
        FileMeterComponent::deleteFileMetersOf (*this);
        logo.reset();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff20252d)); }

    FileMeterComponent* topOverlay() const
    {
        for (int i = getNumChildComponents(); --i >= 0;)
            if (auto* overlay = dynamic_cast<FileMeterComponent*> (getChildComponent (i)))
                return overlay;
        return nullptr;
    }

    std::unique_ptr<OfflineMeterFileDragAndDropComponent> logo;
    int clicks = 0;
};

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

TEST (FileMeterDisplay, ADroppedMinuteOfProgrammeIsMeasuredAndRendered)
{
    EditorWindow editor;
    const auto file = writeAudio ("one-minute.wav", makeProgramme (48000.0, 2, 60.0), 48000.0,
                                  juce::AudioChannelSet::stereo(), 16);
    const juce::StringArray files{file.getFullPathName()};

    // The head's logo at rest and with the file hovering.
    testgui::renderComponent (*editor.logo, "filemeter", "droptarget-rest", 2.0f, juce::Colour (0xff20252d));
    ASSERT_TRUE (editor.logo->isInterestedInFileDrag (files));
    const auto hover = testgui::renderComponent (*editor.logo, "filemeter", "droptarget-hover", 2.0f,
                                                 juce::Colour (0xff20252d));
    EXPECT_EQ (editor.logo->getChildComponent (0), editor.logo->getDropContent());
    // The plus icon keeps to the middle 60 %.
    EXPECT_EQ (testgui::countPixelsNotOf (hover, juce::Colour (0xff20252d), {0, 0, 252, 15}), 0);
    EXPECT_GT (testgui::countPixelsNotOf (hover, juce::Colour (0xff20252d), {50, 16, 152, 48}), 100);

    editor.logo->filesDropped (files, 30, 20);
    EXPECT_EQ (editor.logo->getChildComponent (0), editor.logo->getNormalContent());
    auto* meter = editor.topOverlay();
    ASSERT_NE (meter, nullptr);
    EXPECT_EQ (meter->getBounds(), editor.getLocalBounds());

    // Mid-pass: curves up to the read position, the progress line in the text block.
    ASSERT_TRUE (testgui::pumpUntil (
        [meter] { return meter->getFileInfo().progress >= 0.4f || meter->isPassFinished(); }, 20000, 1));
    const auto midPass = meter->getFileInfo();
    const auto progressImage =
        testgui::renderComponent (editor, "filemeter", "filemeter-progress", 1.0f, juce::Colour (0xff000000));
    EXPECT_LT (midPass.progress, 1.0f) << "the pass ended before it could be seen";

    ASSERT_TRUE (testgui::pumpUntil ([meter] { return meter->isPassFinished(); }, 30000));
    testgui::pumpFor (300);
    const auto finalImage =
        testgui::renderComponent (editor, "filemeter", "filemeter", 1.0f, juce::Colour (0xff000000));
    const auto info = meter->getFileInfo();
    EXPECT_EQ (info.progress, 1.0f);
    EXPECT_EQ (juce::StringArray::fromLines (info.complianceText).size(), 7) << info.complianceText;
    // The overlay covers the editor: its margin colour at the edge, curves in the history.
    EXPECT_EQ (finalImage.getPixelAt (5, 200), juce::Colour (0xff1b2028));
    EXPECT_GT (testgui::countPixelsNotOf (finalImage, juce::Colour (0xff171b21), {40, 30, 880, 200}), 2000);
    EXPECT_GT (testgui::countPixelsNotOf (progressImage, juce::Colour (0xff171b21), {40, 30, 880, 200}), 200);
}

TEST (FileMeterDisplay, ARightClickOpensTheOverlayMenuOnly)
{
    EditorWindow editor;
    auto* meter = FileMeterComponent::showFileMeter (
        writeAudio ("menu.wav", makeProgramme (48000.0, 2, 3.0), 48000.0, juce::AudioChannelSet::stereo()),
        editor);
    ASSERT_TRUE (testgui::pumpUntil ([meter] { return meter->isPassFinished(); }, 20000));
    auto* inspection = meter->getView().findLayer ("inspection");
    ASSERT_NE (inspection, nullptr);

    // Pressed and released as the display reports it, over the history's layers.
    const auto clickAt = [&editor] (juce::Point<float> position, juce::ModifierKeys button)
    {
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
    EXPECT_EQ (editor.getComponentAt (300, 200), inspection);

    const int before = countMenuWindows();
    clickAt ({300.0f, 200.0f}, juce::ModifierKeys::leftButtonModifier);
    testgui::pumpFor (100);
    EXPECT_EQ (countMenuWindows(), before) << "a left click opens no menu";

    clickAt ({300.0f, 200.0f}, juce::ModifierKeys::rightButtonModifier);
    testgui::pumpUntil ([before] { return countMenuWindows() > before; }, 1000);
    EXPECT_EQ (countMenuWindows(), before + 1);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    testgui::pumpFor (50);
}
