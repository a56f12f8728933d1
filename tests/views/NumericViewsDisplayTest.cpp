/*
 * Tests the large, small, simple and correlation grade numeric views as a user meets them. The
 * cases cover which value ids each view shows, default colours and the digit face, the areas each
 * layout gives its values, and number formatting. They also cover which click list a point runs,
 * where the correlation marker is drawn, tooltips, repaint areas, and the chevron that appears on
 * hover. Most cases size and paint a view off screen. The tooltip, chevron and simple-view cases
 * show it in a DesktopWindow and move the real mouse. The helpers give a view a loudness scale and
 * values, record which click lists ran, and park the mouse away from the views.
 */
#include "common/ComponentRender.h"
#include "common/DesktopWindow.h"
#include "common/EmbeddedFontsEnvironment.h"
#include "common/MessagePump.h"
#include "common/SyntheticEvents.h"
#include "views/CorrelationGradeView.h"
#include "views/LargeNumericView.h"
#include "views/SimpleNumericView.h"
#include "views/SmallNumericView.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace
{
using Rect = juce::Rectangle<float>;
// The views take value ids by address, so these pointers are passed straight to setValue,
// isViewable and getRepaintArea.
const auto* number = &NumericViewableIDs::numberDisplay;
const auto* side = &NumericViewableIDs::sideNumberDisplay;
const auto* name = &NumericViewableIDs::parameterName;
const auto* unit = &NumericViewableIDs::unitName;

// A scale from -100 to 0; the number text test shows -150 counting as below it and -100 not.
vantor::ScaleDescription loudnessScale()
{
    vantor::ScaleDescription scale (-100.0f, 0.0f);
    return scale;
}

// Gives a view the loudness scale, a number, a side number (0 unless given), the name "Integrated"
// and the unit "LUFS".
void fill (BaseNumericView& view, double value, double sideValue = 0.0)
{
    view.setScaleDescription (loudnessScale());
    view.setValue (number, value);
    view.setValue (side, sideValue);
    view.setValue (name, "Integrated");
    view.setValue (unit, "LUFS");
}

// Which callback list a click ran: 'n' number, 'u' unit, 'p' parameter name.
std::string clickedLists (BaseNumericView& view, juce::Point<int> at)
{
    std::string ran;
    // Each call replaces all three lists, so the string holds only what this one mouse-up ran, in
    // order, and an empty string means the point hit no clickable area.
    view.numberClickCallbacks = {CallbackEntry<> ([&] { ran += 'n'; })};
    view.unitClickCallbacks = {CallbackEntry<> ([&] { ran += 'u'; })};
    view.parameterNameClickCallbacks = {CallbackEntry<> ([&] { ran += 'p'; })};
    testgui::send (view, testgui::Mouse::up, at.toFloat());
    return ran;
}

// Puts the mouse left of and above every window these cases open. A case that shows a view starts
// with this, not where an earlier case left the mouse: over the view the mouse would hover (a frame
// round the name row) and its moves would bring the chevron. A display that cannot move the mouse
// leaves it where it is.
void parkMouse()
{
    juce::Desktop::setMousePosition ({10, 10});
}

// The view's tooltip with the mouse at a point of the view; nothing when the display cannot move
// the mouse there.
std::optional<juce::String> tooltipAt (BaseNumericView& view, juce::Point<int> at)
{
    // The position is read back because some displays do not move the mouse; the caller then skips
    // instead of failing.
    juce::Desktop::setMousePosition (view.localPointToGlobal (at));
    if (juce::Desktop::getMousePosition() != view.localPointToGlobal (at))
        return std::nullopt;
    return view.getTooltip();
}
} // namespace

