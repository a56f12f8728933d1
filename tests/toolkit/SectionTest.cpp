/*
 * Tests for the Section layout tree and its SectionLimits. They cover path lookup with wildcards
 * and parent steps, how each size setter sets the adapts-to-content flags, how limits are clamped
 * and combined, and the three visibility modes. They also cover where a component lands inside its
 * margin and padding, the required size, the stacking order of child components, layout callbacks
 * and a deleted component. Each test builds its own sections and starts a layout pass either with
 * setBounds on a section or by resizing the root section's component. The expected rectangles are
 * worked out from the sizes, margins and padding set in each test.
 */
#include "toolkit/Section.h"

#include "common/DebugOutputCapture.h"

#include <gtest/gtest.h>

using namespace vantor::Layout;

namespace
{
using Rect = juce::Rectangle<int>;
using Range = SectionLimits::IntRange;
// An effective range with no upper bound reports this value as its maximum.
constexpr int free = SectionLimits::maxSize;

// root { k { b }, b, a { x }, a { b }, p { s }, x }
struct Tree
{
    // The order of these calls matters: wildcard lookup walks depth first in child order, and a
    // plain path takes the first child whose name matches. So the two "a" siblings and the "b" at
    // two depths test both of these rules.
    Tree()
    {
        auto* k = root.addSection ("k");
        k->addSection ("b");
        root.addSection ("b");
        root.addSection ("a")->addSection ("x");
        root.addSection ("a")->addSection ("b");
        root.addSection ("p")->addSection ("s");
        root.addSection ("x");
    }
    Section root{"root"};
};

// One lookup per row: where it starts, the path to follow, what it should reach, and the debug
// output it should produce.
struct PathCase
{
    const char* start; // path of the section the lookup starts from
    const char* path;
    const char* found; // path of the section found, or nullptr
    // The single debug line expected when the lookup fails, or nullptr when nothing should be
    // logged.
    const char* message;
};

// Empty paths and runs of slashes resolve to the start section, and outer slashes are ignored.
// ".." steps up one level and fails above the root. A failure reports its start path only when the
// lookup did not begin at the root.
const PathCase pathCases[] = {
    {"", "", "", nullptr},
    {"", "///", "", nullptr},
    {"p/s", "", "p/s", nullptr},
    {"", "p/s", "p/s", nullptr},
    {"", "/p/s/", "p/s", nullptr},
    // The first "a" decides, even though the second one holds a "b".
    {"", "a/b", nullptr, "vantor::Layout::Section: path 'a/b' could not be found!"},
    // Depth first in child order: k/b before the later child b.
    {"", "*/b", "k/b", nullptr},
    {"", "*/s", "p/s", nullptr},
    {"p/s", "*/s", "p/s", nullptr},
    {"a", "../x", "x", nullptr},
    {"", "..", nullptr, "vantor::Layout::Section: path '..' could not be found!"},
    {"p/s", "zz", nullptr, "vantor::Layout::Section: path 'zz' could not be found, starting from 'p/s'!"},
    {"p", "s/..", "p", nullptr},
};

TEST (Section, FindsSectionsByPath)
{
    Tree tree;
    for (const auto& c : pathCases)
    {
        // A fresh capture for each row, so a message from one row cannot be counted against the
        // next.
        testgui::DebugOutputCapture capture;
        // The start section is looked up with reporting off, so only the lookup under test can log
        // anything.
        auto* start = tree.root.findSection (c.start, false);
        ASSERT_NE (start, nullptr) << c.start;
        auto* found = start->findSection (c.path, true);
        const auto foundPath = found != nullptr ? found->getPath().toStdString() : std::string ("(none)");
        EXPECT_EQ (foundPath, c.found != nullptr ? c.found : "(none)") << c.path;
        EXPECT_EQ (capture.getMessages(),
                   c.message != nullptr ? juce::StringArray (c.message) : juce::StringArray())
            << c.path;
    }

    // With reporting off, a failed lookup still returns nullptr but logs nothing.
    testgui::DebugOutputCapture capture;
    EXPECT_EQ (tree.root.findSection ("nothing", false), nullptr);
    EXPECT_TRUE (capture.getMessages().isEmpty());
}

// Whatever the flags were before, the width setters and the horizontal limit leave adaptsToContent
// on for both axes. The height setters, setSize and the vertical limit leave it off for both.
TEST (Section, EverySetterDecidesBothIncludeChildrenFlags)
{
    const std::pair<const char*, std::function<void (Section&)>> setters[] = {
        {"setWidth", [] (Section& s) { s.setWidth (100); }},
        {"setMaxRelativeWidth", [] (Section& s) { s.setMaxRelativeWidth (0.5f); }},
        {"setLimit horizontal", [] (Section& s) { s.setLimit (Axis::horizontal, false, 3); }},
        {"setHeight", [] (Section& s) { s.setHeight (100); }},
        {"setMinRelativeHeight", [] (Section& s) { s.setMinRelativeHeight (0.5f); }},
        {"setSize", [] (Section& s) { s.setSize (10, 10); }},
        {"setLimit vertical", [] (Section& s) { s.setLimit (Axis::vertical, false, 3); }},
    };
    // Both starting states are tried, so the expected flags cannot just be left over from before.
    for (const auto& [name, setter] : setters)
        for (bool initially : {false, true})
        {
            Section s ("s");
            s.setAdaptsToContent (initially);
            setter (s);
            const bool expected = juce::String (name).containsIgnoreCase ("width") ||
                                  juce::String (name).endsWith ("horizontal");
            EXPECT_EQ (s.adaptsToContent (Axis::horizontal), expected) << name;
            EXPECT_EQ (s.adaptsToContent (Axis::vertical), expected) << name;
        }
}

TEST (SectionLimits, ClampsAndCombines)
{
    SectionLimits l;
    // A negative minimum is raised to 0, and a maximum above maxSize is lowered to free.
    l.setLimit (Axis::horizontal, false, -5, true);
    l.setLimit (Axis::horizontal, true, 2000000, true);
    EXPECT_EQ (l.effectiveWidth, (Range{0, free}));
    l.setLimit (Axis::vertical, false, 50, true);
    // The new maximum of 20 is below the minimum of 50, so both the effective and the configured
    // height become {20, 20}.
    l.setLimit (Axis::vertical, true, 20, true); // pulls the minimum down
    EXPECT_EQ (l.effectiveHeight, (Range{20, 20}));
    EXPECT_EQ (l.configuredHeight, (Range{20, 20}));
    // A relative maximum above 1 is stored as 1.0.
    l.setRelativeLimit (Axis::horizontal, true, 1.5f);
    EXPECT_EQ (l.relativeWidth.max, 1.0f);
    EXPECT_TRUE (l.hasRelativeLimit (Axis::horizontal));
    EXPECT_FALSE (l.hasRelativeLimit (Axis::vertical));

    // Ties go to the even integer: 5 * 0.5 = 2.5 -> 2, 7 * 0.5 = 3.5 -> 4.
    SectionLimits r;
    r.setRelativeLimit (Axis::horizontal, false, 0.5f);
    r.setRelativeLimit (Axis::vertical, true, 0.5f);
    // With a 5 by 7 area, the relative width minimum gives 2 and the relative height maximum gives
    // 4. The other ends stay 0 and free.
    r.applyRelativeLimits ({0, 0, 5, 7});
    EXPECT_EQ (r.effectiveWidth, (Range{2, free}));
    EXPECT_EQ (r.effectiveHeight, (Range{0, 4}));
    r.applyRelativeLimits ({0, 0, 0, 7}); // an empty area changes nothing
    EXPECT_EQ (r.effectiveWidth, (Range{2, free}));
    // This drops what the relative limits produced and goes back to the configured ranges, here
    // the defaults {0, free}.
    r.restoreConfiguredLimits();
    EXPECT_EQ (r.effectiveWidth, (Range{0, free}));
    EXPECT_EQ (r.effectiveHeight, (Range{0, free}));

    // Starting from zero() lets accumulate build totals over the children.
    auto total = SectionLimits::zero();
    SectionLimits child;
    child.setLimit (Axis::vertical, false, 10, true);
    child.setLimit (Axis::horizontal, true, 30, true);
    // With the flag true, heights add up: 10 + 10 gives a minimum of 20, and free stays free.
    // Widths are not summed: two children with a maximum of 30 still give a maximum of 30.
    total.accumulate (true, child);
    total.accumulate (true, child);
    EXPECT_EQ (total.effectiveHeight, (Range{20, free}));
    EXPECT_EQ (total.effectiveWidth, (Range{0, 30}));

    total.clipTo (Axis::horizontal, {40, 50}); // wholly outside: pinned to the lower end
    EXPECT_EQ (total.effectiveWidth, (Range{30, 30}));
    // The border takes top 1, left 2, bottom 3, right 4. Width grows by 2 + 4 = 6 (30 to 36) and
    // height by 1 + 3 = 4 (20 to 24). Free stays free.
    total.addBorder (juce::BorderSize<int> (1, 2, 3, 4));
    EXPECT_EQ (total.effectiveWidth, (Range{36, 36}));
    EXPECT_EQ (total.effectiveHeight, (Range{24, free}));
}

TEST (Section, LimitsIncludeChildrenOnlyOnTheFlaggedAxes)
{
    // The two 30 by 10 children are stacked on the vertical axis: their heights add and their
    // widths do not.
    Section parent ("parent");
    parent.setPadding (juce::BorderSize<int> (2));
    parent.setMargin (juce::BorderSize<int> (1));
    for (int i = 0; i < 2; ++i)
        parent.addSection ("c")->setSize (30, 10);

    auto limits = parent.getLimits();
    EXPECT_EQ (limits.effectiveWidth, (Range{36, 36}));  // 30 + padding 4 + margin 2
    EXPECT_EQ (limits.effectiveHeight, (Range{26, 26})); // 20 + 4 + 2

    parent.setHeight (100); // turns both flags off: the own limits count
    limits = parent.getLimits();
    // Only the margin (1 + 1) is added to the default width range. The set height of 100 also gets
    // only the margin, not the padding.
    EXPECT_EQ (limits.effectiveWidth, (Range{2, free}));
    EXPECT_EQ (limits.effectiveHeight, (Range{102, 102}));

    // A collapsed section claims no room at all, margin included.
    parent.setVisibility (collapsed);
    EXPECT_EQ (parent.getLimits().effectiveHeight, (Range{0, 0}));
}

// The visibility given to the middle child, the bounds expected for all three children after
// layout, and whether the middle child and its grandchild stay shown.
struct VisibilityCase
{
    int visibility;
    std::vector<Rect> expected;
    bool middleShown;
};

// Three stacked children share a 90 by 300 root, so each gets 100 pixels of height. A hidden child
// keeps its slot. A collapsed one shrinks to zero size at its centre (45, 150), and the other two
// split the 300 into 150 each.
TEST (Section, HiddenKeepsItsRoomCollapsedTakesNone)
{
    const VisibilityCase cases[] = {
        {visible, {{0, 0, 90, 100}, {0, 100, 90, 100}, {0, 200, 90, 100}}, true},
        {hidden, {{0, 0, 90, 100}, {0, 100, 90, 100}, {0, 200, 90, 100}}, false},
        {collapsed, {{0, 0, 90, 150}, {45, 150, 0, 0}, {0, 150, 90, 150}}, false},
    };
    for (const auto& c : cases)
    {
        juce::Component rootComponent;
        Section root ("root");
        root.setComponent (&rootComponent);
        std::vector<Section*> children;
        for (int i = 0; i < 3; ++i)
            children.push_back (root.addComponent (new juce::Component ("c" + juce::String (i)), true));
        // A grandchild under the middle child shows that hiding reaches the whole subtree.
        auto* grandChild = children[1]->addComponent (new juce::Component ("g"), true);

        // The visibility is set before the root component is resized, so the layout pass started
        // by setBounds already applies it.
        children[1]->setVisibility (c.visibility);
        rootComponent.setBounds (0, 0, 90, 300);

        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ (children[i]->getBounds(), c.expected[i]) << c.visibility << " child " << i;
            // Hidden and collapsed children keep their place under the root component. Only their
            // visibility changes.
            EXPECT_EQ (children[i]->getComponent()->getParentComponent(), &rootComponent);
        }
        EXPECT_EQ (children[1]->getComponent()->isVisible(), c.middleShown) << c.visibility;
        EXPECT_EQ (grandChild->getComponent()->isVisible(), c.middleShown) << c.visibility;
        EXPECT_TRUE (children[2]->getComponent()->isVisible());
    }
}

