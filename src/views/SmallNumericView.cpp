/*
 * Lays out and paints a compact numeric tile inside a 4-pixel border. getRepaintArea derives the
 * number, unit and name rectangles from the view size alone. draw asks it for the same rectangles,
 * so where a value is repainted and where it is painted agree. A colour change repaints the whole
 * tile.
 */
#include "views/SmallNumericView.h"

namespace
{
constexpr int border = 4;
// The name row takes at most 16 pixels of the inner height.
constexpr int maxNameHeight = 20 - border;
} // namespace

SmallNumericView::SmallNumericView()
{
    addViewableIds ({&NumericViewableIDs::unitName, &NumericViewableIDs::parameterName,
                     &NumericViewableIDs::numberDisplay});
    setColour (backgroundColourId, juce::Colour (0xff17191f));
}

void SmallNumericView::colourChanged()
{
    repaintAll();
}

juce::Rectangle<float> SmallNumericView::getRepaintArea (ViewableId id, const juce::var&, const juce::var&)
{
    const int W = getViewWidth();
    const int H = getViewHeight();
    const int innerW = W - 2 * border;
    const int innerH = H - 2 * border;
    // Take a 100×60 view: the inner area is 92×52, and the name row is 16 high with 36 above it.
    // The number block is 90×32; the unit takes roundToInt(12.8) = 13 at its bottom, leaving 19
    // for the digits.
    const int nameH = juce::jmin (innerH, maxNameHeight);
    const int restH = innerH - nameH;
    const int numW = juce::jmax (0, innerW - 2);
    const int numH = juce::jmax (0, restH - 4);
    const int unitH = juce::jmin (numH, juce::roundToInt (nameH * 0.8f));

    auto rect = [] (int x, int y, int w, int h)
    { return juce::Rectangle<float> ((float)x, (float)y, (float)w, (float)h); };
    if (id == &NumericViewableIDs::numberDisplay)
        return rect (5, 6, numW, numH - unitH);
    if (id == &NumericViewableIDs::unitName)
        return rect (5, 6 + numH - unitH, numW, unitH);
    if (id == &NumericViewableIDs::parameterName)
        return rect (border, border + restH, innerW, nameH);
    // Any other id repaints the whole view.
    return rect (0, 0, W, H);
}

void SmallNumericView::draw (juce::Graphics& g)
{
    // Nothing is painted when the clip is empty.
    if (g.getClipBounds().isEmpty())
        return;
    const auto paintArea = drawFrame (g, findColour (backgroundColourId), true);
    const juce::Font base ("lato", "regular", 17.0f);

    const auto unitArea = roundEdges (getRepaintArea (&NumericViewableIDs::unitName, {}, {}));
    if (!unitArea.isEmpty() && unitArea.intersects (paintArea))
    {
        const auto unitFont = base.withHeight (11.0f);
        // d is the 11-point font's height minus its ascent, rounded; the unit text is moved down
        // by it.
        const auto d = juce::roundToInt (unitFont.getHeight() - unitFont.getAscent());
        g.setFont (unitFont.withHeight ((float)unitArea.getHeight()));
        g.setColour (findColour (unitColourId));
        g.drawText (getUnitText(), unitArea.withY (unitArea.getY() + d), juce::Justification (34), true);
    }

    const auto numberArea = getRepaintArea (&NumericViewableIDs::numberDisplay, {}, {});
    const auto roundedNumber = roundEdges (numberArea);
    if (!roundedNumber.isEmpty() && roundedNumber.intersects (paintArea))
    {
        juce::Path path;
        // drawNumberText builds the outline into path, which is then filled in the number colour.
        // Without a number, or below the scale, the below-scale text is built instead.
        if (!isBelowScale (&NumericViewableIDs::numberDisplay) &&
            hasNumber (&NumericViewableIDs::numberDisplay))
            drawNumberText (getNumberText (&NumericViewableIDs::numberDisplay), numberArea, 34, true, path);
        else
            drawNumberText (getBelowScaleText(), numberArea, 36, false, path);
        g.setColour (findColour (numberColourId));
        g.fillPath (path);
    }

    // The name row is drawn on every paint, without testing it against the paint area.
    drawNameRowWithSeparator (g, paintArea, base.withHeight (14.0f));
}
