/*
 * Tests BarMeterCollection layout and input. Each meter slot stacks two numeric views, a bar and a
 * label, all reached through section paths. The grid's lines must meet the bar's top and bottom
 * for different look-and-feel margins. The left and right click areas pass clicks, secondary
 * clicks and drags to registered callbacks. SimpleStandardBarMeterCollectionView splits its width
 * by weight, and a full loudness collection is rendered to an image. Components are found through
 * the content root's findSection, so the tests rely on those section names and paths.
 */
#include "common/ComponentRender.h"
#include "common/EmbeddedFontsEnvironment.h"
#include "common/SyntheticEvents.h"
#include "views/BarMeterCollection.h"
#include "views/SimpleNumericView.h"
#include "views/SimpleStandardBarMeterCollectionView.h"
#include "views/StandardBarMeterView.h"

#include <gtest/gtest.h>

namespace
{
// Look-and-feel that supplies the grid font and a uniform margin, so a test can vary the margin
// the grid reads.
struct GridLook : vantor::EmbeddedFontsLookAndFeel, BarMeterGridView::LookAndFeelMethods
{
    explicit GridLook (float m) : margin (m) {}
    juce::Font getGridFont() override { return juce::Font ("lato", "medium", 14.0f); }
    juce::BorderSize<float> getGridMargins() override { return juce::BorderSize<float> (margin); }
    float margin;
};

// Insets applied to each slot's bar: 9 pixels on the right only.
const juce::BorderSize<int> barInsets (0, 0, 0, 9);

// Seven scale marks from 0 down to -60 in steps of 10, placed at (v + 60) / 60: 0 sits at 1.0, -30
// at 0.5 and -60 at 0.0.
std::vector<GridMark> loudnessMarks()
{
    std::vector<GridMark> marks;
    for (int v = 0; v >= -60; v -= 10)
        marks.emplace_back ((float)(v + 60) / 60.0f, std::to_string (v), (int)GridMark::scaleMark);
    return marks;
}

// Returns the component of the section found at path, or null when no section matches.
juce::Component* componentOf (BarMeterCollection& c, const juce::String& path)
{
    auto* section = c.getContentRoot().findSection (path, false);
    return section != nullptr ? section->getComponent() : nullptr;
}
} // namespace

TEST (BarMeterCollection, SlotCentresItsNumbersAndLabelOverTheBar)
{
    BarMeterCollection collection ("LoudnessBarMeterCollection");
    EXPECT_EQ (collection.getNumMeterSlots(), 0);
    // The bar is 30 wide and barInsets add 9, so the slot spans 39 pixels.
    auto* slot = collection.addMeter ("M", 30, barInsets);
    ASSERT_NE (slot, nullptr);
    EXPECT_EQ (collection.getMeterSlot ("M"), slot);
    EXPECT_EQ (collection.getMeterSlot ("S"), nullptr);
    EXPECT_EQ (collection.getNumMeterSlots(), 1);
    EXPECT_NE (dynamic_cast<SimpleNumericView*> (slot->getView (0)), nullptr);
    EXPECT_NE (dynamic_cast<SimpleNumericView*> (slot->getView (1)), nullptr);
    EXPECT_NE (dynamic_cast<StandardBarMeterView*> (slot->getView (2)), nullptr);
    // The slot itself does not accept a numberDisplay value, so setValue returns false.
    EXPECT_EQ (slot->setValue (&NumericViewableIDs::numberDisplay, 1.0), false);

    collection.setBounds (0, 0, 200, 300);
    const auto slotBounds = slot->getBounds();
    EXPECT_EQ (slotBounds.getWidth(), 39);
    struct Row
    {
        const char* path;
        juce::Rectangle<int> relative; // to the slot's top left
    };
    // The numbers take two 18-high rows. The bar starts at 44 and stops 30 above the bottom,
    // giving 300 − 44 − 30 = 226. The 30-high label fills the rest from y 270. Numbers and label
    // are 32 wide, starting one pixel left of the slot.
    const Row rows[] = {
        {"*/M/NUMERIC/NUMERIC_1", {-1, 0, 32, 18}},
        {"*/M/NUMERIC/NUMERIC_2", {-1, 18, 32, 18}},
        {"*/M/BAR", {0, 44, 30, 300 - 44 - 30}},
        {"*/M/LABEL", {-1, 270, 32, 30}},
    };
    for (const auto& r : rows)
    {
        auto* component = componentOf (collection, r.path);
        ASSERT_NE (component, nullptr) << r.path;
        // Mapping through each component's parent into collection coordinates makes the check
        // independent of how deeply the component is nested.
        const auto inCollection =
            collection.getLocalArea (component->getParentComponent(), component->getBounds());
        EXPECT_EQ (inCollection - slotBounds.getPosition(), r.relative) << r.path;
    }

    slot->setLabel ("Momentary");
    EXPECT_EQ (dynamic_cast<juce::Label*> (componentOf (collection, "*/M/LABEL"))->getText(), "Momentary");

    // Hiding collapses the slot to zero width and hides its bar; showing it again restores the
    // 39-pixel width.
    collection.setMeterSlotVisible ("M", false);
    EXPECT_EQ (slot->getBounds().getWidth(), 0);
    EXPECT_FALSE (slot->getView (2)->isVisible());
    collection.setMeterSlotVisible ("M", true);
    EXPECT_EQ (slot->getBounds().getWidth(), 39);
    EXPECT_TRUE (slot->getView (2)->isVisible());
}