TEST (NumericViews, IdsColourDefaultsAndDigitFace)
{
    LargeNumericView large;
    SmallNumericView small;
    SimpleNumericView simple;
    // The large view shows all four ids, the small view all but the side number, and the simple
    // view only the number.
    for (const auto& [id, text] : {std::pair{number, "numberDisplay"}, std::pair{side, "sideNumberDisplay"},
                                   std::pair{name, "parameterName"}, std::pair{unit, "unitName"}})
    {
        EXPECT_EQ (id->toString(), text);
        EXPECT_TRUE (large.isViewable (id)) << text;
        EXPECT_EQ (small.isViewable (id), id != side) << text;
        EXPECT_EQ (simple.isViewable (id), id == number) << text;
    }

    struct Row
    {
        BaseNumericView* view;
        int colourId;
        juce::uint32 argb;
    };
    // Each row pins the default ARGB of one raw colour id for one view; on failure the id is
    // printed in hex.
    const Row rows[] = {
        {&large, 0xffff001, 0xff6c717f}, {&large, 0xffff002, 0xff8895a7},  {&large, 0xffff003, 0xffffffff},
        {&large, 0xffff004, 0xff17191f}, {&large, 0xffff005, 0x00000000},  {&large, 0xffff006, 0xff6c717f},
        {&small, 0xffff004, 0xff17191f}, {&simple, 0xffff003, 0xfffbfafb},
    };
    for (const auto& r : rows)
        EXPECT_EQ (r.view->findColour (r.colourId).getARGB(), r.argb) << std::hex << r.colourId;

    // Digits, signs, the point and the letters of "inf", taken from the embedded Lato at 16.
    const auto& glyphs = large.getGlyphCache();
    EXPECT_EQ (glyphs.getFont().getTypefaceName(), "lato");
    EXPECT_EQ (glyphs.getFont().getTypefaceStyle(), "reqular");
    EXPECT_EQ (glyphs.getFont().getHeight(), 16.0f);
    const DigitGlyphCache lato (
        juce::Font (vantor::EmbeddedFonts::getLatoTypeface ("regular")).withHeight (16.0f), {'8'});
    // Compares the cached '8' with one from a cache built on the embedded Lato at height 16, to
    // within a thousandth of a pixel in width, height and top.
    const auto eight = glyphs.getGlyph ('8').getBounds(), latoEight = lato.getGlyph ('8').getBounds();
    EXPECT_NEAR (eight.getWidth(), latoEight.getWidth(), 1.0e-3f);
    EXPECT_NEAR (eight.getHeight(), latoEight.getHeight(), 1.0e-3f);
    EXPECT_NEAR (eight.getY(), latoEight.getY(), 1.0e-3f);
    // Every character the view can print, including the letters of "inf", must have a non-empty
    // glyph.
    for (const auto c : juce::String ("0123456789+-.inf"))
        EXPECT_FALSE (glyphs.getGlyph (c).isEmpty()) << (char)c;
}

TEST (NumericViews, SmallAndCorrelationLayoutsFollowTheirTables)
{
    struct Row
    {
        std::function<std::unique_ptr<BaseNumericView>()> make;
        int w, h;
        AbstractView::ViewableId id;
        Rect area;
    };
    const auto small = [] { return std::make_unique<SmallNumericView>(); };
    const auto corr = [] { return std::make_unique<CorrelationGradeView>(); };
    const auto large = [] { return std::make_unique<LargeNumericView>(); };
    // On a 120x60 small view the number, unit and name stack downward with a 4-pixel inset at the
    // bottom. The side id, which the small view does not show, reports the whole bounds. At 120x30
    // the number's height drops to 0. The correlation name row has the same inset, and the large
    // name row ends 4 pixels above the bottom (100 + 16 = 116).
    const Row rows[] = {
        {small, 120, 60, number, {5, 6, 110, 19}},  {small, 120, 60, unit, {5, 25, 110, 13}},
        {small, 120, 60, name, {4, 40, 112, 16}},   {small, 120, 60, side, {0, 0, 120, 60}},
        {small, 120, 30, number, {5, 6, 110, 0}}, // the unit takes what the number would have had
        {corr, 100, 60, name, {4, 40, 92, 16}},     {corr, 100, 60, number, {5, 6, 90, 32}},
        {large, 200, 120, name, {4, 100, 192, 16}},
    };
    for (const auto& r : rows)
    {
        auto view = r.make();
        view->setSize (r.w, r.h);
        // Both value arguments are left empty, so the view's size alone decides each area.
        EXPECT_EQ (view->getRepaintArea (r.id, {}, {}), r.area)
            << r.id->toString() << " " << r.w << "x" << r.h;
    }
}

