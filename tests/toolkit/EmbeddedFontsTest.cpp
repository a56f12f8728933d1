#include "toolkit/EmbeddedFonts.h"
#include "common/ComponentRender.h"

#include <gtest/gtest.h>

namespace
{
struct StyleCase
{
    const char* style;
    const char* expectedStyle; // the face's own style name
};

// Paints one line per style in the embedded faces, to be looked at.
struct FontSheet : juce::Component
{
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

TEST (EmbeddedFonts, LatoFacesFollowTheStyleName)
{
    const StyleCase cases[] = {{"thin", "Hairline"}, {"Light", "Light"},    {"bold", "Bold"},
                               {"BOLD", "Bold"},     {"medium", "Regular"}, {"reqular", "Regular"},
                               {"", "Regular"}};
    for (const auto& c : cases)
    {
        auto face = vantor::EmbeddedFonts::getLatoTypeface (c.style);
        ASSERT_NE (face, nullptr) << c.style;
        EXPECT_EQ (face->getName(), "Lato") << c.style;
        EXPECT_EQ (face->getStyle(), c.expectedStyle) << c.style;
    }
}

TEST (EmbeddedFonts, RobotoFacesFollowTheStyleName)
{
    const StyleCase cases[] = {{"thin", "Thin"},     {"light", "Light"},    {"Bold", "Bold"},
                               {"medium", "Medium"}, {"italic", "Regular"}, {"", "Regular"}};
    for (const auto& c : cases)
    {
        auto face = vantor::EmbeddedFonts::getRobotoTypeface (c.style);
        ASSERT_NE (face, nullptr) << c.style;
        EXPECT_EQ (face->getName(), "Roboto") << c.style;
        EXPECT_EQ (face->getStyle(), c.expectedStyle) << c.style;
    }
}

TEST (EmbeddedFonts, OnlyLatoIsServedAndTheLookFallsBackForOthers)
{
    EXPECT_EQ (vantor::EmbeddedFonts::getTypefaceForFont (juce::Font ("lato", "bold", 12.0f)),
               vantor::EmbeddedFonts::getLatoTypeface ("bold"));
    EXPECT_EQ (vantor::EmbeddedFonts::getTypefaceForFont (juce::Font ("Roboto", "bold", 12.0f)), nullptr);

    vantor::EmbeddedFontsLookAndFeel look;
    EXPECT_EQ (look.getTypefaceForFont (juce::Font ("lato", "light", 12.0f)),
               vantor::EmbeddedFonts::getLatoTypeface ("light"));
    EXPECT_NE (look.getTypefaceForFont (juce::Font (12.0f)), nullptr);
}

TEST (EmbeddedFonts, TextPaintsInTheEmbeddedFaces)
{
    vantor::EmbeddedFontsLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    FontSheet sheet;
    const auto image = testgui::renderComponent (sheet, "toolkit", "embedded-fonts");
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    EXPECT_GT (testgui::countPixelsNotOf (image, juce::Colour (0xff171b21)), 1000);
    EXPECT_TRUE (testgui::rendersFolder ("toolkit").getChildFile ("embedded-fonts.png").existsAsFile());
}
