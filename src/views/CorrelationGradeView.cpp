/*
 * Lays out a bordered view with a name row at the bottom and a number area above it. The lower
 * part of the number area is a strip that holds a one-pixel marker. getRepaintArea is the single
 * source of the layout: draw and getStripHeight both ask it for their rows. The gradient is
 * rebuilt on every resize, and the marker colour is read at the scale position itself, not at the
 * marker's x.
 */
#include "views/CorrelationGradeView.h"

namespace
{
constexpr int border = 4;
// The name row is at most 16 px tall: 20 minus the border.
constexpr int maxNameHeight = 20 - border;
} // namespace

CorrelationGradeView::CorrelationGradeView()
{
    gradeGradient.isRadial = false;
    addViewableIds ({&NumericViewableIDs::numberDisplay, &NumericViewableIDs::parameterName});
}

void CorrelationGradeView::viewResized()
{
    BaseNumericView::viewResized();
    gradeGradient.point1 = {0.0f, 0.0f};
    gradeGradient.point2 = {(float)getWidth(), 0.0f};
    gradeGradient.clearColours();
    // Stops are fractions of the gradient axis. getColourAtPosition is read with the scale
    // position p, which lies in 0 ... 1.
    gradeGradient.addColour (0.0, juce::Colour (0xffff0000));
    gradeGradient.addColour (0.5, juce::Colour (0xffffff00));
    gradeGradient.addColour (1.0, juce::Colour (0xff008000));
}

void CorrelationGradeView::colourChanged()
{
    // Colours are only read in draw, so a colour change needs a full repaint.
    repaintAll();
}

juce::String CorrelationGradeView::getTooltip()
{
    return juce::SettableTooltipClient::getTooltip();
}

juce::Rectangle<float> CorrelationGradeView::getRepaintArea (ViewableId id, const juce::var&,
                                                             const juce::var&)
{
    const int W = getViewWidth();
    const int H = getViewHeight();
    const int innerW = W - 2 * border;
    const int innerH = H - 2 * border;
    // Example: a 100×60 view gives innerW 92, innerH 52 and nameH 16. The name row is then (4, 40,
    // 92, 16) and the number area (5, 6, 90, 32).
    const int nameH = juce::jmin (innerH, maxNameHeight);
    auto rect = [] (int x, int y, int w, int h)
    { return juce::Rectangle<float> ((float)x, (float)y, (float)w, (float)h); };
    if (id == &NumericViewableIDs::parameterName)
        return rect (border, border + innerH - nameH, innerW, nameH);
    if (id == &NumericViewableIDs::numberDisplay)
        return rect (5, 6, juce::jmax (0, innerW - 2), juce::jmax (0, innerH - nameH - 4));
    // Any other id repaints the whole view.
    return rect (0, 0, W, H);
}

int CorrelationGradeView::getStripHeight (juce::Rectangle<int> numberArea)
{
    const auto nameRow = roundEdges (getRepaintArea (&NumericViewableIDs::parameterName, {}, {}));
    // The strip is 80% of the name row's height, capped at the number area's height. Example: a 16
    // px name row gives 12.8, rounded to 13; a 32 px number area then leaves 19 px for the text.
    return juce::jmin (numberArea.getHeight(), juce::roundToInt ((float)nameRow.getHeight() * 0.8f));
}

void CorrelationGradeView::draw (juce::Graphics& g)
{
    // Nothing is drawn when the clip region is empty.
    if (g.getClipBounds().isEmpty())
        return;
    const auto paintArea = drawFrame (g, juce::Colour (0xff17191f), false);
    const juce::Font base ("lato", "regular", 17.0f);

    const auto nameRow = roundEdges (getRepaintArea (&NumericViewableIDs::parameterName, {}, {}));
    if (!nameRow.isEmpty() && nameRow.intersects (paintArea))
    {
        drawNameRow (g, nameRow, getParameterNameText(), base.withHeight (14.0f), false);
        // The hover highlight is inset by 1 px inside the name row.
        if (isMouseOver (false))
        {
            g.setColour (juce::Colour (0x12ffffff));
            g.fillRect (nameRow.getX() + 1, nameRow.getY() + 1, juce::jmax (0, nameRow.getWidth() - 2),
                        juce::jmax (0, nameRow.getHeight() - 2));
        }
    }

    const auto A = roundEdges (getRepaintArea (&NumericViewableIDs::numberDisplay, {}, {}));
    if (!A.isEmpty() && A.intersects (paintArea))
    {
        const auto stripH = getStripHeight (A);
        const auto textArea = A.withHeight (A.getHeight() - stripH).toFloat();
        juce::Path path;
        // Without a number, the below-scale text takes the value's place and no marker is drawn.
        if (!hasNumber (&NumericViewableIDs::numberDisplay))
        {
            drawNumberText (getBelowScaleText(), textArea, 36, false, path);
        }
        else
        {
            const auto v = static_cast<float> (static_cast<double> (applyValueTransforms (
                &NumericViewableIDs::numberDisplay, getValue (&NumericViewableIDs::numberDisplay))));
            const auto number = juce::String (v, getNumberOfDecimals());
            // A plus sign is added for zero too: 0 shows as "+0.00" at two decimals. Negative
            // numbers already carry their own minus.
            drawNumberText (v >= 0.0f ? "+" + number : number, textArea, 34, true, path);

            const auto p = getScaleDescription().getPositionForValue (v, true);
            // Example: a 90 px area at x 5 with p 0.5 gives 88 × 0.5 + 5 + 1 = 50.
            const auto x = static_cast<int> ((float)juce::jmax (0, A.getWidth() - 2) * p) + A.getX() + 1;
            // The marker starts 2 px below the strip's top and is stripH − 3 px long. For the area
            // (5, 6, 90, 32) with a strip of 13, y0 is 27 and the length 10, ending 1 px above the
            // area's bottom.
            const auto y0 = A.getY() + A.getHeight() - stripH + 2;
            const auto length = juce::jmax (0, stripH - 3);
            if (length > 0)
            {
                g.setColour (gradeGradient.getColourAtPosition (p));
                g.fillRect (x, y0, 1, length);
            }
        }
        // Whichever branch built the path, it is filled once here in the number colour.
        g.setColour (findColour (numberColourId));
        g.fillPath (path);
    }

    // The separator is drawn at the top edge of the name row.
    drawSeparator (g, paintArea, nameRow.getY());
}