TEST (NumericViews, LargeLayoutStacksSideNumberNumberAndUnitAboveTheNameRow)
{
    LargeNumericView view;
    view.setSize (200, 120);
    // On a 200x120 view the side number, number and unit fill the space above the name row, 4
    // pixels apart.
    const auto sideArea = view.getRepaintArea (side, {}, {});
    const auto numberArea = view.getRepaintArea (number, {}, {});
    const auto unitArea = view.getRepaintArea (unit, {}, {});
    // restH = 112 - 16 - 2 = 94; the unit ends at 4 + restH, 2 pixels above the name row.
    EXPECT_EQ (unitArea.getBottom(), 98.0f);
    EXPECT_EQ (numberArea.getWidth(), 192.0f);
    EXPECT_EQ (sideArea.getY(), 4.0f);
    EXPECT_EQ (numberArea.getY() - sideArea.getBottom(), 4.0f);
    EXPECT_EQ (unitArea.getY() - numberArea.getBottom(), 4.0f);
    EXPECT_EQ (sideArea.getHeight(), unitArea.getHeight());
    EXPECT_GT (numberArea.getHeight(), 2.0f * sideArea.getHeight());

    // Too small for its layout: empty areas, but the frame is still painted without trouble.
    view.setSize (300, 10);
    // At 300x10 there is no room, so the side and unit areas come back empty.
    for (auto* id : {side, unit})
        EXPECT_TRUE (view.getRepaintArea (id, {}, {}).isEmpty()) << id->toString();
    fill (view, -23.0);
    // Painting must still leave some pixels that are not transparent, which shows the paint ran
    // without trouble.
    EXPECT_GT (testgui::countPixelsNotOf (testgui::paintComponent (view), juce::Colours::transparentBlack),
               0);
}

TEST (NumericViews, NumberTextBelowScaleTextAndUnderline)
{
    SmallNumericView view;
    view.setSize (120, 60);
    view.setScaleDescription (loudnessScale());
    struct Row
    {
        juce::var value;
        bool below;
        const char* text;
    };
    // -23.04 prints with one decimal. -150 lies under the scale's -100 floor, so its text is not
    // checked. -100 itself is not below the scale, so the floor is inclusive.
    const Row rows[] = {
        {-23.04, false, "-23.0"}, {0.0, false, "0.0"}, {-150.0, true, ""}, {-100.0, false, "-100.0"}};
    for (const auto& r : rows)
    {
        view.setValue (number, r.value);
        EXPECT_EQ (view.isBelowScale (number), r.below) << r.text;
        if (!r.below)
        {
            EXPECT_EQ (view.getNumberText (number), r.text);
        }
    }

    // A void value is no value; the unit falls back to the scale's label.
    view.setValue (number, juce::var());
    EXPECT_FALSE (view.hasNumber (number));
    // loudnessScale sets no label, so the fallback leaves the unit empty until one is set.
    EXPECT_EQ (view.getUnitText(), "");
    view.setValue (unit, "LU");
    EXPECT_EQ (view.getUnitText(), "LU");

    juce::Path plain, underlined, belowText;
    const Rect area (5, 6, 110, 19);
    // The fourth argument allows underlining; 34 is passed unchanged to every call.
    view.drawNumberText ("-23.0", area, 34, true, plain);
    view.setNumberUnderlined (true);
    view.drawNumberText ("-23.0", area, 34, true, underlined);
    // Underlining grows the path's bounds by 2.5 pixels at the bottom. The plain text ends within
    // half a pixel of the area's right edge.
    EXPECT_NEAR (underlined.getBounds().getBottom(), plain.getBounds().getBottom() + 2.5f, 0.01f);
    view.drawNumberText ("-23.0", area, 34, false, belowText);
    EXPECT_EQ (belowText.getBounds(), plain.getBounds()); // not allowed: never underlined
    EXPECT_NEAR (plain.getBounds().getRight(), area.getRight(), 0.5f);
    juce::Path none;
    // A zero-width area yields an empty path.
    view.drawNumberText ("-23.0", {5, 6, 0, 19}, 34, true, none);
    EXPECT_TRUE (none.isEmpty());
}

