/*
 * Implements the level bar. A value's scale position, from 0 at the start to 1 at the end, is
 * turned into three rectangles: the bar, the part below it and the part beyond it, laid out by
 * orientation. rebuildFills renders the look-and-feel's three fills into images of the view size
 * whenever size, orientation, scale or look changes. draw only copies rectangles out of those
 * images, cut to the clip. valuesDiffer drops changes that move nothing on screen, and
 * valueChanged repaints only the strip between the last reported position, kept in lastValues, and
 * the new one.
 */
#include "views/StandardBarMeterView.h"

#include <algorithm>
#include <cmath>

const juce::Identifier
    StandardBarMeterView::ViewableIDs::barMax ("StandardBarMeterView::ViewableIDs::barMax");
const juce::Identifier
    StandardBarMeterView::ViewableIDs::barMin ("StandardBarMeterView::ViewableIDs::barMin");
const juce::Identifier
    StandardBarMeterView::ViewableIDs::barNeedleMax ("StandardBarMeterView::ViewableIDs::barNeedleMax");
const juce::Identifier
    StandardBarMeterView::ViewableIDs::barNeedleMin ("StandardBarMeterView::ViewableIDs::barNeedleMin");
const juce::Identifier StandardBarMeterView::ViewableIDs::all ("ALL");

namespace
{
using Rect = juce::Rectangle<float>;

// Larger left and top, smaller right and bottom; nothing when they cross.
Rect intersect (const Rect& a, const Rect& b)
{
    const float left = juce::jmax (a.getX(), b.getX());
    const float top = juce::jmax (a.getY(), b.getY());
    const float right = juce::jmin (a.getRight(), b.getRight());
    const float bottom = juce::jmin (a.getBottom(), b.getBottom());
    // Edges that only touch give a zero-width or zero-height rectangle, which hasArea rejects.
    if (right - left < 0.0f || bottom - top < 0.0f)
        return {};
    return {left, top, right - left, bottom - top};
}

bool hasArea (const Rect& r)
{
    return r.getWidth() > 0.0f && r.getHeight() > 0.0f;
}

// Shorter than a tenth (or a thousandth) of the unit once truncated toward zero; NaN counts too.
bool truncatesToZero (float x)
{
    return !(std::abs (x) >= 1.0f);
}

bool isVisibleFill (const juce::FillType& fill)
{
    if (fill.colour.isTransparent())
        return false;
    if (fill.isGradient())
    {
        // A gradient counts as visible as soon as any one of its colours is not transparent.
        for (int i = 0; i < fill.gradient->getNumColours(); ++i)
            if (!fill.gradient->getColour (i).isTransparent())
                return true;
        return false;
    }
    return true;
}

bool isNeedle (AbstractView::ViewableId id)
{
    return id == &StandardBarMeterView::ViewableIDs::barNeedleMax ||
           id == &StandardBarMeterView::ViewableIDs::barNeedleMin;
}

void fillWithImage (juce::Graphics& g, const juce::Image& image, const Rect& area)
{
    // A fill without an image paints opaque black, as the framework's image fill would.
    if (image.isValid())
        g.setFillType (juce::FillType (image, juce::AffineTransform()));
    else
        g.setColour (juce::Colours::black);
    g.fillRect (area);
}
} // namespace

juce::FillType StandardBarMeterView::DefaultLookAndFeel::getBarFill (const StandardBarMeterView&)
{
    return juce::FillType (juce::Colour (0xff008000));
}

juce::FillType StandardBarMeterView::DefaultLookAndFeel::getBackgroundFill (const StandardBarMeterView&)
{
    return juce::FillType (juce::Colour (0xff000000));
}

juce::FillType StandardBarMeterView::DefaultLookAndFeel::getNeedleFill (const StandardBarMeterView&)
{
    return juce::FillType (juce::Colour (0xff808080));
}

StandardBarMeterView::DefaultLookAndFeel& StandardBarMeterView::DefaultLookAndFeel::getInstance()
{
    // A function-local static, created on first use and shared by every view.
    static DefaultLookAndFeel instance;
    return instance;
}

StandardBarMeterView::StandardBarMeterView()
{
    setOpaque (true);
    setOrientation (0);
    clearZoneBoundaries();
    auto& defaultLook = DefaultLookAndFeel::getInstance();
    if (&getLookAndFeel() != &defaultLook)
        setLookAndFeel (&defaultLook);
    addViewableIds (
        {&ViewableIDs::barMax, &ViewableIDs::barMin, &ViewableIDs::barNeedleMax, &ViewableIDs::barNeedleMin});
}

