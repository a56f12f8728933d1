/*
 * Tests the built-in colour themes and their stored var form. It also tests the manager that
 * stores a picked theme in a ValueTree property and calls listeners, and the mapping of a theme
 * onto a coloured scale. The manager test pumps the message loop because listener calls arrive
 * after setTheme returns. Reading a theme is kept apart from writing one, which the test counts
 * with a property listener.
 */
#include "editor/ColorTheme.h"
#include "common/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
// The property under which the manager keeps the picked theme.
const juce::Identifier key ("colorThemeManager");

// Counts writes of one property.
struct WriteCounter : juce::ValueTree::Listener
{
    explicit WriteCounter (juce::ValueTree t) : tree (t) { tree.addListener (this); }
    ~WriteCounter() override { tree.removeListener (this); }
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& p) override
    {
        // Adds one for each change of the theme property and nothing for changes of other
        // properties.
        writes += p == key;
    }
    juce::ValueTree tree;
    int writes = 0;
};

ColorTheme builtIn (int index)
{
    return ColorTheme::getBuiltInThemes()[static_cast<std::size_t> (index)];
}
} // namespace

TEST (ColorTheme, BuiltInThemesAndStoredForm)
{
    const auto themes = ColorTheme::getBuiltInThemes();
    ASSERT_EQ (themes.size(), 7u);
    for (std::size_t i = 0; i < themes.size(); ++i)
    {
        // Names run from Theme1 to Theme7. The first four carry three colours and the rest five,
        // and each theme survives a round trip through its var form.
        EXPECT_EQ (themes[i].name, "Theme" + juce::String (i + 1));
        EXPECT_EQ (themes[i].colours.size(), i < 4 ? 3u : 5u);
        if (i >= 4) // the zones either side of the middle one share a colour
            EXPECT_EQ (themes[i].colours[1], themes[i].colours[3]);
        EXPECT_EQ (juce::VariantConverter<ColorTheme>::fromVar (
                       juce::VariantConverter<ColorTheme>::toVar (themes[i])),
                   themes[i]);
    }
    EXPECT_EQ (themes[0].colours[0], juce::Colour (0xff95c7f9));
    EXPECT_EQ (themes[6].colours[4], juce::Colour (0xfff76890));

    struct Case
    {
        juce::var stored;
        juce::String name;
        std::size_t colours;
    };
    // A name is read only from an array that begins with one. Colours come only from a list in
    // second place, taken as given, so the two numbers -1 and 255 give two colours. A plain string
    // gives no name, even one matching a built-in theme.
    const Case cases[] = {
        {juce::Array<juce::var> ({"Mine"}), "Mine", 0},
        {juce::Array<juce::var> ({"Mine", juce::Array<juce::var> ({-1, 255})}), "Mine", 2},
        {juce::Array<juce::var> ({"Mine", "no list"}), "Mine", 0},
        {juce::Array<juce::var>(), "", 0},
        {juce::var ("Theme2"), "", 0},
    };
    for (const auto& c : cases)
    {
        const auto theme = juce::VariantConverter<ColorTheme>::fromVar (c.stored);
        // The JSON of the stored form goes into the failure message to tell the cases apart.
        EXPECT_EQ (theme.name, c.name) << juce::JSON::toString (c.stored);
        EXPECT_EQ (theme.colours.size(), c.colours) << juce::JSON::toString (c.stored);
    }
}

TEST (ColorThemeManager, WritesOnlyAPickAndNotifiesLivingListeners)
{
    juce::ValueTree ui ("UI");
    WriteCounter counter (ui);
    ColorThemeManager manager ({ui, key});
    std::vector<int> calls;
    auto watched = std::make_unique<juce::Component>();
    // Each entry pairs a list of watched components with a callback. Entries 1 and 3 watch nothing
    // and stay for the whole test.
    manager.listeners.push_back ({{}, [&] { calls.push_back (1); }});
    manager.listeners.push_back ({{watched.get()}, [&] { calls.push_back (2); }});
    manager.listeners.push_back ({{}, [&] { calls.push_back (3); }});

    // Nothing written before the first pick.
    EXPECT_EQ (manager.getTheme().name, "Theme1");
    EXPECT_FALSE (ui.hasProperty (key));

    // The first pick writes even the default theme and calls everyone in order.
    manager.setTheme (builtIn (0));
    EXPECT_EQ (counter.writes, 1);
    EXPECT_TRUE (testgui::pumpUntil ([&] { return calls.size() == 3; }));
    EXPECT_EQ (calls, (std::vector<int>{1, 2, 3}));

    // Re-picking writes nothing and calls no one.
    calls.clear();
    manager.setTheme (builtIn (0));
    // Flushes posted messages so that a late callback or write would show before the checks.
    ASSERT_TRUE (testgui::deliverPosted());
    EXPECT_EQ (counter.writes, 1);
    EXPECT_TRUE (calls.empty());

    // An entry of a deleted component is dropped, not called.
    watched.reset();
    manager.setTheme (builtIn (4));
    EXPECT_TRUE (testgui::pumpUntil ([&] { return calls.size() == 2; }));
    ASSERT_TRUE (testgui::deliverPosted());
    EXPECT_EQ (calls, (std::vector<int>{1, 3}));
    // The entry whose component died is removed from the list.
    EXPECT_EQ (manager.listeners.size(), 2u);
    EXPECT_EQ (manager.getTheme(), builtIn (4));

    // A second manager on the same tree starts with the picked theme.
    EXPECT_EQ (ColorThemeManager ({ui, key}).getTheme(), builtIn (4));
}

#include "editor/DefaultColorDescriptions.h"

TEST (ColorTheme, AppliedToAScaleGivesOneEqualZonePerColourWhenTheCountDoesNotFit)
{
    // The limits plus two added points give four points and three zones.
    vantor::ScaleDescription threeZones (-77.0f, -5.0f);
    threeZones.addPoint ({-24.0f, 0.785f});
    threeZones.addPoint ({-22.0f, 0.811f});
    const ColoredScaleDescription loudness (threeZones.withLabel ("LUFS"), {});
    const auto themes = ColorTheme::getBuiltInThemes();

    // Five colours: six points, equally spaced in value and position, label kept.
    const auto five = applyColorThemeToScale (themes[4], loudness);
    EXPECT_EQ (five.getColours(), themes[4].colours);
    ASSERT_EQ (five.getScale().getNumPoints(), 6);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_NEAR (five.getScale().getPoint (i).relativePosition, i * 0.2f, 1e-6f);
        // Six points split the 72-wide range into five zones of 14.4. For example, point 1 sits at
        // -62.6 and position 0.2.
        EXPECT_NEAR (five.getScale().getPoint (i).value, -77.0f + i * 72.0f / 5.0f, 1e-4f);
    }
    EXPECT_EQ (five.getScale().getLabel(), "LUFS");

    // Three colours on three zones: the points stay; back from five: equal thirds.
    EXPECT_EQ (applyColorThemeToScale (themes[0], loudness).getScale(), loudness.getScale());
    const auto back = applyColorThemeToScale (themes[1], five);
    EXPECT_EQ (back.getColours(), themes[1].colours);
    ASSERT_EQ (back.getScale().getNumPoints(), 4);
    // Thirds of the 72-wide range: point 1 at -77 + 24 = -53, and point 2 at position 2/3.
    EXPECT_NEAR (back.getScale().getPoint (1).value, -53.0f, 1e-4f);
    EXPECT_NEAR (back.getScale().getPoint (2).relativePosition, 2.0f / 3.0f, 1e-6f);
}