TEST (NumericViews, ClicksRunTheListOfTheAreaUnderTheMouse)
{
    LargeNumericView large;
    SmallNumericView small;
    SimpleNumericView simple;
    CorrelationGradeView correlation;
    large.setSize (200, 120);
    small.setSize (120, 60);
    simple.setSize (101, 40);
    correlation.setSize (100, 60);
    // Takes the centre of an id's area, rounded to integers, so each row clicks well inside that
    // area.
    const auto inside = [] (BaseNumericView& v, AbstractView::ViewableId id)
    { return v.getRepaintArea (id, {}, {}).getCentre().toInt(); };
    struct Row
    {
        BaseNumericView* view;
        juce::Point<int> at;
        const char* ran;
    };
    // Clicking the large view's side number runs nothing, nor does {1, 1} in its border. The
    // simple view runs its number list even at {1, 1}.
    const Row rows[] = {
        {&large, inside (large, side), ""},
        {&large, inside (large, number), "n"},
        {&large, inside (large, unit), "u"},
        {&large, inside (large, name), "p"},
        {&large, {1, 1}, ""},
        {&large, {196, 110}, ""}, // right and bottom edges are outside (half-open)
        {&small, inside (small, unit), "u"},
        {&small, inside (small, number), "n"},
        {&small, inside (small, name), "p"},
        {&simple, {1, 1}, "n"},
        {&correlation, inside (correlation, number), "n"},
        {&correlation, inside (correlation, name), "p"},
    };
    for (const auto& r : rows)
        EXPECT_EQ (clickedLists (*r.view, r.at), r.ran) << r.at.toString();
}

TEST (NumericViews, CorrelationMarkerSitsOnTheScaleInTheGradientsColour)
{
    CorrelationGradeView view;
    // The view is resized to 80 and 120 before settling at 100, so the gradient's end point at x
    // 100 shows that it follows the last size.
    for (int w : {80, 120, 100})
        view.setSize (w, 60);
    EXPECT_EQ (view.getGradeGradient().getNumColours(), 3);
    EXPECT_EQ (view.getGradeGradient().point2, juce::Point<float> (100.0f, 0.0f));
    view.setScaleDescription (vantor::ScaleDescription (-1.0f, 1.0f));
    view.setValue (name, "Correlation");

    struct Row
    {
        double value;
        int markerX;
        juce::Colour colour;
    };
    // Strip 13 high: the marker runs from y 27, 10 pixels long; x = trunc (88 * p) + 5 + 1.
    const Row rows[] = {
        {0.5, 72, view.getGradeGradient().getColourAtPosition (0.75)},
        {-1.0, 6, juce::Colour (0xffff0000)},
        {0.0, 50, juce::Colour (0xffffff00)},
        {2.0, 94, juce::Colour (0xff008000)},
    };
    // Worked numbers: on the -1 to 1 scale, 0.5 gives p 0.75 and x = 66 + 6 = 72. -1 gives 6 and 0
    // gives 50. 2.0 lands at 94, the same as p 1.
    for (const auto& r : rows)
    {
        view.setValue (number, r.value);
        const auto image = testgui::paintComponent (view);
        // Rows 27 and 36 are the first and last marker pixels. Rows 26 and 37 must differ, so the
        // marker is exactly 10 pixels tall.
        for (int y : {27, 36})
            EXPECT_EQ (image.getPixelAt (r.markerX, y).getARGB(), r.colour.getARGB())
                << r.value << " y " << y;
        EXPECT_NE (image.getPixelAt (r.markerX, 37).getARGB(), r.colour.getARGB()) << r.value;
        EXPECT_NE (image.getPixelAt (r.markerX, 26).getARGB(), r.colour.getARGB()) << r.value;
    }
}

