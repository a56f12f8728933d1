#pragma once

// Makes a plain look with the embedded faces the default look of the whole test program before
// any test runs, as the window does before it builds its views: a view takes its glyph outlines
// from the default look when it is made, so a look installed later would not reach them.
#include "toolkit/EmbeddedFonts.h"

#include <gtest/gtest.h>

namespace testgui
{
struct EmbeddedFontsEnvironment : ::testing::Environment
{
    void SetUp() override { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    void TearDown() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    vantor::EmbeddedFontsLookAndFeel look;
};

inline ::testing::Environment* const embeddedFontsEnvironment =
    ::testing::AddGlobalTestEnvironment (new EmbeddedFontsEnvironment);
} // namespace testgui
