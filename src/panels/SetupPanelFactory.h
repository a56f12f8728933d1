#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

struct ColorTheme;
class ColorThemeManager;
class OnePageSectionComponent;
class Peer;
namespace Audio
{
class PluginProcessor;
}
namespace juce
{
class AudioDeviceManager;
}
namespace vantor
{
class OverlayPlacer;
class ScaleDescription;
} // namespace vantor
namespace vantor::Layout
{
class Section;
}

// One row of a setup page: a section named after the title ("*" becomes "_", since "*" is the
// wildcard of section paths) holding "LABEL", 100 px wide with the title and, when the subtitle is
// not empty, the subtitle below it, and "Content", which stacks the row's controls 10 px apart.
// The label section takes the given justification. Look the controls' place up with "*/Content".
std::unique_ptr<vantor::Layout::Section> createSubSection (const juce::String& title,
                                                           const juce::String& subtitle,
                                                           juce::Justification::Flags justification);

// What the setup pages reach through the window. The window fills it from itself; tests fill it
// from the parts they build.
struct SetupPanelContext
{
    Audio::PluginProcessor& processor;
    juce::ValueTree uiTree;
    vantor::OverlayPlacer* overlayPlacer = nullptr;
    ColorThemeManager* colorThemeManager = nullptr;
    // Only a stand-alone host holds one; the device rows appear only with it.
    juce::AudioDeviceManager* deviceManager = nullptr;
    // The window itself, for the pages that need more of it; null in tests of the other pages.
    Peer* peer = nullptr;
};

// Builds the SETUP panel and its pages. Message thread only.
class SetupPanelFactory
{
public:
    SetupPanelFactory() = delete;

    // The page titles in page order.
    static juce::StringArray getPageTitles();

    // 16 points of the default face, in pixels, rounded: the gap between rows and the height of
    // most single controls.
    static int getStandardTextHeight();
    // Pixel height to point size of the face a plain font of the default name resolves to.
    static float getHeightToPointsFactor();
    // The row titles' font: Lato Bold 14 points high.
    static juce::Font getTitleFont();
    // A page's content section: vertical, the rows a standard text height apart.
    static std::unique_ptr<vantor::Layout::Section> createPageContentSection (const juce::String& name);

    // Asks with the message of that type, "OK" applying and "Cancel" (also Escape) reverting. A
    // warning that cannot be shown reverts at once, so no control shows a choice not applied.
    static void askBeforeChange (const SetupPanelContext& context, unsigned int messageType,
                                 std::function<void()> apply, std::function<void()> revert);
    // Whether a change of the audio set-up would discard measured data.
    static bool hasMeasuredData (const SetupPanelContext& context);

    // What the pages reach through the window.
    static SetupPanelContext getContext (Peer& editor);
    // The window's maker of the SETUP panel's content.
    static std::unique_ptr<juce::Component> makePanel (Peer& editor);

    // A new panel holding all pages.
    static std::unique_ptr<OnePageSectionComponent> create (Peer& editor);
    static std::unique_ptr<OnePageSectionComponent> create (const SetupPanelContext& context);
    // Builds all pages again; the scroll position stays.
    static void fill (OnePageSectionComponent& panel, Peer& editor);
    static void fill (OnePageSectionComponent& panel, const SetupPanelContext& context);

    // The version label's text: "1.2.2+<build id>.<build id>".
    static juce::String getVersionText();
    // The maker's support page under the build's support address with the fragment; empty without
    // an address.
    static juce::String getSupportPageAddress (const juce::String& supportAddress,
                                               const juce::String& fragment);

    static std::unique_ptr<vantor::Layout::Section> createGeneralPageContent();
    // With the support address and the manual given (an invalid file: no manual).
    static std::unique_ptr<vantor::Layout::Section>
    createGeneralPageContent (const juce::String& supportAddress, const juce::File& manual);
    static std::unique_ptr<vantor::Layout::Section> createAudioPageContent (OnePageSectionComponent& panel,
                                                                            Peer& editor);
    static std::unique_ptr<vantor::Layout::Section> createAudioPageContent (OnePageSectionComponent& panel,
                                                                            const SetupPanelContext& context);
    static std::unique_ptr<vantor::Layout::Section> createLookPageContent (OnePageSectionComponent& panel,
                                                                           Peer& editor);
    static std::unique_ptr<vantor::Layout::Section> createLookPageContent (OnePageSectionComponent& panel,
                                                                           const SetupPanelContext& context);
    // One preview item per built-in theme, ids from 1; the current theme, when built in, is selected
    // with an asynchronous change message.
    static void addColorThemePreviewItems (juce::ComboBox& box, const std::optional<ColorTheme>& current);
    // The LOUDNESS/TRUE PEAK page.
    static std::unique_ptr<vantor::Layout::Section>
    createMeasurementProfilesContent (OnePageSectionComponent& panel, Peer& editor);
    static std::unique_ptr<vantor::Layout::Section>
    createMeasurementProfilesContent (OnePageSectionComponent& panel, const SetupPanelContext& context);
    // The loudness scale of the LOUDNESS/TRUE PEAK page's sliders.
    static vantor::ScaleDescription createLoudnessScaleDescription (float reference, float relativePosition);
    static std::unique_ptr<vantor::Layout::Section> createHistoryPageContent (OnePageSectionComponent& panel,
                                                                              Peer& editor);
    static std::unique_ptr<vantor::Layout::Section>
    createHistoryPageContent (OnePageSectionComponent& panel, const SetupPanelContext& context);
};