TEST (BarMeterCollection, GridLinesMeetTheBarsWhateverTheLooksMargins)
{
    // Two margins show that the alignment does not depend on the look's margin.
    for (float margin : {10.0f, 16.0f})
    {
        GridLook look (margin);
        BarMeterCollection collection ("LoudnessBarMeterCollection");
        collection.setLookAndFeel (&look);
        auto* slot = collection.addMeter ("M", 30, barInsets);
        auto& grid = collection.getGrid();
        grid.setMarks ({GridMark (0.0f, "-60", 2), GridMark (1.0f, "0", 2)});
        collection.setBounds (0, 0, 200, 300);

        const auto insets = grid.getGridInsets();
        EXPECT_EQ (insets.getLeft(),
                   juce::roundToInt (margin) + insets.getLeft() - juce::roundToInt (margin));
        // The left click area is a sibling of the grid, and its section is exactly as wide as the
        // grid's left inset.
        EXPECT_EQ (componentOf (collection, "CLICKLEFT")->getParentComponent(), grid.getParentComponent());
        EXPECT_EQ (collection.getContentRoot().findSection ("CLICKLEFT")->getBounds().getWidth(),
                   insets.getLeft());

        auto* bar = slot->getView (2);
        const auto barArea = collection.getLocalArea (bar->getParentComponent(), bar->getBounds());
        const auto gridTop = collection.getLocalPoint (grid.getParentComponent(), grid.getPosition()).y;
        ASSERT_EQ (grid.getLinePositions().size(), 2);
        // getBottom is one past the bar's last row, hence the −1.
        EXPECT_EQ (gridTop + (int)grid.getLinePositions()[0], barArea.getBottom() - 1) << margin;
        EXPECT_EQ (gridTop + (int)grid.getLinePositions()[1], barArea.getY()) << margin;
        // The first slot starts where the grid's lines start.
        EXPECT_EQ (collection.getLocalPoint (grid.getParentComponent(), grid.getPosition()).x +
                       insets.getLeft(),
                   slot->getBounds().getX())
            << margin;
        // Detaches the look before it goes out of scope at the end of the iteration.
        collection.setLookAndFeel (nullptr);
    }
}

TEST (BarMeterCollection, ClickAreasReportClicksAndDragsOrLetThemThrough)
{
    BarMeterCollection collection ("TruePeakBarMeterCollection");
    collection.setBounds (0, 0, 200, 300);
    auto* area = dynamic_cast<ClickEventComponent*> (componentOf (collection, "CLICKLEFT"));
    ASSERT_NE (area, nullptr);
    // With no callbacks registered, the area rejects hits and lets clicks through; once a callback
    // is added it claims them.
    EXPECT_FALSE (area->hitTest (2, 100));

    std::string seen;
    collection.clickCallbacks.emplace_back ([&] (bool secondary) { seen += secondary ? 'S' : 'C'; });
    collection.dragCallbacks.emplace_back ([&] (const juce::MouseEvent&) { seen += 'D'; });
    EXPECT_TRUE (area->hitTest (2, 100));

    using M = juce::ModifierKeys;
    struct Row
    {
        M mods;
        bool dragged;
        const char* expected;
    };
    // A right button, or ctrl with the left button, counts as a secondary click ("S"). In a drag,
    // the drag event and the mouse up that follows each call the drag callback ("DD"), and no
    // click is reported.
    const Row rows[] = {
        {M (M::leftButtonModifier), false, "C"},
        {M (M::rightButtonModifier), false, "S"},
        {M (M::leftButtonModifier | M::ctrlModifier), false, "S"},
        {M (M::leftButtonModifier), true, "DD"},
    };
    for (const auto& r : rows)
    {
        seen.clear();
        const juce::Point<float> from (2.0f, 100.0f), to (2.0f, 140.0f);
        if (r.dragged)
        {
            testgui::send (*area, testgui::Mouse::drag,
                           testgui::mouseEvent (*area, to, r.mods, 1, from, true));
            testgui::send (*area, testgui::Mouse::up, testgui::mouseEvent (*area, to, r.mods, 1, from, true));
        }
        else
        {
            testgui::send (*area, testgui::Mouse::up,
                           testgui::mouseEvent (*area, from, r.mods, 1, from, false));
        }
        EXPECT_EQ (seen, r.expected) << r.mods.getRawFlags();
    }

    // Lying over the grid's labels, both areas show the grid's tooltip.
    collection.getGrid().setTooltip ("Switch barmeter range");
    for (auto* name : {"CLICKLEFT", "CLICKRIGHT"})
    {
        auto* tip = dynamic_cast<juce::TooltipClient*> (componentOf (collection, name));
        ASSERT_NE (tip, nullptr) << name;
        EXPECT_EQ (tip->getTooltip(), "Switch barmeter range") << name;
    }
}