StandardBarMeterView::~StandardBarMeterView() = default;

void StandardBarMeterView::clearZoneBoundaries()
{
    // The two boundaries 0 and 1 make one zone spanning the whole bar.
    zoneBoundaries = {0.0f, 1.0f};
    rebuildFills();
}

void StandardBarMeterView::addZoneBoundary (float position)
{
    // upper_bound keeps the vector sorted and puts a duplicate after the equal values. Adding 0.5
    // to {0, 0.5, 1} gives {0, 0.5, 0.5, 1}, which adds a zone of zero size.
    const auto at = std::upper_bound (zoneBoundaries.begin(), zoneBoundaries.end(), position);
    zoneBoundaries.insert (at, position);
    rebuildFills();
}

int StandardBarMeterView::getNumZones() const noexcept
{
    // An empty boundary list gives 0 zones rather than -1.
    return juce::jmax (static_cast<int> (zoneBoundaries.size()) - 1, 0);
}

juce::Rectangle<float> StandardBarMeterView::getZoneBounds (int zone) const
{
    const float w = static_cast<float> (getViewWidth());
    const float h = static_cast<float> (getViewHeight());
    // Precondition: 0 <= zone < getNumZones().
    const float b = zoneBoundaries[static_cast<std::size_t> (zone)];
    const float e = zoneBoundaries[static_cast<std::size_t> (zone) + 1];

    switch (getOrientation())
    {
    case 0:
        // Orientation 0 grows upward, so positions are flipped. Zone {0.2, 0.5} on a
        // 100-pixel-high view spans y 50 to 80.
        return {0.0f, (1.0f - e) * h, w, (e - b) * h};
    case 1:
        return {0.0f, b * h, w, (e - b) * h};
    case 2:
        return {b * w, 0.0f, (e - b) * w, h};
    case 3:
        return {(1.0f - e) * w, 0.0f, (e - b) * w, h};
    default:
        return {0.0f, 0.0f, w, h};
    }
}

float StandardBarMeterView::positionOfValue (ViewableId id, const juce::var& value) const
{
    const juce::ScopedLock sl (getLock());
    const auto transformed = applyValueTransforms (id, value);
    // The position is taken of the value after the view's value transforms, not of the raw value.
    return getScaleDescription().getPositionForValue (static_cast<float> (static_cast<double> (transformed)),
                                                      true);
}

float StandardBarMeterView::positionOfId (ViewableId id) const
{
    const juce::ScopedLock sl (getLock());
    const auto stored = getValueOr (id, juce::var());
    // An unset id sits at the scale's start value, so an unset barMin starts the bar at the
    // scale's start.
    const float level = stored.isVoid() ? getScaleDescription().getStartValue()
                                        : static_cast<float> (static_cast<double> (stored));
    return positionOfValue (id, juce::var (static_cast<double> (level)));
}

StandardBarMeterView::BarAreas StandardBarMeterView::getBarAreas() const
{
    const float w = static_cast<float> (getViewWidth());
    const float h = static_cast<float> (getViewHeight());
    const int orientation = getOrientation();
    const float extent = isVertical() ? h : w;

    const float pMax = positionOfId (&ViewableIDs::barMax);
    const float pMin = positionOfId (&ViewableIDs::barMin);
    // beyond is capped at the extent, and below at what beyond leaves, so the three parts never
    // overlap. For a vertical view 200 high with pMax 0.75 and pMin 0.25: beyond = 50, rest = 150,
    // below = 50, bar length 100. If pMin exceeds pMax, below takes all of rest and the length is
    // 0.
    const float beyond = juce::jmin (extent * (1.0f - pMax), extent);
    const float rest = extent - beyond;
    const float below = juce::jmin (extent * pMin, rest);
    float length = rest - below;
    // A length under 0.1 px, or NaN, is replaced by minimumBarLength, 2 px.
    if (truncatesToZero (length * 10.0f))
        length = minimumBarLength;

    switch (orientation)
    {
    case 0:
        // Orientation 0: the beyond part is the top strip and the below part the bottom strip.
        return {{0.0f, beyond, w, length}, {0.0f, h - below, w, below}, {0.0f, 0.0f, w, beyond}};
    case 1:
        return {{0.0f, below, w, length}, {0.0f, 0.0f, w, below}, {0.0f, h - beyond, w, beyond}};
    case 2:
        return {{below, 0.0f, length, h}, {0.0f, 0.0f, below, h}, {w - beyond, 0.0f, beyond, h}};
    case 3:
        return {{beyond, 0.0f, length, h}, {w - below, 0.0f, below, h}, {0.0f, 0.0f, beyond, h}};
    default:
        return {{0.0f, 0.0f, w, h}, {}, {}};
    }
}

