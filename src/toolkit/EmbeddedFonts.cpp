/*
 * Loads the fonts compiled into the program as JUCE typefaces and maps family and style names to
 * them. Each face has an accessor that creates its typeface from the embedded data on first call
 * and returns that same typeface afterwards. pick chooses among the accessors by style, the public
 * getters choose by family, and EmbeddedFontsLookAndFeel puts this lookup in front of the base
 * look's own.
 */
#include "toolkit/EmbeddedFonts.h"

#include "KestraToolkitFonts.h"

namespace vantor
{
namespace EmbeddedFonts
{
namespace
{
juce::Typeface::Ptr load (const char* data, int size)
{
    // Creates the typeface from the data in memory; the int size is widened to size_t.
    return juce::Typeface::createSystemTypefaceFor (data, (size_t)size);
}

// Each face is read once and kept for the life of the program.
#define KESTRA_EMBEDDED_FACE(name, resource)                                                                 \
    juce::Typeface::Ptr name()                                                                               \
    {                                                                                                        \
        static const juce::Typeface::Ptr face =                                                              \
            load (KestraToolkitFonts::resource, KestraToolkitFonts::resource##Size);                         \
        return face;                                                                                         \
    }

// Function-local statics: C++ initialises each one once, even when it is first called from two
// threads at once.
KESTRA_EMBEDDED_FACE (latoHairline, LatoHairline_ttf)
KESTRA_EMBEDDED_FACE (latoLight, LatoLight_ttf)
KESTRA_EMBEDDED_FACE (latoRegular, LatoRegular_ttf)
KESTRA_EMBEDDED_FACE (latoBold, LatoBold_ttf)
KESTRA_EMBEDDED_FACE (latoMedium, LatoMedium_ttf)
KESTRA_EMBEDDED_FACE (robotoThin, RobotoThin_ttf)
KESTRA_EMBEDDED_FACE (robotoLight, RobotoLight_ttf)
KESTRA_EMBEDDED_FACE (robotoRegular, RobotoRegular_ttf)
KESTRA_EMBEDDED_FACE (robotoMedium, RobotoMedium_ttf)
KESTRA_EMBEDDED_FACE (robotoBold, RobotoBold_ttf)

#undef KESTRA_EMBEDDED_FACE

struct StyledFace
{
    const char* style;
    juce::Typeface::Ptr (*face)();
};

// The face of the first style that matches, compared without regard to case; else the regular one.
juce::Typeface::Ptr pick (const juce::String& styleName, std::initializer_list<StyledFace> faces,
                          juce::Typeface::Ptr (*regular)())
{
    // Faces are tried in list order and only the matching face is loaded; "Bold" matches "bold".
    for (const auto& f : faces)
        if (styleName.equalsIgnoreCase (f.style))
            return f.face();
    return regular();
}
} // namespace

juce::Typeface::Ptr getLatoTypeface (const juce::String& styleName)
{
    // Lato's medium face is not offered by style, so "medium" gets the regular face.
    return pick (styleName, {{"thin", latoHairline}, {"light", latoLight}, {"bold", latoBold}}, latoRegular);
}

juce::Typeface::Ptr getRobotoTypeface (const juce::String& styleName)
{
    return pick (
        styleName,
        {{"thin", robotoThin}, {"light", robotoLight}, {"bold", robotoBold}, {"medium", robotoMedium}},
        robotoRegular);
}

juce::Typeface::Ptr getProductTypeface()
{
    return latoMedium();
}

juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font)
{
    const auto& name = font.getTypefaceName();
    if (name.equalsIgnoreCase ("kestra"))
        return getProductTypeface();
    // A font that asks for no particular family is drawn in Lato too.
    if (name.equalsIgnoreCase ("lato") || name == juce::Font::getDefaultSansSerifFontName())
        return getLatoTypeface (font.getTypefaceStyle());
    return nullptr;
}
} // namespace EmbeddedFonts

juce::Typeface::Ptr EmbeddedFontsLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Families that are not embedded fall back to LookAndFeel_V4.
    if (auto face = EmbeddedFonts::getTypefaceForFont (font))
        return face;
    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

} // namespace vantor
