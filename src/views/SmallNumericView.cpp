#include "views/SmallNumericView.h"

namespace
{
constexpr int border = 4;
constexpr int maxNameHeight = 20 - border;
} // namespace

SmallNumericView::SmallNumericView()
{
    addViewableIds ({&NumericViewableIDs::unitName, &NumericViewableIDs::parameterName,
                     &NumericViewableIDs::numberDisplay});
    setColour (backgroundColourId, juce::Colour (0xff17191f));
}

void SmallNumericView::valueChanged (ViewableId id)
{
    if (id == &NumericViewableIDs::parameterName)
        parameterNameText = readParameterName();
    ComponentView::valueChanged (id);
}

void SmallNumericView::viewResized()
{
    valueChanged (&NumericViewableIDs::parameterName);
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
    return rect (0, 0, W, H);
}

void SmallNumericView::draw (juce::Graphics& g)
{
    if (g.getClipBounds().isEmpty())
        return;
    const auto paintArea = drawFrame (g, findColour (backgroundColourId), true);
    const juce::Font base ("lato", "regular", 17.0f);

    const auto nameRow = roundEdges (getRepaintArea (&NumericViewableIDs::parameterName, {}, {}));
    if (!nameRow.isEmpty() && nameRow.intersects (paintArea))
        drawNameRow (g, nameRow, parameterNameText, base.withHeight (14.0f), true);

    const auto unitArea = roundEdges (getRepaintArea (&NumericViewableIDs::unitName, {}, {}));
    if (!unitArea.isEmpty() && unitArea.intersects (paintArea))
    {
        const auto unitFont = base.withHeight (11.0f);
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
        if (!isBelowScale (&NumericViewableIDs::numberDisplay) &&
            hasNumber (&NumericViewableIDs::numberDisplay))
            drawNumberText (getNumberText (&NumericViewableIDs::numberDisplay), numberArea, 34, true, path);
        else
            drawNumberText (getBelowScaleText(), numberArea, 36, false, path);
        g.setColour (findColour (numberColourId));
        g.fillPath (path);
    }

    drawSeparator (g, paintArea, nameRow.getY());
    if (isMouseOver (false))
    {
        g.setColour (juce::Colours::white);
        g.drawRect (nameRow, 1);
    }
}

void SmallNumericView::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    if (areaContains (getRepaintArea (&NumericViewableIDs::numberDisplay, {}, {}), p))
        CallbackEntry<>::notifyAll (numberClickCallbacks);
    else if (areaContains (getRepaintArea (&NumericViewableIDs::unitName, {}, {}), p))
        CallbackEntry<>::notifyAll (unitClickCallbacks);
    else if (areaContains (getRepaintArea (&NumericViewableIDs::parameterName, {}, {}), p))
        CallbackEntry<>::notifyAll (parameterNameClickCallbacks);
}

juce::String SmallNumericView::getTooltip()
{
    if (areaContains (getRepaintArea (&NumericViewableIDs::parameterName, {}, {}), getMousePositionInView()))
        return BaseNumericView::getTooltip();
    return {};
}
