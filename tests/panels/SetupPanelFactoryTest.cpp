/*
 * Tests the setup-panel factory's page builders and a few of their helpers: page order and the
 * scroll position across a refill, the HISTORY overview box that drives two UI flags, the LOOK
 * theme box, and the GENERAL page's version text and help buttons, which run an external opener
 * that is replaced by a recording stub on PATH. It also covers how ProcessingValueValueSource
 * clamps limits and copies them to linked values, and how ColorThemePreviewComponent splits, draws
 * and pulses. Most tests build a SetupWindow, pass its context to a factory function and find
 * controls by section path.
 */
#include "SetupTestSupport.h"

#include "common/MessagePump.h"
#include "common/StubPrograms.h"
#include "editor/ColorTheme.h"
#include "panels/ColorThemePreviewComponent.h"
#include "panels/ProcessingValueStateValueSource.h"
#include "panels/ProcessingValueValueSource.h"
#include "platform/BuildInformation.h"
#include "profiles/Profile.h"
#include "toolkit/OnePageSectionComponent.h"

#include <gtest/gtest.h>

namespace
{
// These are the two UI-tree flags that the HISTORY overview box writes.
const juce::Identifier shortTermKey{"showOverviewLayerShortTermLoudness"};
const juce::Identifier momentaryKey{"showOverviewLayerMomentaryLoudness"};

// Returns the first child of the first Content section found at any depth, as a combo box, or
// null.
juce::ComboBox* onlyComboBox (vantor::Layout::Section& content)
{
    auto* rowContent = content.findSection ("*/Content", false);
    return rowContent != nullptr ? componentAt<juce::ComboBox> (rowContent->getChildren()[0]) : nullptr;
}
} // namespace

TEST (SetupPanel, PagesInOrderAndARefillKeepsTheScrollPosition)
{
    SetupWindow window;
    auto panel = SetupPanelFactory::create (window.context());
    panel->setSize (500, 200);
    const juce::StringArray titles{"GENERAL", "AUDIO", "LOOK", "LOUDNESS/TRUE PEAK", "HISTORY"};
    EXPECT_EQ (panel->getItemNames(), titles);

    // The viewport may clamp the request, so the position actually reached is what is compared
    // after the refill.
    panel->setViewPosition ({0, 300});
    const auto position = panel->getViewPosition();
    ASSERT_GT (position.y, 0); // the pages are higher than the panel
    SetupPanelFactory::fill (*panel, window.context());
    EXPECT_EQ (panel->getViewPosition(), position);
    EXPECT_EQ (panel->getItemNames(), titles);

    juce::StringArray contents;
    // The last child of each page is its content section; the loudness page's content is named
    // without the true-peak part of its title.
    for (auto* page : OnePageSectionComponent::getPages (panel->getPageRoot()->getChildren()))
        contents.add (page->getChildren().getLast()->getName());
    EXPECT_EQ (contents, juce::StringArray ({"GENERAL", "AUDIO", "LOOK", "LOUDNESS", "HISTORY"}));
}

TEST (SetupPanel, OverviewSelectionSetsBothFlags)
{
    struct Case
    {
        bool shortTerm, momentary;
        int expectedId;
    };
    // Short Term (id 1) wins whenever its flag is set; with neither flag set, Momentary (id 2) is
    // chosen.
    const Case cases[] = {{false, false, 2}, {true, false, 1}, {false, true, 2}, {true, true, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int)c.shortTerm) + juce::String ((int)c.momentary));
        SetupWindow window;
        window.uiTree.setProperty (shortTermKey, c.shortTerm, nullptr);
        window.uiTree.setProperty (momentaryKey, c.momentary, nullptr);
        OnePageSectionComponent panel;
        auto content = SetupPanelFactory::createHistoryPageContent (panel, window.context());
        EXPECT_EQ (content->getName(), "HISTORY");
        ASSERT_NE (content->findSection ("OVERVIEW", false), nullptr);
        auto* box = onlyComboBox (*content);
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getItemText (0), "Short Term");
        EXPECT_EQ (box->getItemText (1), "Momentary");
        EXPECT_EQ (box->getSelectedId(), c.expectedId);

        // The selection's notification comes later and leaves exactly one flag on.
        testgui::pumpUntil (
            [&] { return (bool)window.uiTree[shortTermKey] != (bool)window.uiTree[momentaryKey]; });
        EXPECT_EQ ((bool)window.uiTree[shortTermKey], c.expectedId == 1);
        EXPECT_EQ ((bool)window.uiTree[momentaryKey], c.expectedId == 2);

        // Synchronous notifications set the flags at once, so each selection is checked right
        // away.
        for (int id : {1, 2, 1})
        {
            box->setSelectedId (id, juce::sendNotificationSync);
            EXPECT_EQ ((bool)window.uiTree[shortTermKey], id == 1);
            EXPECT_EQ ((bool)window.uiTree[momentaryKey], id == 2);
        }
    }
}