TEST (NumericViews, CorrelationTooltipShowsAnywhereOverTheView)
{
    parkMouse();
    CorrelationGradeView view;
    // Shows the view in a desktop window so that tooltipAt can move the real mouse over it.
    testgui::DesktopWindow window ({100, 100, 120, 80}, view, {0, 0, 100, 60});
    view.setScaleDescription (vantor::ScaleDescription (-1.0f, 1.0f));
    view.setValue (number, 0.5);
    view.setValue (name, "Correlation");
    view.setTooltip ("Select");
    // The name row (4, 40, 92, 16), the number area, the strip and the border ring.
    for (const auto at : {juce::Point<int> (50, 48), juce::Point<int> (50, 15), juce::Point<int> (50, 32),
                          juce::Point<int> (1, 1), juce::Point<int> (98, 58)})
    {
        const auto tooltip = tooltipAt (view, at);
        // GTEST_SKIP returns from the test, so the remaining points go unchecked on such a
        // display.
        if (!tooltip)
            GTEST_SKIP() << "the display does not move the mouse";
        EXPECT_EQ (*tooltip, "Select") << at.toString();
    }
}

TEST (NumericViews, SimpleViewRepaintsTheOldAndNewOutlinesAndClearsOnAVoidValue)
{
    SimpleNumericView view;
    testgui::DesktopWindow window ({100, 100, 200, 100}, view, {0, 0, 101, 40});
    view.setScaleDescription (loudnessScale());
    // The number band starts half a pixel left of the view and spans its full 101-pixel width.
    EXPECT_EQ (view.getNumberBand().getX(), -0.5f);
    EXPECT_EQ (view.getNumberBand().getWidth(), 101.0f);

    // Clearing the optimizer before each change leaves only that change's invalidated area. It
    // must cover both the wider -10.5 path and the narrower -9.5 path, each grown by 2 pixels and
    // passed through roundEdges, so no part of the old digits stays on screen.
    auto& optimizer = view.getRepaintOptimizer();
    view.setValue (number, -10.5);
    const auto wide = view.getNumberPath().getBounds();
    optimizer.clear();
    view.setValue (number, -9.5);
    const auto narrow = view.getNumberPath().getBounds();
    EXPECT_TRUE (optimizer.getCombinedArea().contains (ComponentView::roundEdges (wide.expanded (2.0f))));
    EXPECT_TRUE (optimizer.getCombinedArea().contains (ComponentView::roundEdges (narrow.expanded (2.0f))));

    optimizer.clear();
    // A void value empties the path but still repaints where the last number was drawn.
    view.setValue (number, juce::var());
    EXPECT_TRUE (view.getNumberPath().isEmpty());
    EXPECT_TRUE (optimizer.getCombinedArea().contains (ComponentView::roundEdges (narrow.expanded (2.0f))));
}

