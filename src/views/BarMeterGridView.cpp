/*
 * Turns scale marks into horizontal grid lines and their number labels, and draws them. Marks come
 * either from setMarks or from a converter, which replaces them from the current scale on every
 * scale change and resize. Every setter ends in update, which sizes the label margins from the
 * widest label, places the lines and label boxes between the insets, repaints, and calls
 * onGridInsetsChanged when the rounded insets differ from the last ones seen. The vertical grid
 * spreads lines along the height; orientations 2 and 3 spread them along the width.
 */
#include "views/BarMeterGridView.h"

namespace
{
// The set the glyph cache is built from, both in the constructor and after a look change.
const juce::Array<juce::juce_wchar>& gridCharacters()
{
    static const juce::Array<juce::juce_wchar> characters{'0', '1', '2', '3', '4', '5', '6',
                                                          '7', '8', '9', '-', '.', '+'};
    return characters;
}

// Passed when measuring label widths in computeLabelMargins; unlike the grid set it has no point.
const juce::Array<juce::juce_wchar>& labelWidthCharacters()
{
    static const juce::Array<juce::juce_wchar> characters{'0', '1', '2', '3', '4', '5',
                                                          '6', '7', '8', '9', '+', '-'};
    return characters;
}

// Digits share one advance so the labels line up; signs and points keep their own, or a minus
// would stand a digit's width apart from its number.
const juce::Array<juce::juce_wchar>& labelDigits()
{
    static const juce::Array<juce::juce_wchar> characters{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    return characters;
}

// Turns the float margins into the whole-pixel insets that getGridInsets reports.
int nearest (float x)
{
    return ComponentView::roundToPixel (x);
}
} // namespace

// The glyph cache starts with a fixed font until a look supplies one, and update runs at once so
// the insets are valid before the first resize.
BarMeterGridView::BarMeterGridView() : glyphs (juce::Font ("lato", "medium", 10.0f), gridCharacters())
{
    setOpaque (false);
    update();
}

BarMeterGridView::~BarMeterGridView() = default;

// Converts at once, so the current marks are replaced immediately; a null converter keeps whatever
// marks are already held.
void BarMeterGridView::setGridMarkConverter (
    std::unique_ptr<ScaleDescriptionToGridMarkConverterBase> newConverter)
{
    converter = std::move (newConverter);
    scaleDescriptionChanged();
}

void BarMeterGridView::setMarks (const std::vector<GridMark>& newMarks)
{
    // Passing getMarks() back in skips the copy and only recomputes.
    if (&newMarks != &marks)
        marks = newMarks;
    update();
}

void BarMeterGridView::setGridOrientation (int newOrientation)
{
    gridOrientation = newOrientation;
    update();
}

void BarMeterGridView::setLabelsShown (bool left, bool right, bool top, bool bottom)
{
    showLeft = left;
    showRight = right;
    showTop = top;
    showBottom = bottom;
    update();
}

juce::BorderSize<int> BarMeterGridView::getGridInsets() const
{
    return {nearest (outerMargins.getTop() + labelMargins.getTop()),
            nearest (outerMargins.getLeft() + labelMargins.getLeft()),
            nearest (outerMargins.getBottom() + labelMargins.getBottom()),
            nearest (outerMargins.getRight() + labelMargins.getRight())};
}

// Without a converter the marks stay as they were set and only the layout is redone.
void BarMeterGridView::scaleDescriptionChanged()
{
    if (converter != nullptr)
        marks = converter->convert (getScaleDescription());
    update();
}

void BarMeterGridView::viewResized()
{
    scaleDescriptionChanged();
}

// A look that doesn't implement LookAndFeelMethods leaves the glyphs as they were.
void BarMeterGridView::viewLookAndFeelChanged()
{
    if (auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        glyphs.build (methods->getGridFont(), gridCharacters());
    update();
}

// Margins come first because computeGeometry reads them through getGridInsets; the insets are
// compared only afterwards, since computeGeometry also refreshes the outer margins from the look.
// The callback fires only on a change, so an owner that re-lays out in response and resizes the
// grid isn't called again for the same insets.
void BarMeterGridView::update()
{
    computeLabelMargins();
    computeGeometry();
    repaintAll();
    const auto insets = getGridInsets();
    if (insets != lastInsets)
    {
        lastInsets = insets;
        if (onGridInsetsChanged)
            onGridInsetsChanged();
    }
}

void BarMeterGridView::computeLabelMargins()
{
    float labelWidth = 0.0f;
    // With no marks, room for "-999" is still reserved so the insets don't collapse to the outer
    // margins.
    if (marks.empty())
        labelWidth = glyphs.getTextWidth ("-999", labelWidthCharacters());
    for (const auto& mark : marks)
        labelWidth =
            juce::jmax (labelWidth, glyphs.getTextWidth (juce::String (mark.label), labelWidthCharacters()));
    const auto fontHeight = glyphs.getFont().getHeight();

    // Example with a font height of 10 and a widest label of 20, all sides shown: the vertical
    // grid gets top and bottom 5 and left and right 20; the other orientations get top and bottom
    // 10 and left and right 10.
    if (isVerticalGrid())
        labelMargins = {showTop ? fontHeight / 2.0f : 0.0f, showLeft ? labelWidth : 0.0f,
                        showBottom ? fontHeight / 2.0f : 0.0f, showRight ? labelWidth : 0.0f};
    else
        labelMargins = {showTop ? fontHeight : 0.0f, showLeft ? labelWidth / 2.0f : 0.0f,
                        showBottom ? fontHeight : 0.0f, showRight ? labelWidth / 2.0f : 0.0f};
}

void BarMeterGridView::computeGeometry()
{
    // Reset on every pass, so a look that stops providing margins falls back to 10 on each side.
    outerMargins = juce::BorderSize<float> (10.0f);
    auto font = juce::Font();
    if (auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
    {
        font = methods->getGridFont();
        outerMargins = methods->getGridMargins();
    }
    const auto insets = getGridInsets();
    linePositions.clearQuick();
    firstLabels.clearQuick();
    secondLabels.clearQuick();

    const auto W = (float)getWidth();
    const auto H = (float)getHeight();
    const auto fh = font.getHeight();
    if (isVerticalGrid())
    {
        // Example: height 200 with insets of 15 at top and bottom gives g 170 and end 185; a mark
        // at 0.25 lands at 57.5 with orientation 1 and at 142.5 otherwise.
        const auto g = H - (float)insets.getTop() - (float)insets.getBottom();
        const auto end = (float)insets.getTop() + g;
        for (const auto& mark : marks)
        {
            auto y =
                gridOrientation == 1 ? g * mark.position + (float)insets.getTop() : end - g * mark.position;
            // Keeps a mark at the far end, such as position 1 with orientation 1 giving 185, one
            // pixel inside as 184.
            y = juce::jmin (y, end - 1.0f);
            linePositions.add (y);
            firstLabels.add ({0.0f, y - fh / 2.0f, labelMargins.getLeft(), fh});
            secondLabels.add ({W - labelMargins.getRight() / 2.0f - labelMargins.getLeft() / 2.0f,
                               y - fh / 2.0f, labelMargins.getLeft(), fh});
        }
        return;
    }
    const auto g = W - (float)insets.getLeft() - (float)insets.getRight();
    for (const auto& mark : marks)
    {
        // Orientation 2 puts position 0 at the left inset; orientation 3 puts it at the right one.
        const auto x = gridOrientation == 2 ? g * mark.position + (float)insets.getLeft()
                                            : g + (float)insets.getLeft() - g * mark.position;
        linePositions.add (x);
        const auto tw = font.getStringWidthFloat (juce::String (mark.label));
        // Each label is centred on its line and on the middle of the top or bottom margin.
        firstLabels.add ({x - tw / 2.0f, labelMargins.getTop() / 2.0f - fh / 2.0f, tw, fh});
        secondLabels.add ({x - tw / 2.0f, H - labelMargins.getBottom() / 2.0f - fh / 2.0f, tw, fh});
    }
}

void BarMeterGridView::draw (juce::Graphics& g)
{
    // Relies on linePositions holding one entry per mark, which holds because computeGeometry
    // reruns after every change of marks.
    const auto insets = getGridInsets();
    const int left = insets.getLeft();
    const int right = getWidth() - insets.getRight();
    for (size_t i = 0; i < marks.size(); ++i)
    {
        const auto kind = marks[i].kind;
        const auto colourId = kind == 0   ? referenceMarkColourId
                              : kind == 1 ? kindOneMarkColourId
                              : kind == 3 ? hotZoneMarkColourId
                                          : scaleMarkColourId;
        g.setColour (findColour (colourId));
        const auto y = (int)linePositions[(int)i];
        // Lines are skipped entirely when the insets meet or cross.
        if (left < right)
            g.fillRect (left, y, right - left, 1);
    }

    g.setColour (findColour (labelColourId));
    for (size_t i = 0; i < marks.size(); ++i)
    {
        const juce::String label (marks[i].label);
        // Only the left and right flags choose which boxes get text; top and bottom only change
        // the margins.
        for (const auto* boxes : {showLeft ? &firstLabels : nullptr, showRight ? &secondLabels : nullptr})
        {
            if (boxes == nullptr)
                continue;
            juce::Path path;
            glyphs.getTextArea (label, roundEdges ((*boxes)[(int)i]), juce::Justification (34), false,
                                labelDigits(), path);
            g.fillPath (path);
        }
    }
}