juce::Rectangle<float> StandardBarMeterView::getNeedleBounds (bool maxNeedle) const
{
    const auto id = maxNeedle ? &ViewableIDs::barNeedleMax : &ViewableIDs::barNeedleMin;
    if (!hasValue (id))
        return {};

    const float d = positionOfId (id);
    // A needle at the very start of the scale is not drawn.
    if (truncatesToZero (d * 1000.0f))
        return {};

    const float w = static_cast<float> (getViewWidth());
    const float h = static_cast<float> (getViewHeight());
    const float t = getNeedleThickness();
    const int orientation = getOrientation();

    if (!isVertical())
        return {(orientation == 3 ? w * (1.0f - d) : w * d) - t / 2.0f, 0.0f, t, h};
    return {0.0f, (orientation == 1 ? h * d : h * (1.0f - d)) - t / 2.0f, w, t};
}

void StandardBarMeterView::setNeedleThickness (float pixels)
{
    // The resize path rebuilds the fills and repaints the whole view with the new thickness.
    needleThickness.store (pixels);
    viewResized();
}

juce::Rectangle<float> StandardBarMeterView::getRepaintArea (ViewableId id, const juce::var& oldValue,
                                                             const juce::var& newValue)
{
    const float a = positionOfValue (id, oldValue);
    const float c = positionOfValue (id, newValue);
    const float w = static_cast<float> (getViewWidth());
    const float h = static_cast<float> (getViewHeight());
    const int orientation = getOrientation();
    const bool vertical = isVertical();

    float g, f;
    if (vertical)
    {
        // g and f are the pixel coordinates of the new and old positions along the bar's axis.
        // They are flipped for orientations 0 and 3, matching getBarAreas and getNeedleBounds.
        g = orientation == 1 ? h * c : (1.0f - c) * h;
        f = orientation == 1 ? h * a : (1.0f - a) * h;
    }
    else
    {
        g = orientation == 3 ? (1.0f - c) * w : w * c;
        f = orientation == 3 ? (1.0f - a) * w : w * a;
    }

    float start = juce::jmin (g, f);
    float length = std::abs (g - f);
    float cross = vertical ? w : h;

    // A needle strip is widened by its thickness on both sides, so it covers both the old and the
    // new needle, each centred on its position.
    if (isNeedle (id))
    {
        const float t = getNeedleThickness();
        start -= t;
        length = juce::jmax (length + 2.0f * t, 0.0f);
        cross = juce::jmax (cross, 0.0f);
    }

    return vertical ? Rect (0.0f, start, cross, length) : Rect (start, 0.0f, length, cross);
}

bool StandardBarMeterView::valuesDiffer (ViewableId id, const juce::var& stored, const juce::var& proposed)
{
    // A bar without a size (its panel collapsed, or not laid out yet) has no pixels to measure a
    // change in; it keeps every value, so it shows the current one once it gets its size.
    if (!stored.isDouble() || getViewWidth() < 1 || getViewHeight() < 1)
        return stored != proposed;

    // Otherwise the change is taken only if the strip it would repaint, rounded to pixels and
    // clipped to the view, is longer along the bar than the margin. For a bar the margin is 0, so
    // a movement that rounds to no pixels is dropped.
    const auto r = getRepaintArea (id, stored, proposed);
    const int x = roundToPixel (r.getX());
    const int y = roundToPixel (r.getY());
    const int width = roundToPixel (r.getWidth());
    const int height = roundToPixel (r.getHeight());
    const int viewWidth = getViewWidth();
    const int viewHeight = getViewHeight();

    int clippedWidth = juce::jmin (x + width, viewWidth) - juce::jmax (x, 0);
    int clippedHeight = juce::jmin (y + height, viewHeight) - juce::jmax (y, 0);
    // Strips lying wholly outside the view clip to nothing.
    if (clippedWidth < 0 || clippedHeight < 0)
        clippedWidth = clippedHeight = 0;

    const int extent = isVertical() ? clippedHeight : clippedWidth;
    const int margin = isNeedle (id) ? roundToPixel (getNeedleThickness()) : 0;
    return extent > margin;
}

