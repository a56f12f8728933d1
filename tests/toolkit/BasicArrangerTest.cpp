/*
 * Table-driven tests for BasicArranger. Each case configures the children of a parent Section
 * through a ChildSpec, runs arrange over a given area and compares every child's bounds with the
 * expected rectangles. Separate tests check the limits and required size that the arranger reports
 * when spacers and a collapsed child are present. They also check that LayoutRoot sizes its root
 * and content sections to the host and reparents placed components.
 */
#include "toolkit/BasicArranger.h"
#include "toolkit/LayoutRoot.h"
#include "toolkit/Section.h"

#include <gtest/gtest.h>

using namespace vantor::Layout;

namespace
{
using Rect = juce::Rectangle<int>;

// The defaults leave a child unconstrained on both axes (0 to maxSize), centred and visible.
struct ChildSpec
{
    int min = 0;
    int max = SectionLimits::maxSize;
    int acrossMax = SectionLimits::maxSize;
    int justification = juce::Justification::centred;
    int visibility = visible;
    // A negative value leaves the child's relative limits unset; only values of 0 or more are
    // applied.
    float relative = -1.0f; // relative minimum and maximum along the stacking axis
};

struct ArrangerCase
{
    const char* name;
    // Aggregate values in the order orientation, relative mode (0, wholeArea or remainingArea),
    // spacer size range, spacer placement flags.
    BasicArranger::Settings settings;
    Rect area;
    std::vector<ChildSpec> children;
    std::vector<Rect> expected;
};

constexpr int V = BasicArranger::vertical;
constexpr int H = BasicArranger::horizontal;
constexpr int free = SectionLimits::maxSize;

// Worked cases: 101 rows split as 50 and 51, with the odd pixel going to the later child. Minima
// of 30 and 10 in 60 end at 30 each, because the smaller one is raised first. Three 10s with two
// 5-pixel spacers fill 40 at y 0, 15 and 30. A collapsed child gets an empty rectangle and no
// spacer in front of it. An across-axis maximum of 50 centred in 200 starts at x 75. A relative
// 0.5 is 150 of the whole 300, or 100 of the 200 left after the fixed child. Minima of 40 and 30
// overflow a 50-high area.
const ArrangerCase arrangerCases[] = {
    {"OddPixelGoesToTheSecond",
     {V, 0, {0, free}, 0},
     {0, 0, 100, 101},
     {{}, {}},
     {{0, 0, 100, 50}, {0, 50, 100, 51}}},
    {"FixedBesideFree",
     {V, 0, {0, free}, 0},
     {0, 0, 100, 100},
     {{40, 40}, {}},
     {{0, 0, 100, 40}, {0, 40, 100, 60}}},
    {"SmallerMinimumCatchesUp",
     {V, 0, {0, free}, 0},
     {0, 0, 100, 60},
     {{30}, {10}},
     {{0, 0, 100, 30}, {0, 30, 100, 30}}},
    {"SpacersBetween",
     {V, 0, {5, 5}, BasicArranger::between},
     {0, 0, 10, 40},
     {{10, 10}, {10, 10}, {10, 10}},
     {{0, 0, 10, 10}, {0, 15, 10, 10}, {0, 30, 10, 10}}},
    {"NoSpacerInFrontOfACollapsedChild",
     {V, 0, {5, 5}, BasicArranger::between},
     {0, 0, 10, 40},
     {{10, 10}, {10, 10, free, 36, collapsed}, {10, 10}},
     {{0, 0, 10, 10}, {5, 10, 0, 0}, {0, 15, 10, 10}}},
    {"SpacersBeforeAndAfter",
     {H, 0, {3, 3}, BasicArranger::before | BasicArranger::after},
     {10, 20, 100, 10},
     {{10, 10}, {10, 10}},
     {{13, 20, 10, 10}, {23, 20, 10, 10}}},
    {"CentredAcrossTheAxis", {V, 0, {0, free}, 0}, {0, 0, 200, 20}, {{0, free, 50}}, {{75, 0, 50, 20}}},
    {"RightAndBottomAcrossTheAxis",
     {V, 0, {0, free}, 0},
     {0, 0, 200, 20},
     {{10, 10, 50, juce::Justification::right}, {10, 10, 50, juce::Justification::bottom}},
     {{150, 0, 50, 10}, {0, 10, 50, 10}}},
    {"JustificationAlongTheAxisHasNoEffect",
     {H, 0, {0, free}, 0},
     {0, 0, 200, 40},
     {{50, 50, 20, juce::Justification::right}},
     {{0, 0, 50, 20}}},
    {"RoomLeftAtTheEnd",
     {V, 0, {0, free}, 0},
     {0, 0, 10, 100},
     {{0, 20}, {0, 40}},
     {{0, 0, 10, 20}, {0, 20, 10, 40}}},
    {"RelativeOfWholeArea",
     {H, BasicArranger::wholeArea, {0, free}, 0},
     {0, 0, 300, 10},
     {{100, 100}, {0, free, free, 36, visible, 0.5f}},
     {{0, 0, 100, 10}, {100, 0, 150, 10}}},
    {"RelativeOfRemainingArea",
     {H, BasicArranger::remainingArea, {0, free}, 0},
     {0, 0, 300, 10},
     {{100, 100}, {0, free, free, 36, visible, 0.5f}},
     {{0, 0, 100, 10}, {100, 0, 100, 10}}},
    {"MinimaWiderThanTheArea",
     {V, 0, {0, free}, 0},
     {0, 0, 10, 50},
     {{40}, {30}},
     {{0, 0, 10, 40}, {0, 40, 10, 30}}},
};

// Lets gtest print a case by its name in failure messages instead of dumping its bytes.
void PrintTo (const ArrangerCase& c, std::ostream* os)
{
    *os << c.name;
}

class BasicArrangerTable : public ::testing::TestWithParam<ArrangerCase>
{
};

TEST_P (BasicArrangerTable, PlacesChildren)
{
    const auto& c = GetParam();
    // Along is the stacking axis and across is the other one, so one ChildSpec describes both
    // orientations.
    const bool vertical = c.settings.orientation == V;
    const auto along = vertical ? Axis::vertical : Axis::horizontal;
    const auto across = vertical ? Axis::horizontal : Axis::vertical;

    Section parent ("parent");
    parent.setArranger (std::make_unique<BasicArranger> (c.settings));
    std::vector<Section*> children;
    for (size_t i = 0; i < c.children.size(); ++i)
    {
        const auto& wanted = c.children[i];
        auto* child = parent.addSection ("c" + juce::String ((int)i));
        child->setLimit (along, true, wanted.max);
        child->setLimit (along, false, wanted.min);
        child->setLimit (across, true, wanted.acrossMax);
        // Setting the same fraction as both minimum and maximum fixes the child's size along the
        // axis to that fraction.
        if (wanted.relative >= 0.0f)
        {
            child->setRelativeLimit (along, false, wanted.relative);
            child->setRelativeLimit (along, true, wanted.relative);
        }
        child->setJustification (juce::Justification (wanted.justification));
        child->setVisibility (wanted.visibility);
        children.push_back (child);
    }

    // Calls the arranger directly with the case's area, independent of the parent's own bounds.
    parent.getArranger()->arrange (parent.getChildren(), c.area);

    ASSERT_EQ (children.size(), c.expected.size());
    for (size_t i = 0; i < children.size(); ++i)
        EXPECT_EQ (children[i]->getBounds(), c.expected[i]) << "child " << i;
    // Relative limits hold for one pass only.
    for (auto* child : children)
        EXPECT_EQ (child->getOwnLimits().effectiveWidth, child->getOwnLimits().configuredWidth);
}

// Names each instance after its case, for example
// Layout/BasicArrangerTable.PlacesChildren/FixedBesideFree.
INSTANTIATE_TEST_SUITE_P (Layout, BasicArrangerTable, ::testing::ValuesIn (arrangerCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// The collapsed middle child is left out. The height range is 10 + 10 plus one spacer of 4 to 6,
// giving 24 to 26. The width is the widest remaining child, 22.
TEST (BasicArranger, LimitsAndRequiredSizeCountSpacersAndSkipCollapsedChildren)
{
    Section parent ("parent");
    parent.setArranger (
        std::make_unique<BasicArranger> (V, SectionLimits::IntRange{4, 6}, BasicArranger::between));
    for (int i = 0; i < 3; ++i)
    {
        auto* child = parent.addSection ("c" + juce::String (i));
        child->setSize (20 + i, 10);
        child->setBounds ({0, 0, 20 + i, 10});
    }
    parent.getChildren()[1]->setVisibility (collapsed);

    const auto limits = parent.getArranger()->getLimits (parent.getChildren());
    EXPECT_EQ (limits.effectiveHeight, (SectionLimits::IntRange{10 + 4 + 10, 10 + 6 + 10}));
    EXPECT_EQ (limits.effectiveWidth, (SectionLimits::IntRange{22, 22}));
    // One spacer (4 x 4) between the first and the third child.
    EXPECT_EQ (parent.getArranger()->getRequiredSize (parent.getChildren()), Rect (0, 0, 22, 24));
}

// LayoutRoot puts a component named after the host inside the host. Resizing the host resizes the
// root section and the content root to fill it.
TEST (LayoutRoot, FillsTheHostOnResize)
{
    juce::Component host ("host");
    LayoutRoot layout (host);
    EXPECT_EQ (layout.getLayoutComponent().getName(), "host::LayoutComponent");
    EXPECT_EQ (layout.getLayoutComponent().getParentComponent(), &host);
    ASSERT_NE (layout.getContentRoot(), nullptr);
    EXPECT_EQ (layout.getContentRoot()->getName(), "contentRoot");

    host.setSize (300, 200);
    EXPECT_EQ (layout.getRootSection().getBounds(), Rect (0, 0, 300, 200));
    EXPECT_EQ (layout.getContentRoot()->getBounds(), Rect (0, 0, 300, 200));

    // A component placed in the tree becomes a child of the layout component.
    juce::Component box;
    auto* section = layout.getContentRoot()->addComponent (&box, false);
    // Fixes the section's height at 50; the width is expected to fill the 300-pixel row.
    section->setHeight (50);
    // The size changes by a pixel because the framework triggers no resize, and so no new layout,
    // when setSize repeats the current size.
    host.setSize (300, 201);
    EXPECT_EQ (box.getParentComponent(), &layout.getLayoutComponent());
    EXPECT_EQ (box.getBounds(), Rect (0, 0, 300, 50));

    // Detaching removes the layout component from the host, which then has no children at all.
    layout.attachTo (nullptr);
    EXPECT_EQ (host.getNumChildComponents(), 0);
}
} // namespace