TEST (Section, FollowsItsComponentGrownByTheMargin)
{
    juce::Component rootComponent;
    Section root ("root");
    root.setComponent (&rootComponent);
    auto* section = root.addComponent (new juce::Component ("box"), true);
    section->setMargin (juce::BorderSize<int> (5));
    auto* inner = section->addSection ("inner");

    // Resizing the component drives the section: a margin of 5 grows its bounds to (-5, -5, 110,
    // 60). The inner child gets the component's area, because there is no padding yet.
    section->getComponent()->setBounds (0, 0, 100, 50);
    EXPECT_EQ (section->getBounds(), Rect (-5, -5, 110, 60));
    EXPECT_EQ (inner->getBounds(), Rect (0, 0, 100, 50));

    // Settings alone never move anything; the next pass does.
    section->setMargin (juce::BorderSize<int> (10));
    section->setPadding (juce::BorderSize<int> (3));
    section->setHeight (7);
    EXPECT_EQ (section->getComponent()->getBounds(), Rect (0, 0, 100, 50));
    // Over 100 by 100, the margin of 10 leaves the component at (10, 10, 80, 80), and the padding
    // of 3 moves the inner child to (13, 13, 74, 74). The earlier setHeight (7) does not shrink
    // the bounds passed here.
    section->setBounds ({0, 0, 100, 100});
    EXPECT_EQ (section->getComponent()->getBounds(), Rect (10, 10, 80, 80));
    EXPECT_EQ (inner->getBounds(), Rect (13, 13, 74, 74));
}

