/*
 * Lays out a large numeric view from its size and the glyph cache's measurements, then draws it.
 * getRepaintArea gives each viewable id its rectangle. drawItem and draw both ask it again, so the
 * repainted and painted areas come from the same arithmetic. The unit is drawn as font text, while
 * the side and main numbers are built as glyph outlines and filled. The parameter name row is
 * drawn last.
 */
#include "views/LargeNumericView.h"

#include <cmath>

namespace
{
constexpr int border = 4;
// The name row is at most 16 pixels high, which is 20 less the border.
constexpr int maxNameHeight = 20 - border;
// The main number's height is the one at which this text, with fixed-advance digits, fills the
// inner width.
const juce::String referenceText ("-120.0");

// Rounds towards minus infinity, unlike integer division: floorDiv (-3, 2) is -2 where -3 / 2 is
// -1. This matters because restH - N is negative when the number is taller than the room left.
int floorDiv (int a, int b)
{
    return static_cast<int> (std::floor (static_cast<double> (a) / b));
}
} // namespace

LargeNumericView::LargeNumericView()
{
    addViewableIds ({&NumericViewableIDs::unitName, &NumericViewableIDs::parameterName,
                     &NumericViewableIDs::numberDisplay, &NumericViewableIDs::sideNumberDisplay});
    setColour (sideNumberColourId, findColour (unitColourId));
    setColour (backgroundColourId, juce::Colour (0xff17191f));
}

juce::Rectangle<float> LargeNumericView::getRepaintArea (ViewableId id, const juce::var&, const juce::var&)
{
    const int W = getViewWidth();
    const int H = getViewHeight();
    const int innerW = W - 2 * border;
    const int innerH = H - 2 * border;
    const int nameH = juce::jmin (innerH, maxNameHeight);
    const int nameY = border + innerH - nameH;
    const int restH = juce::jmax (0, innerH - nameH - 2);
    const auto& digits = getFixedAdvanceDigits();
    const int N = juce::roundToInt (glyphCache.getHeightForWidth (referenceText, (float)innerW, digits));
    // Worked example for a 200 by 120 view with N = 50: innerW 192, innerH 112, nameH 16, nameY
    // 100, restH 94, half 22, a 22, b 72, c 22, k 18. The side number gets (4, 4, sideW, 18), the
    // main number (4, 26, 192, 50) and the unit (4, 80, 192, 18).
    const int half = floorDiv (restH - N, 2);
    const int a = juce::jmin (restH, half);
    const int b = restH - a;
    const int c = juce::jmin (half, b);
    // k sizes both the side number and the unit, 4 pixels less than the margin above the main
    // number.
    const int k = half - 4;
    const int sideW = juce::jmin (
        innerW, juce::roundToInt (glyphCache.getWidthForHeight (referenceText, (float)k, digits)));

    auto rect = [] (int x, int y, int w, int h)
    { return juce::Rectangle<float> ((float)x, (float)y, (float)w, (float)h); };
    if (id == &NumericViewableIDs::sideNumberDisplay)
        return rect (border, border, sideW, juce::jmin (a, k));
    if (id == &NumericViewableIDs::numberDisplay)
        return rect (border, border + a, innerW, b - c);
    if (id == &NumericViewableIDs::unitName)
        return rect (border, border + a + b - juce::jmin (k, c), innerW, juce::jmin (k, c));
    if (id == &NumericViewableIDs::parameterName)
        return rect (border, nameY, innerW, nameH);
    // Any other id repaints the whole view.
    return rect (0, 0, W, H);
}

void LargeNumericView::drawItem (juce::Graphics& g, juce::Rectangle<int> paintArea, ViewableId id,
                                 juce::Colour colour)
{
    const auto area = getRepaintArea (id, {}, {});
    const auto rounded = roundEdges (area);
    // Nothing is drawn for an id without a number, for an area that rounds to nothing, or for one
    // outside the region being painted.
    if (!hasNumber (id) || rounded.getWidth() <= 0 || rounded.getHeight() <= 0 || paintArea.isEmpty() ||
        !rounded.intersects (paintArea))
        return;
    juce::Path path;
    // Numbers are scaled to fit and right-aligned, while the below-scale text is centred and not
    // scaled to the area.
    if (!isBelowScale (id))
        drawNumberText (getNumberText (id), area,
                        juce::Justification::right | juce::Justification::verticallyCentred, true, path);
    else
        drawNumberText (getBelowScaleText(), area, juce::Justification::centred, false, path);
    if (path.isEmpty())
        return;
    g.setColour (colour);
    g.fillPath (path);
}

void LargeNumericView::draw (juce::Graphics& g)
{
    const auto paintArea = drawFrame (g, findColour (backgroundColourId), true);
    const juce::Font base ("lato", "reqular", 40.0f);

    const auto unitArea = roundEdges (getRepaintArea (&NumericViewableIDs::unitName, {}, {}));
    if (!unitArea.isEmpty() && unitArea.intersects (paintArea))
    {
        auto unitFont = base.withHeight (11.0f);
        // Sets the point height so the font's ascent equals the area's height. For an area of 18
        // and an ascent of 0.8 of the height, the point height is 22.5.
        unitFont = unitFont.withPointHeight ((float)unitArea.getHeight() * unitFont.getHeightInPoints() /
                                             unitFont.getAscentInPoints());
        g.setFont (unitFont);
        g.setColour (findColour (unitColourId));
        // The baseline sits on the area's bottom edge and the text ends at its right edge, so
        // capitals fill the area upward.
        g.drawSingleLineText (getUnitText(), unitArea.getRight(), unitArea.getBottom(),
                              juce::Justification::right);
    }

    drawItem (g, paintArea, &NumericViewableIDs::sideNumberDisplay, findColour (sideNumberColourId));
    drawItem (g, paintArea, &NumericViewableIDs::numberDisplay, findColour (numberColourId));

    drawNameRowWithSeparator (g, paintArea, base.withHeight (14.0f));
}
