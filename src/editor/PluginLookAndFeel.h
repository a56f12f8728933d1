#pragma once

#include "views/BarMeterGridView.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The plug-in's default look: the embedded Lato faces (and the product face for "kestra"), the
// dark colours of the framework's widgets and the window's own drawing of buttons, labels, combo
// boxes, linear sliders, pop-up menus and text editors. The editor installs one process-wide; the
// panel look and the image buttons' look derive from it. Message thread only.
class PluginLookAndFeel : public juce::LookAndFeel_V3, public BarMeterGridView::LookAndFeelMethods
{
public:
    PluginLookAndFeel();
    ~PluginLookAndFeel() override;

    // "kestra" the product face; "lato" or the default sans-serif font the Lato face of the style;
    // other families as the framework finds them.
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    int getTextButtonWidthToFitText (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    // Toggle and drawable buttons draw nothing of their own; their owners draw them.
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool, bool) override {}
    void changeToggleButtonWidthToFitText (juce::ToggleButton&) override {}
    void drawTickBox (juce::Graphics&, juce::Component&, float, float, float, float, bool, bool, bool,
                      bool) override
    {
    }
    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&, bool, bool) override {}

    void fillTextEditorBackground (juce::Graphics& g, int width, int height,
                                   juce::TextEditor& editor) override;
    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    // The pop-up opens inside the window that hosts the box, not as a desktop window of its own.
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box,
                                                             juce::Label& label) override;

    void drawLabel (juce::Graphics& g, juce::Label& label) override;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;

    int getCallOutBoxBorderSize (const juce::CallOutBox&) override { return 0; }
    void drawStretchableLayoutResizerBar (juce::Graphics&, int, int, bool, bool, bool) override {}

    juce::Font getGridFont() override;
    juce::BorderSize<float> getGridMargins() override;

    // A slider value as the sliders show it: with as many decimals as the interval's whole part when
    // that is at least 1, else in the general format of six significant digits without trailing zeros.
    static juce::String formatSliderValue (double value, double interval);

    // The logo: kind 2 the mark alone; kind 0 the lettering 10 units right of the mark, centred
    // vertically; kind 1 the lettering 10 units below, centred horizontally; any other kind the
    // lettering over the mark at the origin.
    static juce::Path createLogoPath (int kind);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginLookAndFeel)
};
