#pragma once

#include "toolkit/DrawHelpers.h"
#include "toolkit/ImageSet.h"
#include "toolkit/InformationsPanelLookAndFeelMethods.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace vantor
{

// The toolkit's own look: the "Roboto" faces, the panels, message dialogs and information panel
// with its version label, and a plain dark look for buttons, text editors, menus, combo boxes and
// rotary sliders. The component looks of the toolkit derive from it and draw from its style stack.
class vntLookAndFeel : public juce::LookAndFeel_V3, public InformationsPanelLookAndFeelMethods
{
public:
    vntLookAndFeel();
    ~vntLookAndFeel() override;

    // "Roboto" and the default sans-serif name get the embedded face of the style; others the base.
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox& box) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void fillTextEditorBackground (juce::Graphics& g, int width, int height,
                                   juce::TextEditor& editor) override;
    void drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width, int height,
                        bool isVertical, int thumbStart, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                           float startAngle, float endAngle, juce::Slider& slider) override;
    juce::Label* createSliderTextBox (juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;

    // Draws the information panel's picture, logo, texts and (optionally) the version label. The
    // content offers its texts through InformationsContent; other content gets no texts.
    void drawInformationsPanel (juce::Graphics& g, juce::Component& content, bool showVersion) override;

    // A message dialog's icon and text; answers the rectangle the text occupies, below which the
    // dialog places its buttons. Dialog types 0, 1, 2 and 4 have an icon.
    juce::Rectangle<float> drawDialogContent (juce::Graphics& g, const juce::Component& dialog,
                                              int dialogType, const juce::AttributedString& text);
    juce::Image getDialogIcon (int dialogType) const;
    juce::Rectangle<int> getDialogTextArea (const juce::Component& dialog, int dialogType) const;

    // "Version: 1.2.2 () - x64" and the build date, built on first use and kept.
    const juce::TextLayout& getVersionLayout();
    // Its two parts: the version with its build tag and architecture, and the build date.
    static juce::StringArray getVersionTexts();

    static void fillPanelBackground (juce::Graphics& g, int width, int height);
    static void drawPanelShadow (juce::Graphics& g, int width, int height);

    static void drawControlOutline (juce::Graphics& g, juce::Component& component, bool highlighted,
                                    bool down);
    static juce::Colour getControlOutlineColour (bool down, bool highlighted);
    static void drawInsetShading (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius);
    static juce::Path createRoundedRectanglePath (juce::Rectangle<float> area, float cornerRadius);

    // Each colour channel moved 2/7 of the way to white (alpha kept), and the matching darkening.
    static juce::Colour lighten (juce::Colour c);
    static juce::Colour darken (juce::Colour c);

    // Five texts the information panel reads (the third the website address, the fourth the
    // user-manual path, the fifth the manual dialog's address); empty until set.
    void setInformationText (int index, const juce::String& text);
    juce::String getInformationText (int index) const;

    DrawHelpers& getStyles() { return styles; }
    const juce::Font& getVersionFont() const { return versionFont; }
    juce::Drawable* getLogo() const { return logo.get(); }
    ImageSet* getInformationPicture() const { return informationPicture.get(); }

protected:
    juce::Typeface::Ptr thinTypeface, lightTypeface, regularTypeface, mediumTypeface, boldTypeface;
    juce::Font versionFont;
    std::unique_ptr<juce::TextLayout> versionLayout;
    std::unique_ptr<ImageSet> informationPicture;
    std::unique_ptr<juce::Drawable> logo;
    std::array<juce::Image, 4> dialogIcons;
    DrawHelpers styles;
    std::array<juce::String, 5> informationTexts;
};

} // namespace vantor
