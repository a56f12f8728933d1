/*
 * Checks the drawable-styling helpers: finding components by selector paths, selector kinds and
 * negation, recolouring drawable trees, and inserting blurred shadows. A small component tree
 * built from raw child pointers feeds the lookup cases. Drawable trees built per case feed the
 * recolouring and shadow cases. The last test checks that a BlurredPath shifts its shadow path to
 * whole pixels but still reports the bounds of the path it was given.
 */
#include "toolkit/DrawableStyling.h"
#include "toolkit/BlurredPath.h"

#include <gtest/gtest.h>

namespace
{
// Creates a named child with an optional component ID and makes it visible; the parent does not
// own it, so whoever builds the tree must delete it.
juce::Component* child (juce::Component& parent, const juce::String& name, const juce::String& id = {})
{
    auto* c = new juce::Component (name);
    c->setComponentID (id);
    parent.addAndMakeVisible (c);
    return c;
}

// Collects the names in the order the lookup returned them, so the cases compare order as well as
// membership.
juce::StringArray names (const juce::Array<juce::Component*>& components)
{
    juce::StringArray result;
    for (auto* c : components)
        result.add (c->getName());
    return result;
}

struct Tree
{
    // root { A "x", B { C "x", D "d" #dd }, E [a juce::Label] }
    Tree()
    {
        a = child (root, "x");
        b = child (root, "b");
        c = child (*b, "x");
        d = child (*b, "d", "dd");
        e = new juce::Label ("e");
        root.addAndMakeVisible (e);
    }
    // deleteAllChildren deletes only direct children, so B's children go first; deleting root's
    // children first would delete B and leave C and D undeleted.
    ~Tree()
    {
        b->deleteAllChildren();
        root.deleteAllChildren();
    }
    juce::Component root;
    juce::Component *a, *b, *c, *d, *e;
};

juce::Path square (float x, float y, float size)
{
    juce::Path p;
    p.addRectangle (x, y, size, size);
    return p;
}
} // namespace