TEST (Section, RequiredSizeOfChildrenWithMarginAndPadding)
{
    Section s ("s");
    s.setBounds ({3, 4, 20, 30});
    // Without children, the required size is the section's own size placed at the origin.
    EXPECT_EQ (s.getRequiredSize(), Rect (0, 0, 20, 30)); // no children: the bounds, even with an arranger
    s.setMargin (juce::BorderSize<int> (1));
    s.setPadding (juce::BorderSize<int> (2));
    for (int i = 0; i < 2; ++i)
        s.addSection ("c");
    for (auto* child : s.getChildren())
        child->setBounds ({0, 0, 10, 5});
    // Two 10 by 5 children stack to 10 by 10. Padding adds 2 + 2 and margin 1 + 1, giving 16 by
    // 16.
    EXPECT_EQ (s.getRequiredSize(), Rect (0, 0, 16, 16));
    // getRequiredBounds keeps the section's position (3, 4) and uses the required size.
    EXPECT_EQ (s.getRequiredBounds(), Rect (3, 4, 16, 16));
}

TEST (Section, AComponentIsDrawnBelowItsDescendants)
{
    juce::Component rootComponent;
    Section root ("root");
    root.setComponent (&rootComponent);
    auto* outer = root.addSection ("outer");
    auto* inner = outer->addSection ("inner");
    juce::Component a, b, c;
    // The component a of inner is added first, then c at the root, and last b for outer.
    inner->setComponent (&a);
    root.addComponent (&c);
    outer->setComponent (&b); // later, but below its descendant
    EXPECT_LT (rootComponent.getIndexOfChildComponent (&b), rootComponent.getIndexOfChildComponent (&a));

    // A section cannot become its own descendant.
    EXPECT_EQ (inner->addSection (outer), outer);
    // The rejected addSection leaves outer where it was, under root.
    EXPECT_EQ (outer->getParent(), &root);

    // Removing a section also takes its component off the parent component.
    outer->removeSection (inner);
    EXPECT_EQ (a.getParentComponent(), nullptr);
    EXPECT_EQ (outer->getNumChildren(), 0);

    // A component's section is named after its ID, or after its name when it has none.
    juce::Component named ("name");
    EXPECT_EQ (root.addComponent (&named, false)->getName(), "name");
    named.setComponentID ("id");
    EXPECT_EQ (root.addComponent (&named, false)->getName(), "id");
    // A null component still yields a section, just one without a component.
    EXPECT_EQ (root.addComponent (nullptr, false)->getComponent(), nullptr);

    // Releasing hands back the component and takes it off its parent.
    EXPECT_EQ (outer->releaseComponent(), &b);
    EXPECT_EQ (b.getParentComponent(), nullptr);
}

