#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantor
{

// The typefaces built into the plug-in, so that text looks the same on every system.
namespace EmbeddedFonts
{
// The Lato face for a style name, compared without regard to case: "thin" the hairline face,
// "light", "bold", any other style the regular face.
juce::Typeface::Ptr getLatoTypeface (const juce::String& styleName);

// The Roboto face for a style name, compared without regard to case: "thin", "light", "bold",
// "medium", any other style the regular face.
juce::Typeface::Ptr getRobotoTypeface (const juce::String& styleName);

// The face that stands in for the product's own typeface ("kestra"): Lato Medium.
juce::Typeface::Ptr getProductTypeface();

// The embedded face for a font, else null: "kestra" the product face whatever the style; "lato"
// (names compared without regard to case) or the framework's default sans-serif name (compared
// exactly) the Lato face of the font's style; any other family null.
juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font);
} // namespace EmbeddedFonts

// A plain look that serves the embedded faces and leaves every other font to the base.
class EmbeddedFontsLookAndFeel : public juce::LookAndFeel_V4
{
public:
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;
};

} // namespace vantor
