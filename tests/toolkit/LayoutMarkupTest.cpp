/*
 * Checks the layout markup: its text is tokenized, classified and applied to a section. This
 * builds child sections and sets their attributes, and every problem is written to the debug
 * output as a message carrying a line number. Most cases go through runCase, which applies markup
 * to a section, prints the resulting tree with dump, and compares both the tree and the captured
 * messages. Separate tests reach the attribute registry directly, inspect the token stream, and
 * check the limits on nesting depth and expression length.
 */
#include "toolkit/LayoutMarkup.h"
#include "toolkit/Attribute.h"
#include "toolkit/BasicArranger.h"
#include "toolkit/Section.h"

#include "common/DebugOutputCapture.h"

#include <gtest/gtest.h>

using namespace vantor::Layout;

namespace
{
// Writes a range as "min..max", with maxSize written as "~", so a range from 0 to maxSize reads
// "0..~".
juce::String rangeText (SectionLimits::IntRange r)
{
    auto side = [] (int v) { return v == SectionLimits::maxSize ? juce::String ("~") : juce::String (v); };
    return side (r.min) + ".." + side (r.max);
}

// The order is top, left, bottom, right, so BorderSize<int>(4) reads "4,4,4,4".
juce::String borderText (const juce::BorderSize<int>& b)
{
    return juce::String (b.getTop()) + "," + juce::String (b.getLeft()) + "," + juce::String (b.getBottom()) +
           "," + juce::String (b.getRight());
}

// The settings of a section that differ from a new section's, then its children in braces.
juce::String dump (Section& s)
{
    // A section made with default settings; only values that differ from its limits are written.
    const Section fresh ("");
    const auto& l = s.getOwnLimits();
    juce::StringArray settings;
    if (l.effectiveWidth != fresh.getOwnLimits().effectiveWidth)
        settings.add ("w=" + rangeText (l.effectiveWidth));
    if (l.effectiveHeight != fresh.getOwnLimits().effectiveHeight)
        settings.add ("h=" + rangeText (l.effectiveHeight));
    // Relative limits are written whenever set, with both ends as floats. An end the markup did
    // not give shows as -1, as in "rw=0.25..-1" below.
    if (l.hasRelativeLimit (Axis::horizontal))
        settings.add ("rw=" + juce::String (l.relativeWidth.min) + ".." + juce::String (l.relativeWidth.max));
    if (l.hasRelativeLimit (Axis::vertical))
        settings.add ("rh=" + juce::String (l.relativeHeight.min) + ".." +
                      juce::String (l.relativeHeight.max));
    if (s.getMargin() != juce::BorderSize<int>())
        settings.add ("m=" + borderText (s.getMargin()));
    if (s.getPadding() != juce::BorderSize<int>())
        settings.add ("p=" + borderText (s.getPadding()));
    // Only a BasicArranger's settings are written; any other arranger adds nothing.
    if (auto* a = dynamic_cast<BasicArranger*> (s.getArranger()))
    {
        if (a->getOrientation() == BasicArranger::horizontal)
            settings.add ("horizontal");
        // The spacer is written when its placement is non-zero or its size is not 0..999999, as
        // "spacer=size/placement", e.g. "spacer=8..8/1".
        if (a->getChildSpacerPlacement() != 0 ||
            a->getChildSpacerSize() != SectionLimits::IntRange{0, 999999})
            settings.add ("spacer=" + rangeText (a->getChildSpacerSize()) + "/" +
                          juce::String (a->getChildSpacerPlacement()));
    }
    // Justification is written as its flag value when not centred; an unknown name in the cases
    // gives 0.
    if (s.getJustification() != juce::Justification (juce::Justification::centred))
        settings.add ("j=" + juce::String (s.getJustification().getFlags()));
    if (s.getVisibility() != visible)
        settings.add ("v=" + juce::String (s.getVisibility()));

    // The result has the form Name[settings] { child, child }, e.g. "S { A[m=5,5,5,5] }".
    auto text = s.getName();
    if (!settings.isEmpty())
        text << "[" << settings.joinIntoString (" ") << "]";
    if (s.getNumChildren() > 0)
    {
        juce::StringArray children;
        for (auto* c : s.getChildren())
            children.add (dump (*c));
        text << " { " << children.joinIntoString (", ") << " }";
    }
    return text;
}

struct MarkupCase
{
    const char* name;
    const char* text;
    // Named values the markup's words and expressions may refer to; a value may itself name
    // another constant.
    MarkupConstants constants;
    const char* tree; // the section the markup is applied to, as dump() writes it
    std::vector<const char*> messages;
};

// Lets gtest print a failing case as its markup text.
void PrintTo (const MarkupCase& c, std::ostream* os)
{
    *os << c.text;
}

// The markup is applied to the section "S" below "top"; nothing may appear beside "S".
void runCase (const MarkupCase& c)
{
    Section top ("top");
    auto* s = top.addSection ("S");
    // A known position, with zero size, checked afterwards to show that applying markup leaves it
    // alone.
    s->setBounds ({7, 9, 0, 0});
    int passes = 0;
    // Counts layout passes: a non-empty markup must cause exactly one, and the empty one none.
    s->addLayoutCallback ([&passes] (Section&) { ++passes; });

    testgui::DebugOutputCapture capture;
    s->applyMarkup (std::string (c.text), c.constants);

    EXPECT_EQ (dump (*s), c.tree);
    juce::StringArray expected;
    for (auto* m : c.messages)
        expected.add (m);
    // Joined into one string so a mismatch prints both message lists in full.
    EXPECT_EQ (capture.getMessages().joinIntoString ("\n"), expected.joinIntoString ("\n"));
    // Markup applied to S adds sections only under S, even when closing braces are unmatched.
    EXPECT_EQ (top.getNumChildren(), 1);
    EXPECT_EQ (passes, juce::String (c.text).isEmpty() ? 0 : 1);
    EXPECT_EQ (s->getBounds().getPosition(), juce::Point<int> (7, 9));
}

const MarkupCase markupCases[] = {
    {"Empty", "", {}, "S", {}},
    {"BlockThenNameWithoutComma",
     "A {B} C",
     {},
     "S { A { B } }",
     {"Section markup (1): error: expected ',' before 'C'"}},
    {"Sections", "A, B { C, D { E } }, F", {}, "S { A, B { C, D { E } }, F }", {}},
    {"MarginOne", "A margin=5", {}, "S { A[m=5,5,5,5] }", {}},
    {"MarginTwo", "A margin=[4 2]", {}, "S { A[m=2,4,2,4] }", {}},
    {"MarginFour", "A margin=[1 2 3 4]", {}, "S { A[m=1,2,3,4] }", {}},
    {"MarginThree",
     "A margin=[1 2 3]",
     {},
     "S { A }",
     {"Section markup (1): error: invalid element count for 'margin'"}},
    {"ExpressionWithConstant", "A width=<w*2>", {{"w", "50"}}, "S { A[w=100..100] }", {}},
    {"ExpressionOfConstants",
     "A width=<w + h>",
     {{"w", "h*2"}, {"h", "<3>"}},
     "S { A[w=0..0] }",
     {"Section markup (1): error: unknown symbol 'Syntax error: \"<3>\"' in expression <w + h>!",
      "Section markup (1): error: no value tokens for vector",
      "Section markup (1): error: invalid element count for 'width'"}},
    {"ExpressionWithoutConstant",
     "A width=<w*2>",
     {},
     "S { A[w=0..0] }",
     {"Section markup (1): error: unknown symbol 'w' in expression <w*2>!",
      "Section markup (1): error: no value tokens for vector",
      "Section markup (1): error: invalid element count for 'width'"}},
    {"LargeExpressionResult",
     "A width=<1234567>",
     {},
     "S { A[w=1..1] }",
     {"Section markup (1): warning: value '1.23457e+06' may be parsed incorrectly to (int)1"}},
    {"FractionForAnInt",
     "A height=12.5",
     {},
     "S { A[h=12..12] }",
     {"Section markup (1): warning: value '12.5' may be parsed incorrectly to (int)12"}},
    {"UnclosedList",
     "A size=[10 20",
     {},
     "S { A[w=0..0 h=0..0] }",
     {"Section markup (1): warning: missing closing ']'",
      "Section markup (1): error: one or more closing parentheses were missing",
      "Section markup (1): error: expected square brackets",
      "Section markup (1): error: invalid element count for 'size'"}},
    {"FlagWordBeforeAttribute",
     "A flag height=5",
     {},
     "S { A[h=5..5] }",
     {"Section markup (1): warning: unknown attribute 'flag'"}},
    {"ChildSpacerSizeTurnsOnSpacers", "A childSpacerSize=8", {}, "S { A[spacer=8..8/1] }", {}},
    {"UnknownJustification",
     "A justification=foo",
     {},
     "S { A[j=0] }",
     {"Section markup (1): error: invalid value 'foo' for juce::Justification"}},
    {"ListConstant", "A margin=c", {{"c", "[1 2]"}}, "S { A[m=2,1,2,1] }", {}},
    {"WordConstant",
     "A width=c",
     {{"c", "x"}},
     "S { A[w=0..0] }",
     {"Section markup (1): error: value 'x' (constant 'c') could not be parsed as int"}},
    {"NestedConstants",
     "A height=outer",
     {{"outer", "inner"}, {"inner", "21px"}},
     "S { A[h=21..21] }",
     {"Section markup (1): warning: value '21px' (constant 'outer > inner') may be parsed incorrectly to "
      "(int)21"}},
    {"ClosingBracesNeverLeaveTheSection",
     "A }} , B",
     {},
     "S { A, B }",
     {"Section markup (1): error: no opening '{' for '}'",
      "Section markup (1): error: no opening '{' for '}'"}},
    {"SelfReferringConstant",
     "A width=x",
     {{"x", "x"}},
     "S { A[w=0..0] }",
     {"Section markup (1): error: constant 'x' refers to itself or is nested too deeply",
      "Section markup (1): error: no value tokens for vector",
      "Section markup (1): error: invalid element count for 'width'"}},
    {"ConstantsReferringToEachOtherInAnExpression",
     "A width=<a>",
     {{"a", "b+1"}, {"b", "a*2"}},
     "S { A[w=0..0] }",
     {"Section markup (1): error: constant 'a' refers to itself or is nested too deeply",
      "Section markup (1): error: no value tokens for vector",
      "Section markup (1): error: invalid element count for 'width'"}},
    {"LineNumbers",
     "A,\nB height=1.5,\n\nC width=abc {\n  D = 3\n}",
     {},
     "S { A, B[h=1..1], C[w=0..0] { D } }",
     {"Section markup (5): error: unexpected '='",
      "Section markup (2): warning: value '1.5' may be parsed incorrectly to (int)1",
      "Section markup (4): error: value 'abc' could not be parsed as int"}},
    {"TextTheLanguageIsShownWith",
     "Header height=40 margin=[0 4], Body { List relativeHeight=<half>, Buttons arrange=horizontal "
     "childSpacerSize=8 }",
     {{"half", "0.5"}},
     "S { Header[h=40..40 m=4,0,4,0], Body { List[rh=0.5..0.5], Buttons[horizontal spacer=8..8/1] } }",
     {}},
};

class MarkupTable : public ::testing::TestWithParam<MarkupCase>
{
};
TEST_P (MarkupTable, BuildsTreeAndReports)
{
    runCase (GetParam());
}
// gtest test names may contain only letters, digits and underscores, so each case name must be
// such an identifier; it then appears as Layout/MarkupTable.BuildsTreeAndReports/<name>.
INSTANTIATE_TEST_SUITE_P (Layout, MarkupTable, ::testing::ValuesIn (markupCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// size=[10 20] gives width 10 and height 20, and a single value sets both. minSize=[70 60] with
// maxSize=[100 50] leaves height at 50..50, the minimum lowered to the maximum. A relative value
// of 2 is held at 1. childSpacerSize=[6 4] becomes 6..6; a non-zero spacer size gives placement 1,
// while 0 leaves it at 0. A list for childSpacerPlacement reports its brackets but still takes the
// names between them.
const MarkupCase attributeCases[] = {
    {"HeightScalar", "A height=20", {}, "S { A[h=20..20] }", {}},
    {"HeightList", "A height=[20]", {}, "S { A[h=20..20] }", {}},
    {"HeightWithoutValue",
     "A height",
     {},
     "S { A[h=0..0] }",
     {"Section markup (1): error: no value tokens for vector",
      "Section markup (1): error: invalid element count for 'height'"}},
    {"WithoutValueOnALaterLine",
     "A,\n\nB width",
     {},
     "S { A, B[w=0..0] }",
     {"Section markup (3): error: no value tokens for vector",
      "Section markup (3): error: invalid element count for 'width'"}},
    {"SizeThree",
     "A size=[10 20 30]",
     {},
     "S { A[w=0..0 h=0..0] }",
     {"Section markup (1): error: invalid element count for 'size'"}},
    {"SizeTwo", "A size=[10 20]", {}, "S { A[w=10..10 h=20..20] }", {}},
    {"SizeOne", "A size=15", {}, "S { A[w=15..15 h=15..15] }", {}},
    {"MaxSize", "A minSize=[70 60] maxSize=[100 50]", {}, "S { A[w=70..100 h=50..50] }", {}},
    {"WidthFraction",
     "A width=1.5",
     {},
     "S { A[w=1..1] }",
     {"Section markup (1): warning: value '1.5' may be parsed incorrectly to (int)1"}},
    {"WidthNotANumber",
     "A width=abc",
     {},
     "S { A[w=0..0] }",
     {"Section markup (1): error: value 'abc' could not be parsed as int"}},
    {"RelativeTrailingZero",
     "A relativeWidth=0.50",
     {},
     "S { A[rw=0.5..0.5] }",
     {"Section markup (1): warning: value '0.50' may be parsed incorrectly to (float)0.5"}},
    {"RelativeAboveOne", "A relativeWidth=2 maxRelativeHeight=0.25", {}, "S { A[rw=1..1 rh=-1..0.25] }", {}},
    {"RelativeSizePair", "A minRelativeSize=[0.25 0.5]", {}, "S { A[rw=0.25..-1 rh=0.5..-1] }", {}},
    {"ConstantValue", "A height=buttonHeight", {{"buttonHeight", "21"}}, "S { A[h=21..21] }", {}},
    {"ConstantWithUnit",
     "A height=buttonHeight",
     {{"buttonHeight", "21px"}},
     "S { A[h=21..21] }",
     {"Section markup (1): warning: value '21px' (constant 'buttonHeight') may be parsed incorrectly to "
      "(int)21"}},
    {"ScalarGivenAsExpressionList",
     "A height=[<1+1> 3] padding=[1 2",
     {},
     "S { A[h=2..2] }",
     {"Section markup (1): warning: missing closing ']'",
      "Section markup (1): error: one or more closing parentheses were missing",
      "Section markup (1): error: invalid element count for 'height'",
      "Section markup (1): error: expected square brackets",
      "Section markup (1): error: invalid element count for 'padding'"}},
    {"JustificationName", "A justification=centredLeft", {}, "S { A[j=33] }", {}},
    {"JustificationUnknown",
     "A justification=middle",
     {},
     "S { A[j=0] }",
     {"Section markup (1): error: invalid value 'middle' for juce::Justification"}},
    {"JustificationWithoutValue",
     "A justification",
     {},
     "S { A }",
     {"Section markup (1): error: invalid element count for juce::Justification"}},
    {"VisibilityNames", "A visibility=hidden, B visibility=collapsed", {}, "S { A[v=1], B[v=2] }", {}},
    {"VisibilityUnknown",
     "A visibility=gone",
     {},
     "S { A }",
     {"Section markup (1): error: invalid value 'gone' for vantor::Layout::Visibility"}},
    {"ArrangeHorizontal", "A arrange=horizontal", {}, "S { A[horizontal] }", {}},
    {"ArrangeUnknown",
     "A arrange=horizontal arrange=diagonal",
     {},
     "S { A[horizontal] }",
     {"Section markup (1): error: invalid value 'diagonal' for 'arrange'"}},
    {"SpacerSizeRange", "A childSpacerSize=[6 4]", {}, "S { A[spacer=6..6/1] }", {}},
    {"SpacerSizeZero", "A childSpacerSize=0", {}, "S { A[spacer=0..0/0] }", {}},
    {"SpacerPlacementName", "A childSpacerPlacement=beforeAndAfter", {}, "S { A[spacer=0..~/6] }", {}},
    {"SpacerPlacementList",
     "A childSpacerPlacement=[before after]",
     {},
     "S { A[spacer=0..~/6] }",
     {"Section markup (1): error: invalid value '[' for 'childSpacerPlacement'",
      "Section markup (1): error: invalid value ']' for 'childSpacerPlacement'"}},
};

// Same fixture shape as MarkupTable, for the attribute cases.
class AttributeTable : public ::testing::TestWithParam<MarkupCase>
{
};
TEST_P (AttributeTable, SetsSectionAndReports)
{
    runCase (GetParam());
}
INSTANTIATE_TEST_SUITE_P (Layout, AttributeTable, ::testing::ValuesIn (attributeCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (Attribute, ArrangerAttributesNeedABasicArranger)
{
    Section s ("s");
    s.setArranger (nullptr);
    testgui::DebugOutputCapture capture;
    for (auto* name : {"arrange", "childSpacerSize", "childSpacerPlacement"})
        getAttributeRegistry().at (name)->apply (s, {TokenKind::attributeName, name, 3},
                                                 {{TokenKind::word, "1", 3}});
    EXPECT_EQ (capture.getMessages(),
               juce::StringArray (
                   {"Section markup (3): warning: setting 'arrange' is only supported if the Section "
                    "has an arranger of type BasicArranger",
                    "Section markup (3): warning: setting 'childSpacerSize' is only supported if the "
                    "Section has an arranger of type BasicArranger",
                    "Section markup (3): warning: setting 'childSpacerPlacement' is only supported if "
                    "the Section has an arranger of type BasicArranger"}));
}

// Test attribute that tracks how many instances are alive through the referenced counter:
// construction adds one, destruction removes one, and apply does nothing.
struct Counting : Attribute
{
    explicit Counting (int& liveCount) : live (liveCount) { ++live; }
    ~Counting() override { --live; }
    void apply (Section&, const MarkupToken&, const std::vector<MarkupToken>&) override {}
    int& live;
};

TEST (Attribute, RegistryHoldsTheBuiltInAttributesAndReplacesByName)
{
    auto& registry = getAttributeRegistry();
    const std::vector<std::string> names{"arrange",
                                         "childSpacerPlacement",
                                         "childSpacerSize",
                                         "height",
                                         "justification",
                                         "margin",
                                         "maxHeight",
                                         "maxRelativeHeight",
                                         "maxRelativeSize",
                                         "maxRelativeWidth",
                                         "maxSize",
                                         "maxWidth",
                                         "minHeight",
                                         "minRelativeHeight",
                                         "minRelativeSize",
                                         "minRelativeWidth",
                                         "minSize",
                                         "minWidth",
                                         "padding",
                                         "relativeHeight",
                                         "relativeSize",
                                         "relativeWidth",
                                         "size",
                                         "visibility",
                                         "width"};
    std::vector<std::string> found;
    // The test expects iteration in ascending name order, so the names found must equal the sorted
    // list above, 25 in all.
    for (auto& entry : registry)
        found.push_back (entry.first);
    EXPECT_EQ (found, names);
    EXPECT_NE (dynamic_cast<DimensionAttribute*> (registry.at ("width").get()), nullptr);
    // Width and height are separate objects, not one shared instance.
    EXPECT_NE (registry.at ("width").get(), registry.at ("height").get());

    int live = 0;
    // Registering a second attribute under a taken name destroys the first, leaving one alive;
    // erasing the entry then destroys the other.
    registerAttribute ("extra", new Counting (live));
    registerAttribute ("extra", new Counting (live));
    EXPECT_EQ (live, 1);
    registry.erase ("extra");
    EXPECT_EQ (live, 0);

    // Found empty, it is filled again.
    registry.clear();
    EXPECT_EQ (getAttributeRegistry().size(), names.size());
}

TEST (LayoutMarkup, TokensCarryKindLineAndText)
{
    testgui::DebugOutputCapture capture;
    // The punctuation splits inside an expression too.
    const auto tokens = classifyMarkup (tokenizeMarkup ("A x=< a , b\n>\nB"));
    std::vector<std::tuple<int, std::string, int>> seen;
    for (auto& t : tokens)
        seen.emplace_back (t.kind, t.text, t.line);
    using namespace TokenKind;
    const std::vector<std::tuple<int, std::string, int>> expected{
        {sectionName, "A", 1}, {attributeName, "x", 1},  {assign, "=", 1}, {expression, " a ", 1},
        {separator, ",", 1},   {sectionName, " b\n", 1}, {word, "B", 3}};
    EXPECT_EQ (seen, expected);
    EXPECT_EQ (capture.getMessages(), juce::StringArray ({"Section markup (1): error: unexpected ','",
                                                          "Section markup (2): error: unexpected '>'"}));
}
} // namespace

namespace
{
// Number of levels below s: 0 for a leaf, 1 for a section whose children are all leaves.
int depthBelow (Section& s)
{
    int deepest = 0;
    for (auto* c : s.getChildren())
        deepest = std::max (deepest, 1 + depthBelow (*c));
    return deepest;
}

TEST (LayoutMarkup, NestingAndExpressionsOfHostileTextAreBounded)
{
    // 200 nested "A {" blocks closed by 200 braces, then an expression of 2000 open parentheses,
    // used both directly and through a constant.
    std::string deep, closing;
    for (int i = 0; i < 200; ++i)
    {
        deep += "A {";
        closing += "}";
    }
    const std::string longExpression (2000, '(');

    Section s ("s");
    testgui::DebugOutputCapture capture;
    s.applyMarkup (deep + closing + ", B width=<" + longExpression + "1> height=<c>",
                   {{"c", longExpression}});

    // Nesting stops at 65 levels below s, and each of the 200 - 64 = 136 deeper openings reports
    // the depth error once.
    EXPECT_EQ (depthBelow (s), 65);
    const auto messages = capture.getMessages();
    int tooDeep = 0;
    for (auto& m : messages)
        tooDeep += m == "Section markup (1): error: sections nested deeper than 64 levels" ? 1 : 0;
    EXPECT_EQ (tooDeep, 200 - 64);
    // The written expression over 1024 characters is refused outright, while the over-long
    // constant is reported as an unknown symbol in <c>.
    EXPECT_TRUE (messages.contains ("Section markup (1): error: expression longer than 1024 characters"));
    EXPECT_TRUE (
        messages.contains ("Section markup (1): error: unknown symbol 'constant 'c' is longer than 1024 "
                           "characters' in expression <c>!"));
}
} // namespace
