/*
 * Pins down the message dialog table, the tooltip list and the drop-target plus icon. Each dialog
 * type maps to a title and a text with no buttons. The tooltips keep their exact count and
 * wording. The icon's path keeps its size and shape, and it is also rendered to an image for
 * inspection.
 */
#include "editor/EditorMessages.h"
#include "common/ComponentRender.h"
#include "editor/UIConstants.h"

#include <gtest/gtest.h>

TEST (EditorMessages, TableGivesTitleAndTextWithoutButtons)
{
    struct Case
    {
        unsigned int type;
        const char* title;
        const char* text;
    };
    // Types 6 and 10 and the largest unsigned value all give an empty title and text, so gaps in
    // the table and out-of-range numbers yield empty content rather than failing.
    const Case cases[] = {
        {0, "Warning", "You are about to close the application. Please stop measurement first!"},
        {1, "Warning", "This will reset the complete measurement."},
        {2, "Warning", "You are about to reset the current measurement. All data will be discarded."},
        {3, "Warning", "Changing the profile will reset the complete measurement."},
        {4, "Warning", "Changing the audio settings will reset the complete measurement."},
        {5, "Warning",
         "Changing the channel layout will delete all current measurement data.  Do you wish to continue?"},
        {6, "", ""},
        {7, "Attention", "24h recording limit has been exceeded."},
        {8, "Error", "Could not restore old session."},
        {9, "Error", "Could not open email client."},
        {10, "", ""},
        {0xffffffffu, "", ""},
    };
    for (const auto& c : cases)
    {
        const auto content = getMessageDialogContent (c.type);
        EXPECT_EQ (content.title, c.title) << c.type;
        EXPECT_EQ (content.text, c.text) << c.type;
        EXPECT_TRUE (content.buttons.empty()) << c.type;
    }
}

TEST (EditorConstants, TooltipsKeepTheirWording)
{
    const auto& all = UI::getAllTooltips();
    ASSERT_EQ (all.size(), 20);
    EXPECT_EQ (all[0], "Enable/disable Integrated Loudness");
    EXPECT_EQ (all[5], "Choose Time Mode (ELAPSED / SYSTEM  / HOST)");
    EXPECT_EQ (all[17], "Enable/disale True Peak View");
    EXPECT_EQ (all[19], "Export measurement data");
    // No entry may carry leading or trailing whitespace.
    for (const auto& t : all)
        EXPECT_EQ (t, t.trim()) << t;
}

TEST (EditorConstants, PlusIconFillsItsSquare)
{
    const auto icon = createDropTargetPlusIcon();
    const auto bounds = icon.getBounds();
    EXPECT_NEAR (bounds.getX(), 0.0f, 0.01f);
    EXPECT_NEAR (bounds.getY(), 0.0f, 0.01f);
    // The path spans a square from 0 to about 489.8 on both axes.
    EXPECT_NEAR (bounds.getRight(), 489.8f, 0.1f);
    EXPECT_NEAR (bounds.getBottom(), 489.8f, 0.1f);
    // The centre lies inside the plus sign; a point between the outline and the plus does not.
    EXPECT_TRUE (icon.contains (244.8f, 244.8f));
    EXPECT_FALSE (icon.contains (100.0f, 100.0f));
    EXPECT_TRUE (icon.contains (10.0f, 245.0f));

    juce::Image image (juce::Image::ARGB, 64, 64, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff171b21));
    g.setColour (juce::Colours::white);
    // The icon is scaled into the 48 px square at (8, 8) of the 64 px image, which leaves an 8 px
    // margin on every side.
    g.fillPath (icon, icon.getTransformToScaleToFit (8.0f, 8.0f, 48.0f, 48.0f, true));
    testgui::writeRender (image, "editor", "drop-target-plus-icon");
}
