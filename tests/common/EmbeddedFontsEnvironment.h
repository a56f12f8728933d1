#pragma once

// Makes a plain look with the embedded faces the default look of the whole test program before
// any test runs, as the window does before it builds its views: a view takes its glyph outlines
// from the default look when it is made, so a look installed later would not reach them.
#include "toolkit/EmbeddedFonts.h"

#include <gtest/gtest.h>

#include <memory>

namespace testgui
{
// The environment itself is made during static initialisation, when the framework's colours in
// other translation units may not exist yet, so the look is made only once the tests start and
// is gone before the framework shuts down.
struct EmbeddedFontsEnvironment : ::testing::Environment
{
    void SetUp() override
    {
        look = std::make_unique<vantor::EmbeddedFontsLookAndFeel>();
        juce::LookAndFeel::setDefaultLookAndFeel (look.get());
    }
    void TearDown() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        look.reset();
    }
    std::unique_ptr<vantor::EmbeddedFontsLookAndFeel> look;
};

inline ::testing::Environment* const embeddedFontsEnvironment =
    ::testing::AddGlobalTestEnvironment (new EmbeddedFontsEnvironment);
} // namespace testgui
