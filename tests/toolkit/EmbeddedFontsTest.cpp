/*
 * Checks the embedded Lato and Roboto faces: looking up styles by name, which fonts
 * getTypefaceForFont serves, and the EmbeddedFontsLookAndFeel that paints with them. FontSheet
 * draws one line per Lato style, so the rendered sheet can be saved and its pixels counted.
 */
#include "toolkit/EmbeddedFonts.h"
#include "common/ComponentRender.h"

#include <gtest/gtest.h>

namespace
{
// Paints one line per style in the embedded faces, to be looked at.
struct FontSheet : juce::Component
{
    // The height is 20 plus 40 for each of the five style lines.
    FontSheet() { setSize (420, 40 * 5 + 20); }
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff171b21));
        g.setColour (juce::Colours::white);
        int y = 10;
        for (auto* style : {"thin", "light", "regular", "bold", "medium"})
        {
            g.setFont (juce::Font ("lato", style, 28.0f));
            g.drawText (juce::String ("lato ") + style + " -23.0 LUFS", 10, y, 400, 40,
                        juce::Justification::centredLeft);
            y += 40;
        }
    }
};
} // namespace

TEST (EmbeddedFonts, FacesFollowTheStyleName)
{
    struct Case
    {
        const char* family;
        const char* style;
        const char* expectedStyle; // the face's own style name
    };
    // Style names match case-insensitively. Lato's thin is the face named Hairline, and styles
    // Lato lacks (medium, empty, or an unknown one such as "reqular") fall back to Regular. Roboto
    // has its own Thin and Medium, and gives Regular for italic or an empty style.
    const Case cases[] = {
        {"Lato", "thin", "Hairline"}, {"Lato", "Light", "Light"},     {"Lato", "bold", "Bold"},
        {"Lato", "BOLD", "Bold"},     {"Lato", "medium", "Regular"},  {"Lato", "reqular", "Regular"},
        {"Lato", "", "Regular"},      {"Roboto", "thin", "Thin"},     {"Roboto", "light", "Light"},
        {"Roboto", "Bold", "Bold"},   {"Roboto", "medium", "Medium"}, {"Roboto", "italic", "Regular"},
        {"Roboto", "", "Regular"},
    };
    for (const auto& c : cases)
    {
        const juce::String family (c.family);
        auto face = family == "Lato" ? vantor::EmbeddedFonts::getLatoTypeface (c.style)
                                     : vantor::EmbeddedFonts::getRobotoTypeface (c.style);
        ASSERT_NE (face, nullptr) << c.family << " " << c.style;
        EXPECT_EQ (face->getName(), family) << c.style;
        EXPECT_EQ (face->getStyle(), c.expectedStyle) << c.family << " " << c.style;
    }
    const auto product = vantor::EmbeddedFonts::getProductTypeface();
    ASSERT_NE (product, nullptr);
    // The product face is a Lato face and must give glyphs of non-zero width.
    EXPECT_TRUE (product->getName().startsWith ("Lato"));
    EXPECT_GT (juce::Font (product).getStringWidthFloat ("KESTRA"), 0.0f);
}

TEST (EmbeddedFonts, OnlyLatoIsServedAndTheLookFallsBackForOthers)
{
    EXPECT_EQ (vantor::EmbeddedFonts::getTypefaceForFont (juce::Font ("lato", "bold", 12.0f)),
               vantor::EmbeddedFonts::getLatoTypeface ("bold"));
    // Roboto is not served through this lookup, so it gives null.
    EXPECT_EQ (vantor::EmbeddedFonts::getTypefaceForFont (juce::Font ("Roboto", "bold", 12.0f)), nullptr);
    // A font of no particular family is Lato too; "kestra" is the product face.
    EXPECT_EQ (vantor::EmbeddedFonts::getTypefaceForFont (juce::Font (12.0f)),
               vantor::EmbeddedFonts::getLatoTypeface ("regular"));
    EXPECT_EQ (vantor::EmbeddedFonts::getTypefaceForFont (juce::Font ("Kestra", "bold", 12.0f)),
               vantor::EmbeddedFonts::getProductTypeface());

    vantor::EmbeddedFontsLookAndFeel look;
    EXPECT_EQ (look.getTypefaceForFont (juce::Font ("lato", "light", 12.0f)),
               vantor::EmbeddedFonts::getLatoTypeface ("light"));
    // The look and feel also gives a face for a font with no particular family.
    EXPECT_NE (look.getTypefaceForFont (juce::Font (12.0f)), nullptr);
}

TEST (EmbeddedFonts, TextPaintsInTheEmbeddedFaces)
{
    vantor::EmbeddedFontsLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    FontSheet sheet;
    const auto image = testgui::renderComponent (sheet, "toolkit", "embedded-fonts");
    // The default look is reset before look goes out of scope, so the default does not keep
    // pointing at it.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    // More than 1000 pixels that differ from the background show that text was drawn, and the PNG
    // is kept in the renders folder.
    EXPECT_GT (testgui::countPixelsNotOf (image, juce::Colour (0xff171b21)), 1000);
    EXPECT_TRUE (testgui::rendersFolder ("toolkit").getChildFile ("embedded-fonts.png").existsAsFile());
}
