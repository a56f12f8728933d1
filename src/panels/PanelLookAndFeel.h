#pragma once

#include "editor/PluginLookAndFeel.h"

namespace Styles
{
namespace Panel
{
// The plug-in look recoloured for the setup and report panels: thin thumb-only scroll bars,
// square check boxes, plain outlined labels and text editors, 16-pixel pop-up items and an arrow
// button for file choosers. Message thread only.
class LookAndFeel : public PluginLookAndFeel
{
public:
    LookAndFeel();

    // The one look the paged panels share, made on first use and kept until the module unloads.
    static LookAndFeel& getSharedInstance();

    bool areScrollbarButtonsVisible() override { return false; }
    void drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int, int, int, bool, bool, bool) override {}
    void drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;
    juce::ImageEffectFilter* getScrollbarEffect() override { return nullptr; }
    int getMinimumScrollbarThumbSize (juce::ScrollBar&) override { return getDefaultScrollbarWidth(); }
    int getDefaultScrollbarWidth() override { return 7; }
    int getScrollbarButtonSize (juce::ScrollBar&) override { return 7; }

    // A square box left of the text, filled inside while on.
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    // The label's own text colour when it has one, else the panels' grey; no background.
    void drawLabel (juce::Graphics& g, juce::Label& label) override;

    juce::Button* createFilenameComponentBrowseButton (const juce::String& text) override;
    void layoutFilenameComponent (juce::FilenameComponent& component, juce::ComboBox* filenameBox,
                                  juce::Button* browseButton) override;
};
} // namespace Panel
} // namespace Styles