TEST (Section, LayoutCallbacksRunInOrderAfterEveryPass)
{
    Section s ("s");
    juce::StringArray calls;
    // addLayoutCallback returns numbers counting from 1 in the order the callbacks were added.
    EXPECT_EQ (s.addLayoutCallback ([&] (Section&) { calls.add ("1"); }), 1);
    EXPECT_EQ (s.addLayoutCallback ([&] (Section& self) { calls.add (self.getBounds().toString()); }), 2);
    s.setBounds ({1, 2, 3, 4});
    s.setVisibility (collapsed);
    s.setBounds ({1, 2, 3, 4});
    // Each setBounds pass runs both callbacks in order, and setVisibility alone runs neither. The
    // collapsed pass reports a zero size at the same position, "1 2 0 0".
    EXPECT_EQ (calls, juce::StringArray ({"1", "1 2 3 4", "1", "1 2 0 0"}));
}

TEST (Section, ADeletedComponentIsDroppedSilently)
{
    juce::Component rootComponent;
    Section root ("root");
    root.setComponent (&rootComponent);
    auto component = std::make_unique<juce::Component>();
    auto* section = root.addComponent (component.get(), false);
    // Deleting the component clears the section's pointer to it. The next layout pass still sizes
    // the section without it.
    component.reset();
    EXPECT_EQ (section->getComponent(), nullptr);
    rootComponent.setBounds (0, 0, 10, 10);
    EXPECT_EQ (section->getBounds(), Rect (0, 0, 10, 10));
}
} // namespace