TEST (SetupPanel, ColorThemeItemsAndPicks)
{
    SetupWindow window;
    ColorThemeManager manager ({window.uiTree, "colorThemeManager"});
    auto context = window.context();
    context.colorThemeManager = &manager;
    const auto themes = ColorTheme::getBuiltInThemes();
    OnePageSectionComponent panel;

    // A theme that is no built-in one selects nothing.
    manager.setTheme ({"Mine", {juce::Colours::red}});
    ASSERT_TRUE (testgui::deliverPosted());
    {
        auto content = SetupPanelFactory::createLookPageContent (panel, context);
        auto* box = onlyComboBox (*content);
        ASSERT_NE (box, nullptr);
        // Items are numbered one above their index in the built-in list, so themes[2] is selected
        // as id 3 and id 5 picks themes[4].
        ASSERT_EQ (box->getNumItems(), 7);
        for (int i = 0; i < 7; ++i)
        {
            EXPECT_EQ (box->getItemId (i), i + 1);
            EXPECT_EQ (box->getItemText (i), themes[(size_t)i].name);
        }
        // With no match nothing is selected and the box background is transparent.
        EXPECT_EQ (box->getSelectedId(), 0);
        EXPECT_EQ (box->findColour (juce::ComboBox::backgroundColourId), juce::Colour (0x00000000));
        ASSERT_TRUE (testgui::deliverPosted());
        // Building the page and delivering its messages must leave the custom theme in place.
        EXPECT_EQ (manager.getTheme().name, "Mine");
    }

    manager.setTheme (themes[2]);
    ASSERT_TRUE (testgui::deliverPosted());
    auto content = SetupPanelFactory::createLookPageContent (panel, context);
    auto* box = onlyComboBox (*content);
    EXPECT_EQ (box->getSelectedId(), 3);
    EXPECT_EQ (box->getText(), "Theme3");
    box->setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (manager.getTheme(), themes[4]);
}

TEST (SetupPanel, GeneralPageShowsTheVersionAndHelp)
{
    const auto id = vantor::BuildInformation::getBuildId();
    // The version text is a fixed number followed by "+" and the build id twice, joined by a dot.
    EXPECT_EQ (SetupPanelFactory::getVersionText(), "1.2.2+" + id + "." + id);

    auto content = SetupPanelFactory::createGeneralPageContent();
    juce::StringArray rows;
    for (auto* row : content->getChildren())
        rows.add (row->getName());
    EXPECT_EQ (rows, juce::StringArray ({"VERSION", "HELP"}));
    auto* label = componentAt<juce::Label> (content->findSection ("VERSION/Content")->getChildren()[0]);
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getName(), "Buiddate");
    EXPECT_EQ (label->getText(), SetupPanelFactory::getVersionText());

    juce::StringArray buttons;
    for (auto* s : content->findSection ("HELP/Content")->getChildren())
        buttons.add (componentAt<juce::TextButton> (s)->getButtonText());
    EXPECT_EQ (buttons, juce::StringArray ({"MANUAL", "WEBFAQ", "SUPPORT WEBFORM"}));
}

