/*
 * Draws multi-value sliders by turning their values into relative positions, texts and per-segment
 * fills and passing them to Styles::drawLinearSlider. The look also builds value editors placed
 * over a thumb's value box. It records where that box sits in valueBoxAbove and valueBoxLeft,
 * which fillTextEditorBackground then reads, so the two flags are state shared between those
 * calls. Two free functions attach an owned instance to a slider.
 */
#include "panels/PanelSliderLookAndFeel.h"

#include "editor/PluginLookAndFeel.h"
#include "toolkit/OwnedLookAndFeel.h"
#include "toolkit/SliderDrawing.h"

namespace Styles
{
namespace Panel::Components::Slider
{
namespace
{
// Each value's place along the range, 0 at its start; 0 for an empty range.
juce::Array<float> positionsOf (vantor::Slider& slider)
{
    // Example: a range of 0.2 to 3.0 and a value of 1.6 give (1.6 - 0.2) / 2.8 = 0.5.
    const auto range = slider.getRange();
    juce::Array<float> positions;
    for (int i = 0; i < slider.getNumberOfValues(); ++i)
        positions.add (range.getLength() != 0.0f
                           ? (slider.getValueAt (i) - range.getStart()) / range.getLength()
                           : 0.0f);
    return positions;
}
} // namespace

LookAndFeel::LookAndFeel (const ValueTreeProperty& colourDescriptionPlace)
{
    auto tree = colourDescriptionPlace.tree;
    // The CachedValue follows the tree property with no undo manager.
    colourDescription.referTo (tree, colourDescriptionPlace.property, nullptr);
}

void LookAndFeel::drawSlider (juce::Graphics& g, vantor::Slider& slider)
{
    const auto positions = positionsOf (slider);
    juce::StringArray texts;
    for (int i = 0; i < slider.getNumberOfValues(); ++i)
        texts.add (juce::String (slider.getValueAt (i), 1));

    // A description with fewer colours than segments repeats its last colour.
    const auto colours = colourDescription.get().getColours();
    juce::Array<juce::FillType> fills;
    // n values make n + 1 segments; with 3 values and 2 colours the segments take colours 0, 1, 1
    // and 1.
    for (int i = 0; i <= positions.size(); ++i)
        fills.add (colours.empty()
                       ? juce::FillType (slider.findColour (segmentColourId))
                       : juce::FillType (colours[(size_t)juce::jmin (i, (int)colours.size() - 1)]));

    const auto range = slider.getRange();
    const auto label = [&slider] (float value)
    { return PluginLookAndFeel::formatSliderValue (value, 0.0) + slider.getSuffix(); };
    Styles::drawLinearSlider (g, slider.getLocalBounds(), slider.getTrackArea(), positions, texts,
                              label (range.getStart()), label (range.getEnd()), fills, slider.isEnabled());
}

std::unique_ptr<juce::TextEditor> LookAndFeel::createValueEditor (vantor::Slider& slider, int thumbIndex)
{
    const auto positions = positionsOf (slider);
    auto editor = std::make_unique<juce::TextEditor> (juce::String());
    // The editor uses this look, so its background comes from fillTextEditorBackground below.
    editor->setLookAndFeel (this);
    editor->setBorder ({0, 0, 0, 0});

    const auto track = slider.getTrackArea();
    const auto boxes = computeSliderTickRectangles (slider.getLocalBounds(), track, positions);
    // An index without a box gets an empty rectangle and position 0.
    const auto box =
        juce::isPositiveAndBelow (thumbIndex, boxes.size()) ? boxes[thumbIndex] : juce::Rectangle<int>();
    editor->setBounds (box);

    const auto position =
        juce::isPositiveAndBelow (thumbIndex, positions.size()) ? positions[thumbIndex] : 0.0f;
    // The box counts as above when its centre is in the upper half of the slider, and as left when
    // its centre lies left of the thumb's x on the track.
    valueBoxAbove = box.getY() + box.getHeight() / 2 < slider.getHeight() / 2;
    valueBoxLeft = box.getX() + box.getWidth() / 2 < track.getX() + (int)((float)track.getWidth() * position);
    return editor;
}

void LookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (juce::Colour (0xffcbe4f9));
    // The flags are negated into the thumb-path arguments, so the shape follows where the last
    // created editor sits.
    g.fillPath (createSliderThumbPath ({0.0f, 0.0f, (float)width, (float)height}, 5.0f, !valueBoxLeft,
                                       !valueBoxAbove));
}
} // namespace Panel::Components::Slider

void stylePanelSlider (vantor::Slider& slider)
{
    vantor::setOwnedLookAndFeel (slider, std::make_unique<Panel::Components::Slider::LookAndFeel>());
    // The colour is set on the slider, where drawSlider looks it up when the description gives no
    // colours.
    slider.setColour (Panel::Components::Slider::LookAndFeel::segmentColourId, juce::Colour (0xff1b2028));
}

void stylePanelSliderWithColourDescription (vantor::Slider& slider,
                                            const ValueTreeProperty& colourDescriptionPlace)
{
    auto look = std::make_unique<Panel::Components::Slider::LookAndFeel> (colourDescriptionPlace);
    // These preset flags hold until createValueEditor recomputes them.
    look->valueBoxAbove = true;
    look->valueBoxLeft = false;
    look->setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    vantor::setOwnedLookAndFeel (slider, std::move (look));
}
} // namespace Styles