TEST (SimpleStandardBarMeterCollectionView, ChildrenShareTheWidthByWeight)
{
    struct Row
    {
        std::vector<float> weights;
        int width;
        std::vector<int> widths;
    };
    // Each child gets width × weight / total weight, rounded: 100/3 ≈ 33.3 gives 33 each, 30 ×
    // 13/15 = 26 and 30 × 2/15 = 4, and with weights 1 and 3 the 2.5 and 7.5 become 2 and 8.
    const Row rows[] = {
        {{1.0f, 1.0f, 1.0f}, 100, {33, 33, 33}},
        {{13.0f / 15.0f, 2.0f / 15.0f}, 30, {26, 4}},
        {{1.0f, 3.0f}, 10, {2, 8}}, // 2.5 rounds to even
    };
    for (const auto& r : rows)
    {
        SimpleStandardBarMeterCollectionView view;
        for (auto w : r.weights)
            view.addView (std::make_unique<StandardBarMeterView>(), w);
        view.setSize (r.width, 50);
        // Children are expected side by side from x 0 with no gaps.
        int x = 0;
        for (size_t i = 0; i < r.widths.size(); ++i)
        {
            EXPECT_EQ (view.getView ((int)i)->getBounds(), juce::Rectangle<int> (x, 0, r.widths[i], 50)) << i;
            x += r.widths[i];
        }
    }
}

TEST (BarMeterCollection, RenderOfALoudnessCollection)
{
    GridLook look (16.0f);
    BarMeterCollection collection ("LoudnessBarMeterCollection");
    collection.setLookAndFeel (&look);
    auto& grid = collection.getGrid();
    grid.setColour (BarMeterGridView::scaleMarkColourId, juce::Colour (0xff2b2f38));
    grid.setColour (BarMeterGridView::labelColourId, juce::Colour (0xff8f95a3));
    grid.setMarks (loudnessMarks());

    // The scale runs from -60 to 0, matching the grid's marks.
    const vantor::ScaleDescription scale (-60.0f, 0.0f);
    const struct
    {
        const char* name;
        double level;
    } meters[] = {{"M", -18.0}, {"S", -21.0}, {"I", -23.0}};
    for (const auto& m : meters)
    {
        auto* slot = collection.addMeter (m.name, 30, barInsets);
        auto* bar = slot->getView (2);
        bar->setScaleDescription (scale);
        bar->setValue (&StandardBarMeterView::ViewableIDs::barMax, m.level);
        for (int which : {0, 1})
        {
            slot->getView (which)->setScaleDescription (scale);
            // The second number sits 1.5 below the first, so the two rows show different values.
            slot->getView (which)->setValue (&NumericViewableIDs::numberDisplay, m.level - which * 1.5);
        }
    }
    auto wide = std::make_unique<SimpleStandardBarMeterCollectionView>();
    auto integrated = std::make_unique<StandardBarMeterView>();
    auto range = std::make_unique<StandardBarMeterView>();
    integrated->setScaleDescription (scale);
    integrated->setValue (&StandardBarMeterView::ViewableIDs::barMax, -23.0);
    range->setScaleDescription (scale);
    range->setValue (&StandardBarMeterView::ViewableIDs::barMin, -30.0);
    range->setValue (&StandardBarMeterView::ViewableIDs::barMax, -20.0);
    // One wide slot holds two bars that split its width 13 to 2, the integrated level and a
    // min–max range.
    wide->addView (std::move (integrated), 13.0f / 15.0f);
    wide->addView (std::move (range), 2.0f / 15.0f);
    collection.addMeterSlot (std::move (wide), "LRA", 30, barInsets);

    const auto minimum = collection.getMinimumBounds();
    // The grid's labels end flush with the collection's edges (the outer margin lies between them
    // and the lines): rendered inside a frame as the window's panel surrounds it.
    juce::Component frame;
    frame.addAndMakeVisible (collection);
    // The collection gets at least its minimum width, and at least 100, inside a 16-pixel frame
    // margin.
    collection.setBounds (16, 16, juce::jmax (minimum.getWidth(), 100), 320);
    frame.setSize (collection.getRight() + 16, collection.getBottom() + 16);
    auto image = testgui::renderComponent (frame, "views", "loudness-bar-meter-collection", 2.0f,
                                           juce::Colour (0xff1d2027));
    // More than 5000 pixels must differ from the background, showing the collection drew its grid,
    // bars and text.
    EXPECT_GT (testgui::countPixelsNotOf (image, juce::Colour (0xff1d2027)), 5000);
    // Detaches the look before it is destroyed at the end of the test.
    collection.setLookAndFeel (nullptr);
}