TEST (SetupPanel, HelpButtonsOpenTheManualAndTheSupportPages)
{
    // The temporary file's path serves as a scratch root. A recording stub named xdg-open is put
    // first on PATH, so each click writes its arguments into `record` instead of opening anything.
    juce::TemporaryFile tmp;
    const auto root = tmp.getFile();
    const auto bin = root.getChildFile ("bin");
    const auto record = root.getChildFile ("record");
    bin.createDirectory();
    ASSERT_TRUE (teststub::writeRecordingProgram (bin.getChildFile ("xdg-open"), record));
    teststub::ScopedEnvironmentVariable path{
        "PATH", bin.getFullPathName() + ":" + juce::SystemStats::getEnvironmentVariable ("PATH", {})};
    const auto data = root.getChildFile ("data");
    // Both data locations point into the scratch root, so the manual is found only where the test
    // puts it.
    teststub::ScopedEnvironmentVariable dataHome{"XDG_DATA_HOME", data.getFullPathName()};
    teststub::ScopedEnvironmentVariable dataDirs{"XDG_DATA_DIRS",
                                                 root.getChildFile ("none").getFullPathName()};

    // Clears the old record, calls the button's handler directly and waits up to 2000 for the
    // stub's record; a missing button adds a failure and yields an empty list.
    auto click = [&] (vantor::Layout::Section& content, const juce::String& text)
    {
        record.deleteFile();
        for (auto* s : content.findSection ("HELP/Content")->getChildren())
            if (auto* b = componentAt<juce::TextButton> (s); b != nullptr && b->getButtonText() == text)
            {
                EXPECT_TRUE (b->isEnabled()) << text;
                b->onClick();
                return teststub::readRecord (record, 2000);
            }
        ADD_FAILURE() << text;
        return juce::StringArray();
    };

    struct Case
    {
        const char* address;
        const char* button;
        const char* expected;
    };
    // With or without a trailing slash on the address, the support path is joined to it with
    // exactly one slash.
    const Case cases[] = {
        {"https://vantor.example", "WEBFAQ", "https://vantor.example/support/"},
        {"https://vantor.example/", "SUPPORT WEBFORM", "https://vantor.example/support/#contactform"},
    };
    for (const auto& c : cases)
    {
        auto content = SetupPanelFactory::createGeneralPageContent (c.address, {});
        EXPECT_EQ (click (*content, c.button), juce::StringArray (c.expected));
    }

    // Without a manual "MANUAL" opens nothing; with one it opens the first data folder's copy.
    {
        auto content = SetupPanelFactory::createGeneralPageContent();
        record.deleteFile();
        for (auto* s : content->findSection ("HELP/Content")->getChildren())
            if (auto* b = componentAt<juce::TextButton> (s); b->getButtonText() == "MANUAL")
                b->onClick();
        // Gives a launch time to happen; no record file means the stub never ran.
        testgui::pumpFor (50);
        EXPECT_FALSE (record.existsAsFile());
    }
    // The manual is placed under the data home, where the MANUAL button looks for it.
    const auto manual = data.getChildFile ("vantor/KESTRA/KESTRA User Manual.pdf");
    ASSERT_TRUE (manual.getParentDirectory().createDirectory());
    ASSERT_TRUE (manual.replaceWithText ("%PDF"));
    auto content = SetupPanelFactory::createGeneralPageContent();
    EXPECT_EQ (click (*content, "MANUAL"), juce::StringArray (manual.getFullPathName()));

    // Without a support address the two web buttons are disabled.
    auto noAddress = SetupPanelFactory::createGeneralPageContent ({}, manual);
    for (auto* s : noAddress->findSection ("HELP/Content")->getChildren())
    {
        auto* b = componentAt<juce::TextButton> (s);
        EXPECT_EQ (b->isEnabled(), b->getButtonText() == "MANUAL") << b->getButtonText();
    }
    root.deleteRecursively();
}

TEST (ProcessingValueValueSource, KeepsLimitsInRangeAndAroundTheTarget)
{
    const RealtimeParameterIdentifier il ("Integrated Loudness");
    const RealtimeParameterIdentifier dialog ("Dialog Loudness");
    const vantor::ScaleDescription scale (-59.0f, -5.0f);

    struct Case
    {
        int part;
        double input;
        float target, lower, upper; // offsets afterwards
    };
    // Part 0 moves the target, part 1 the upper limit, part 2 the lower limit, all kept inside
    // -30..-10. For example, a target of -10.5 would put the upper limit at -9.5, so the target
    // stops at -11. An upper limit asked at -5 clamps to -10, giving an offset of 13 from -23.
    const Case cases[] = {
        {0, -10.5, -11.0f, -1.0f, 1.0f}, // the upper limit stops at the range's end
        {0, -40.0, -29.0f, -1.0f, 1.0f}, // the lower limit stops at the range's start
        {0, -20.0, -20.0f, -1.0f, 1.0f},
        {1, -25.0, -23.0f, -1.0f, 0.0f}, // an upper limit below the target lands on it
        {1, -5.0, -23.0f, -1.0f, 13.0f},
        {1, -21.5, -23.0f, -1.0f, 1.5f},
        {2, -20.0, -23.0f, 0.0f, 1.0f}, // a lower limit above the target lands on it
        {2, -40.0, -23.0f, -7.0f, 1.0f},
        {2, -24.5, -23.0f, -1.5f, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.part) + " " + juce::String (c.input));
        Processing::Profile profile (juce::ValueTree ("Profile"));
        profile.addValue (Processing::Value (il, -23.0f, {-1.0f, 1.0f}, scale, -23.0f, "LU"));
        // The dialogue value starts with a different target and tolerance; after each write it
        // must equal the integrated-loudness value, since it is linked.
        profile.addValue (Processing::Value (dialog, -20.0f, {-3.0f, 3.0f}, scale, -23.0f, "LU"));
        auto value =
            ProcessingValueValueSource::createValue (il, &profile, c.part, {-30.0f, -10.0f}, {dialog});
        value = c.input;
        const auto& v = profile.getValue (il);
        EXPECT_FLOAT_EQ (v.value, c.target);
        EXPECT_FLOAT_EQ (v.tolerance.getStart(), c.lower);
        EXPECT_FLOAT_EQ (v.tolerance.getEnd(), c.upper);
        const auto& linked = profile.getValue (dialog);
        EXPECT_EQ (linked.value, v.value);
        EXPECT_EQ (linked.tolerance, v.tolerance);

        // The source reads back the target, the target plus the upper offset, or the target plus
        // the lower offset, depending on the part.
        const double shown[] = {c.target, c.target + c.upper, c.target + c.lower};
        EXPECT_DOUBLE_EQ ((double)value.getValue(), shown[c.part]);
    }
}

