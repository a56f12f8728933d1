/*
 * Draws the horizontal slider and computes its value-box geometry. drawLinearSlider fills one
 * track segment per gap between thumbs and prints the range labels in the side margins. For each
 * thumb it draws a line, a box outline from createSliderThumbPath and the value text inside. The
 * boxes come from computeSliderTickRectangles, the same function that Slider uses by default for
 * hit-testing, so what is drawn matches what can be clicked.
 */
#include "toolkit/SliderDrawing.h"

namespace Styles
{
namespace
{
int thumbXOf (juce::Rectangle<int> track, float position)
{
    // Truncated toward zero. Example: track x 30, width 140, position 0.25 gives 65.
    return track.getX() + (int)((float)track.getWidth() * position);
}

void drawRangeLabel (juce::Graphics& g, const juce::String& text, int x, juce::Rectangle<int> bounds,
                     int width)
{
    g.drawText (text, juce::Rectangle<int> (x, bounds.getY(), juce::jmax (0, width), bounds.getHeight()),
                juce::Justification::centred, true);
}
} // namespace

void drawLinearSlider (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Rectangle<int> track,
                       const juce::Array<float>& positions, const juce::StringArray& texts,
                       const juce::String& leftLabel, const juce::String& rightLabel,
                       const juce::Array<juce::FillType>& fills, bool enabled)
{
    const juce::Colour labelColour (enabled ? 0xff9da3b3 : 0xff70747f);
    const juce::Colour thumbColour (enabled ? 0xffcbe4f9 : 0xff91a2b1);
    const juce::Colour textColour (enabled ? 0xff3c454e : 0xff2a3137);

    juce::Array<float> boundaries (positions);
    // With 0 and 1 added, n positions give n + 1 segments. Example: 0.3 and 0.7 give [0, 0.3],
    // [0.3, 0.7] and [0.7, 1].
    boundaries.insert (0, 0.0f);
    boundaries.add (1.0f);
    const auto width = (float)track.getWidth();
    for (int k = 0; k + 1 < boundaries.size(); ++k)
    {
        g.setFillType (k < fills.size() ? fills[k] : juce::FillType (juce::Colours::black));
        g.fillRect (juce::Rectangle<float> ((float)track.getX() + width * boundaries[k], (float)track.getY(),
                                            (boundaries[k + 1] - boundaries[k]) * width,
                                            (float)track.getHeight()));
    }

    g.setColour (labelColour);
    // Each label fills the margin on its side of the track and is clipped to it.
    drawRangeLabel (g, leftLabel, juce::jmin (track.getX(), bounds.getX()), bounds,
                    track.getX() - bounds.getX());
    drawRangeLabel (g, rightLabel, track.getRight(), bounds, bounds.getRight() - track.getRight());
    g.drawRect (track, 1);

    const auto boxes = computeSliderTickRectangles (bounds, track, positions);
    for (int k = 0; k < positions.size(); ++k)
    {
        const auto thumbX = thumbXOf (track, positions[k]);
        const auto box = boxes[k];
        g.setColour (thumbColour);
        // The side is judged by centres, so a box given custom geometry still gets its line and
        // corner on the right side.
        const auto below = box.getY() + box.getHeight() / 2 >= track.getY() + track.getHeight() / 2;
        // The line runs through both the track and the box.
        const auto lineTop = below ? track.getY() : box.getY();
        const auto lineBottom = below ? box.getBottom() : track.getBottom();
        if (lineBottom > lineTop)
            g.fillRect (thumbX, lineTop, 1, lineBottom - lineTop);
        const auto path =
            createSliderThumbPath (box.toFloat(), 5.0f, box.getX() + box.getWidth() / 2 >= thumbX, below);
        if (!path.isEmpty())
            g.fillPath (path);

        g.setColour (textColour);
        g.setFont (g.getCurrentFont().withHeight ((float)(box.getHeight() - 1)));
        g.drawText (texts[k], box, juce::Justification::centred, true);
    }
}

juce::Array<juce::Rectangle<int>> computeSliderTickRectangles (juce::Rectangle<int> bounds,
                                                               juce::Rectangle<int> track,
                                                               const juce::Array<float>& positions)
{
    const auto n = positions.size();
    const auto width =
        juce::jmax (track.getX(), bounds.getX() + bounds.getWidth() - track.getWidth() - track.getX());
    const auto heightBelow = bounds.getHeight() - track.getHeight() - track.getY();
    juce::Array<juce::Rectangle<int>> boxes;
    for (int k = 0; k < n; ++k)
    {
        const auto thumbX = thumbXOf (track, positions[k]);
        // Example: bounds 200 x 100, track {30, 38, 140, 24}, positions 0.1, 0.5, 0.9 give boxes
        // 30 x 38 at x 15 and 156 below the track and at x 71 above it. With odd counts the middle
        // one goes left.
        const auto below = n >= 3 && (k == 0 || k == n - 1);
        const auto left = n >= 2 ? (float)k < (float)n * 0.5f : thumbX < track.getX() + track.getWidth() / 2;
        // A left box ends one pixel past its thumb, so its right edge covers the thumb column.
        boxes.add ({left ? thumbX + 1 - width : thumbX, below ? bounds.getHeight() - heightBelow : 0, width,
                    below ? heightBelow : track.getY()});
    }
    return boxes;
}

juce::Path createSliderThumbPath (juce::Rectangle<float> box, float cornerSize, bool rightOfThumb,
                                  bool belowTrack)
{
    const auto w = box.getWidth();
    const auto h = box.getHeight();
    juce::Path path;
    // The outline is built around the origin with its rounded corner at the top right, then
    // mirrored to the wanted side and moved to the box centre.
    path.startNewSubPath (-w / 2, -h / 2);
    path.lineTo (w / 2 - cornerSize, -h / 2);
    path.quadraticTo (w / 2, -h / 2, w / 2, -h / 2 + cornerSize);
    path.lineTo (w / 2, h / 2);
    path.lineTo (-w / 2, h / 2);
    path.closeSubPath();
    path.applyTransform (juce::AffineTransform::scale (rightOfThumb ? 1.0f : -1.0f, belowTrack ? -1.0f : 1.0f)
                             .translated (box.getX() + w / 2, box.getY() + h / 2));
    return path;
}
} // namespace Styles