void StandardBarMeterView::orientationChanged (int)
{
    viewResized();
}

void StandardBarMeterView::valueChanged (ViewableId id)
{
    // drawnBefore becomes true once any of the view's ids has been reported. Until then, a change
    // repaints the whole view.
    bool drawnBefore = false;
    for (auto viewable : getViewableIds())
        drawnBefore = drawnBefore || lastValues.count (viewable) != 0;

    const auto current = getValueOr (id, juce::var());

    juce::Rectangle<int> area = getLocalBounds();
    if (drawnBefore)
    {
        const auto last = lastValues.find (id);
        const auto r = getRepaintArea (id, last != lastValues.end() ? last->second : juce::var(), current);
        area = {roundToPixel (r.getX()), roundToPixel (r.getY()), roundToPixel (r.getWidth()),
                roundToPixel (r.getHeight())};
    }
    // Unlike a plain view, also while hidden: the strip is what changed since the last report.
    repaintArea (*id, area);
    // Stored after repainting, so the next change repaints from this value.
    lastValues[id] = current;
}

void StandardBarMeterView::draw (juce::Graphics& g)
{
    // When painting unclipped, the whole view serves as the clip.
    const Rect clip = (isPaintingUnclipped() ? getLocalBounds() : g.getClipBounds()).toFloat();
    const auto areas = getBarAreas();

    const auto below = intersect (areas.belowBar, clip);
    const auto beyond = intersect (areas.beyondBar, clip);
    // If either background part meets the clip, both are filled.
    if (hasArea (below) || hasArea (beyond))
    {
        fillWithImage (g, backgroundImage, below);
        fillWithImage (g, backgroundImage, beyond);
    }

    for (int i = 0; i < getNumZones(); ++i)
    {
        // Each zone is cut to the bar and copied from barImage at its own place. It is cut to the
        // bar, not to the clip.
        const auto zone = intersect (getZoneBounds (i), areas.bar);
        if (hasArea (zone))
            fillWithImage (g, barImage, zone);
    }

    if (hasValue (&ViewableIDs::barNeedleMax) || hasValue (&ViewableIDs::barNeedleMin))
    {
        for (const bool maxNeedle : {true, false})
        {
            const auto needle = getNeedleBounds (maxNeedle);
            // Needles are drawn last, over the bar and the background.
            if (hasArea (intersect (needle, clip)))
                fillWithImage (g, needleImage, needle);
        }
    }
}

void StandardBarMeterView::scaleDescriptionChanged()
{
    viewResized();
}

void StandardBarMeterView::viewResized()
{
    rebuildFills();
    repaintAll();
}

void StandardBarMeterView::viewLookAndFeelChanged()
{
    viewResized();
}

void StandardBarMeterView::mouseEnter (const juce::MouseEvent&)
{
    repaintArea (ViewableIDs::all, getLocalBounds());
}

void StandardBarMeterView::mouseExit (const juce::MouseEvent&)
{
    repaintArea (ViewableIDs::all, getLocalBounds());
}

void StandardBarMeterView::rebuildFills()
{
    const int w = getViewWidth();
    const int h = getViewHeight();
    // A view without size gets no images; viewResized rebuilds them once it has one.
    if (w < 1 || h < 1)
        return;

    auto* look = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel());
    // A look-and-feel without these methods keeps the previous fills and images.
    if (look == nullptr)
        return;

    const auto render = [w, h] (const juce::FillType& fill)
    {
        // Each image starts cleared and is filled over its whole area, so a gradient is laid out
        // in view coordinates.
        juce::Image image (juce::Image::ARGB, w, h + 1, true);
        juce::Graphics g (image);
        g.setFillType (fill);
        g.fillAll();
        return image;
    };

    backgroundFill = look->getBackgroundFill (*this);
    backgroundImage = render (backgroundFill);
    barFill = look->getBarFill (*this);
    barImage = render (barFill);
    needleFill = look->getNeedleFill (*this);
    needleImage = render (needleFill);

    // The view is opaque only when the background fill can show.
    setOpaque (isVisibleFill (backgroundFill));
}