TEST (ProcessingValueValueSource, MissingValueChangesNothing)
{
    Processing::Profile profile (juce::ValueTree ("Profile"));
    // For a value the profile lacks, the source reads 0 and a write does not add the value.
    auto value = ProcessingValueValueSource::createValue (RealtimeParameterIdentifier ("Loudness Range"),
                                                          &profile, 0, {0.0f, 30.0f});
    EXPECT_EQ ((double)value.getValue(), 0.0);
    value = 12.0;
    EXPECT_FALSE (profile.hasValue (RealtimeParameterIdentifier ("Loudness Range")));

    juce::Value state (
        new ProcessingValueStateValueSource (RealtimeParameterIdentifier ("Loudness Range"), &profile));
    EXPECT_FALSE ((bool)state.getValue());
    state = true;
}

TEST (ColorThemePreviewComponent, StretchesShrinkAlongTheBar)
{
    // The three shares shrink along the bar and sum to 1, and each stretch starts where the
    // previous one ended.
    const float expected[] = {0.415f, 0.322f, 0.263f};
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        const auto [start, end] = ColorThemePreviewComponent::getStretch (i, 3);
        EXPECT_NEAR (end - start, expected[i], 0.0005f) << i;
        EXPECT_FLOAT_EQ (start, sum);
        sum = end;
    }
    EXPECT_FLOAT_EQ (sum, 1.0f);

    // Drawn: left to right, shaded towards the left, the last two rows left clear.
    const ColorTheme theme{"T",
                           {juce::Colour (0xffff0000), juce::Colour (0xff00ff00), juce::Colour (0xff0000ff)}};
    ColorThemePreviewComponent preview (theme, {0, 0, 100, 16}, 0);
    int w = 0, h = 0;
    // The ideal size is the rectangle passed in, 100 × 16.
    preview.getIdealSize (w, h);
    EXPECT_EQ (w, 100);
    EXPECT_EQ (h, 16);
    preview.setSize (200, 20);
    const auto& image = preview.getPreview();
    ASSERT_EQ (image.getWidth(), 200);
    const auto at = [&] (int x) { return image.getPixelAt (x, 9); };
    // At a width of 200 the stretches end near 0.415 × 200 = 83 and 83 + 64.4 ≈ 147, so x = 70 is
    // red, x = 100 is green and x = 190 is blue.
    EXPECT_GT (at (70).getRed(), 0);
    EXPECT_EQ (at (70).getGreen(), 0);
    EXPECT_GT (at (100).getGreen(), 0);
    EXPECT_GT (at (190).getBlue(), 0);
    EXPECT_LT (at (2).getRed(), at (70).getRed()); // darker towards the left
    EXPECT_EQ (image.getPixelAt (100, 19).getAlpha(), 0);

    // Stacked from the bottom: the first colour at the bottom.
    ColorThemePreviewComponent stacked (theme, {0, 0, 100, 16}, 1);
    // In the stacked layout, the first colour shows near the bottom (y = 90) and the last one near
    // the top (y = 5).
    stacked.setSize (20, 102);
    EXPECT_GT (stacked.getPreview().getPixelAt (10, 90).getRed(), 0);
    EXPECT_GT (stacked.getPreview().getPixelAt (10, 5).getBlue(), 0);
}

TEST (ColorThemePreviewComponent, HoverPulseRunsFromHalfToFullOncePerSecond)
{
    struct Case
    {
        juce::int64 ms;
        float fraction;
    };
    // Times 0 and 2000 give 0.5 and times 500 and 1500 give 1. At 1 ms the curve below would give
    // about 0.4994, yet 0.5 is expected, so 0.5 acts as a floor.
    const Case cases[] = {{0, 0.5f}, {500, 1.0f}, {1500, 1.0f}, {2000, 0.5f}, {1, 0.5f}};
    for (const auto& c : cases)
        EXPECT_NEAR (ColorThemePreviewComponent::getHoverFraction (c.ms), c.fraction, 1e-4f) << c.ms;
    const float quarter = ColorThemePreviewComponent::getHoverFraction (250);
    // At 250 ms the fraction is (20·log10(sin(π/4)) + 100)/100 ≈ 0.970: the sine in decibels,
    // mapped onto a 100 dB span.
    EXPECT_NEAR (quarter,
                 (20.0f * std::log10 (std::sin (juce::MathConstants<float>::pi * 0.25f)) + 100.0f) / 100.0f,
                 1e-4f);
}