TEST (NumericViews, RendersAreReadable)
{
    LargeNumericView large;
    large.setSize (200, 120);
    fill (large, -23.04, -22.5);
    large.setColour (BaseNumericView::frameColourId, juce::Colour (0xffe0b000));
    auto image = testgui::renderComponent (large, "views", "large-numeric-view", 2.0f);
    // Each render must have more than a set count of pixels unlike its background inside the given
    // region, as a rough check that text was drawn. The simple view is rendered on its own
    // background colour and checked against that colour.
    EXPECT_GT (testgui::countPixelsNotOf (image, juce::Colour (0xff171b21), {40, 60, 320, 100}), 500);

    SmallNumericView small;
    small.setSize (120, 60);
    fill (small, -14.2);
    small.setValue (name, "Short-Term");
    image = testgui::renderComponent (small, "views", "small-numeric-view", 2.0f);
    EXPECT_GT (testgui::countPixelsNotOf (image, juce::Colour (0xff171b21), {10, 12, 220, 38}), 200);

    SimpleNumericView simple;
    simple.setSize (101, 40);
    simple.setScaleDescription (loudnessScale());
    simple.setValue (number, -9.5);
    image =
        testgui::renderComponent (simple, "views", "simple-numeric-view", 2.0f, juce::Colour (0xff30343c));
    EXPECT_GT (testgui::countPixelsNotOf (image, juce::Colour (0xff30343c)), 500);

    CorrelationGradeView correlation;
    correlation.setSize (100, 60);
    correlation.setScaleDescription (vantor::ScaleDescription (-1.0f, 1.0f));
    correlation.setValue (number, 0.5);
    correlation.setValue (name, "Correlation");
    image = testgui::renderComponent (correlation, "views", "correlation-grade-view", 2.0f);
    EXPECT_GT (testgui::countPixelsNotOf (image, juce::Colour (0xff171b21), {10, 12, 180, 40}), 200);
}

TEST (NumericViews, ChevronShowsAfterAMouseMoveAndTooltipOnlyOverTheName)
{
    // Away from the view, so the sampled corner shows neither the hover frame nor the chevron until
    // the move below.
    parkMouse();
    LargeNumericView view;
    testgui::DesktopWindow window ({100, 100, 220, 140}, view, {0, 0, 200, 120});
    fill (view, -23.0);
    view.setTooltip ("Select");

    // The chevron's box sits at the right end of the name row (4, 100, 192, 16).
    const juce::Colour boxColour (0xe6171b21);
    // Counts pixels unlike the background in the 14x12 box that ends at x 196 and y 115, at the
    // right end of the name row.
    const auto chevronPixels = [&]
    {
        return testgui::countPixelsNotOf (testgui::paintComponent (view), juce::Colour (0xff171b21),
                                          {182, 103, 14, 12});
    };
    const auto before = chevronPixels();
    EXPECT_FALSE (view.isMouseRecentlyMoved());
    auto& listener = view.getMouseMovementListener();
    // Shortens the listener's interval to 100 ms before a synthetic move is sent straight to the
    // listener.
    listener.intervalInMs = 100;
    testgui::send (listener, testgui::Mouse::move, testgui::mouseEvent (view, {10.0f, 10.0f}));
    EXPECT_TRUE (view.isMouseRecentlyMoved());
    EXPECT_GT (chevronPixels(), before);
    // The display may report moves of its own, which bring the chevron back for a while.
    EXPECT_TRUE (
        testgui::pumpUntil ([&] { return !view.isMouseRecentlyMoved() && chevronPixels() == before; }));

    struct Row
    {
        juce::Point<int> at;
        const char* tooltip;
    };
    // {100, 108} lies in the name row (y 100 to 116) and shows the tooltip. A point in the number
    // area and one near the top left show none.
    const Row rows[] = {{{100, 108}, "Select"}, {{100, 50}, ""}, {{10, 10}, ""}};
    for (const auto& r : rows)
    {
        const auto tooltip = tooltipAt (view, r.at);
        if (!tooltip)
            GTEST_SKIP() << "the display does not move the mouse";
        EXPECT_EQ (*tooltip, r.tooltip) << r.at.toString();
    }
}