TEST (DrawableStyling, PathsFindComponentsByTypeNameAndId)
{
    Tree t;
    struct Case
    {
        juce::StringArray path;
        juce::StringArray expected;
    };
    // Each path step matches one level, and "**" reaches any depth; for "**" root's children come
    // before B's (x, b, e, then x, d). The exact-type Component selector matches A and B but not
    // the Label, and B's children are not reached once B has matched. An empty selector matches
    // nothing, while an empty path returns root itself, whose name is empty.
    const Case cases[] = {
        {{"{x}"}, {"x"}},
        {{"**", "{x}"}, {"x", "x"}},
        {{"**"}, {"x", "b", "e", "x", "d"}},
        {{"*", "dd"}, {"d"}},
        {{"{b}", "!{x}"}, {"d"}},
        {{"!{x}"}, {"b", "e"}},
        {{"**", vantor::getTypeSelector<juce::Label>()}, {"e"}},
        {{"**", vantor::getTypeSelector<juce::Component>()}, {"x", "b"}}, // matches are not searched further
        {{""}, {}},
        {{}, {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (names (vantor::findComponentsByPath (c.path, &t.root)), c.expected)
            << c.path.joinIntoString (" / ");

    // A found component is not searched further.
    auto found = vantor::findComponentsByPath ({"**", "{x}"}, &t.root);
    // Both matches are x-named components at different depths: A first, then C under B.
    ASSERT_EQ (found.size(), 2);
    EXPECT_EQ (found[0], t.a);
    EXPECT_EQ (found[1], t.c);
}

TEST (DrawableStyling, SelectorsKnowTheirKindAndNegation)
{
    juce::Component unnamed;
    struct Case
    {
        const char* selector;
        vantor::SelectorKind kind;
        bool matchesUnnamed;
    };
    // Brackets select by type, braces by name and bare text by ID, and a leading "!" keeps the
    // kind. On a component with no name or ID, "!{x}" and "*" match, while "", "!" and "!!{}" do
    // not.
    const Case cases[] = {
        {"[x]", vantor::SelectorKind::type, false}, {"{x}", vantor::SelectorKind::name, false},
        {"!{x}", vantor::SelectorKind::name, true}, {"!!{}", vantor::SelectorKind::name, false},
        {"x", vantor::SelectorKind::id, false},     {"*", vantor::SelectorKind::id, true},
        {"", vantor::SelectorKind::id, false},      {"!", vantor::SelectorKind::id, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (vantor::getSelectorKind (c.selector), c.kind) << c.selector;
        EXPECT_EQ (vantor::matchesSelector (c.selector, &unnamed), c.matchesUnnamed) << c.selector;
    }
    // Only the exact dynamic type matches.
    juce::DrawablePath path;
    // The selector from getTypeSelector matches a DrawablePath but not its base DrawableShape.
    // describeComponent with the type kind gives back the same selector text.
    EXPECT_TRUE (vantor::matchesSelector (vantor::getTypeSelector<juce::DrawablePath>(), &path));
    EXPECT_FALSE (vantor::matchesSelector (vantor::getTypeSelector<juce::DrawableShape>(), &path));
    EXPECT_EQ (vantor::describeComponent (&path, vantor::SelectorKind::type),
               vantor::getTypeSelector<juce::DrawablePath>());
}

TEST (DrawableStyling, RecolouringChangesOnlyVisibleFillsAndStrokes)
{
    struct Case
    {
        juce::Colour fill, stroke;
        bool fillChanges, strokeChanges;
    };
    // A fully transparent fill or stroke stays as it was, and the other one is still recoloured.
    const Case cases[] = {
        {juce::Colours::red, juce::Colours::green, true, true},
        {juce::Colours::transparentBlack, juce::Colours::green, false, true},
        {juce::Colours::red, juce::Colours::transparentWhite, true, false},
    };
    const auto k = juce::Colour (0xff123456);
    for (const auto& c : cases)
    {
        // The path sits two levels down, so setDrawableColour has to walk through the nested
        // composites to reach it.
        juce::DrawableComposite root;
        auto* group = new juce::DrawableComposite();
        root.addAndMakeVisible (group);
        auto* deep = new juce::DrawablePath();
        group->addAndMakeVisible (deep);
        deep->setFill (c.fill);
        deep->setStrokeFill (c.stroke);
        deep->setStrokeThickness (1.0f);

        vantor::setDrawableColour (&root, k);
        EXPECT_EQ (deep->getFill().colour, c.fillChanges ? k : c.fill);
        EXPECT_EQ (deep->getStrokeFill().colour, c.strokeChanges ? k : c.stroke);
    }
    // A shape given as the root is recoloured itself.
    juce::DrawablePath single;
    single.setFill (juce::Colours::red);
    vantor::setDrawableColour (&single, k);
    EXPECT_EQ (single.getFill().colour, k);
}

TEST (DrawableStyling, BlurredShadowsGoBehindAllChildrenOfTheRoot)
{
    // Alpha 0 makes an invisible shadow and adds nothing. Alpha 0x80 adds one BlurredPath per path
    // in the tree, three here, including p2 and p3 inside nested groups.
    for (auto alpha : {0, 0x80})
    {
        juce::DrawableComposite root;
        auto* p1 = new juce::DrawablePath();
        p1->setPath (square (0, 0, 5));
        root.addAndMakeVisible (p1);
        auto* group = new juce::DrawableComposite();
        root.addAndMakeVisible (group);
        auto* p2 = new juce::DrawablePath();
        p2->setPath (square (10, 10, 5));
        group->addAndMakeVisible (p2);
        auto* inner = new juce::DrawableComposite();
        group->addAndMakeVisible (inner);
        auto* p3 = new juce::DrawablePath();
        p3->setPath (square (20, 20, 5));
        inner->addAndMakeVisible (p3);

        vantor::addBlurredPathShadows (
            &root, juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8)alpha), 4, {}));
        const int added = alpha == 0 ? 0 : 3;
        // The shadows are inserted ahead of p1 and group among root's children, so they paint
        // behind every original child.
        ASSERT_EQ (root.getNumChildComponents(), 2 + added);
        for (int i = 0; i < added; ++i)
            EXPECT_NE (dynamic_cast<vantor::BlurredPath*> (root.getChildComponent (i)), nullptr) << i;
        EXPECT_EQ (root.getChildComponent (added), p1);
        EXPECT_EQ (root.getChildComponent (added + 1), group);
    }
}

TEST (BlurredPath, ShadowIsDrawnFromThePathMovedToWholePixels)
{
    juce::Path p;
    p.addRectangle (10.4f, 20.6f, 8.0f, 4.0f);
    vantor::BlurredPath blurred (p, juce::DropShadow (juce::Colours::black, 2, {}));
    // Worked case: the rectangle starts at (10.4, 20.6). Moving it by minus its rounded position
    // (10, 21) gives a shadow path starting at (0.4, -0.4).
    auto shadowBounds = blurred.getShadowPath().getBounds();
    EXPECT_NEAR (shadowBounds.getX(), 0.4f, 1e-4f);
    EXPECT_NEAR (shadowBounds.getY(), -0.4f, 1e-4f);
    // The drawable and outline bounds stay at the unmoved path, so layout sees the shape it was
    // given.
    EXPECT_EQ (blurred.getDrawableBounds(), p.getBounds());
    EXPECT_EQ (blurred.getOutlineAsPath().getBounds(), p.getBounds());

    // A copy is still a BlurredPath and keeps the same moved shadow path.
    auto copy = blurred.createCopy();
    auto* typed = dynamic_cast<vantor::BlurredPath*> (copy.get());
    ASSERT_NE (typed, nullptr);
    EXPECT_EQ (typed->getShadowPath().getBounds(), shadowBounds);

    // Painted at its own origin, the shadow lies around the moved path.
    juce::Image canvas (juce::Image::ARGB, 20, 20, true);
    {
        juce::Graphics g (canvas);
        blurred.paint (g);
    }
    // The moved rectangle spans x 0.4 to 8.4 and y -0.4 to 3.6, with blur radius 2. Pixel (4, 2)
    // lies well inside the shadow, and (18, 18) lies beyond it.
    EXPECT_GT (canvas.getPixelAt (4, 2).getAlpha(), 100);
    EXPECT_EQ (canvas.getPixelAt (18, 18).getAlpha(), 0);
}
