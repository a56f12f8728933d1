/*
 * Implements the multi-value slider: values live in juce::Value objects whose listener callbacks
 * repaint and report changes. A press picks a value through getValueIndexAt, which subclasses may
 * override, and drag and release move it through setValueAt. A double-click outside the track
 * opens a text editor from the look-and-feel, and that editor's callbacks feed back into
 * setValueAt. Banner geometry comes from one process-wide, mutex-guarded function with a Styles
 * fallback, so hit-testing and drawing use the same rectangles.
 */
#include "toolkit/Slider.h"
#include "toolkit/SliderDrawing.h"

#include <mutex>

namespace vantor
{
namespace
{
std::mutex& tickFunctionLock()
{
    // One lock and one function shared by every slider, created on first use.
    static std::mutex lock;
    return lock;
}

Slider::TickRectanglesFunction& tickFunction()
{
    static Slider::TickRectanglesFunction function;
    return function;
}
} // namespace

Slider::TickRectanglesFunction Slider::setTickRectanglesFunction (TickRectanglesFunction function)
{
    std::lock_guard<std::mutex> hold (tickFunctionLock());
    // After the swap, function holds the previous geometry, which is returned to the caller.
    std::swap (tickFunction(), function);
    return function;
}

juce::Array<juce::Rectangle<int>> Slider::computeTickRectangles (juce::Rectangle<int> bounds,
                                                                 juce::Rectangle<int> track,
                                                                 const juce::Array<float>& positions)
{
    TickRectanglesFunction function;
    {
        std::lock_guard<std::mutex> hold (tickFunctionLock());
        // The function is copied under the lock and called outside it. Because std::mutex is not
        // recursive, a function that installs another one would otherwise deadlock.
        function = tickFunction();
    }
    return function ? function (bounds, track, positions)
                    : Styles::computeSliderTickRectangles (bounds, track, positions);
}

Slider::Slider()
{
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
}

Slider::~Slider()
{
    closeValueEditor();
    for (auto& v : values)
        v.removeListener (this);
}

void Slider::setRange (juce::Range<float> newRange)
{
    range = newRange;
    repaint();
}

void Slider::setNumberOfValues (int n)
{
    for (auto& v : values)
        v.removeListener (this);
    values.clear();
    for (int i = 1; i <= n; ++i)
    {
        // Values come from the current range, so setRange must come first. Example: range 0..1
        // with n = 4 gives 0.25, 0.5, 0.75 and 1.0; n <= 0 leaves no values.
        values.add (juce::Value ((double)(range.getStart() + ((float)i / (float)n) * range.getLength())));
        values.getReference (values.size() - 1).addListener (this);
    }
    repaint();
}

juce::Value& Slider::addValue()
{
    values.add (juce::Value ((double)(range.getStart() + range.getLength() * 0.5f)));
    auto& added = values.getReference (values.size() - 1);
    added.addListener (this);
    return added;
}

float Slider::getValueAt (int index) const
{
    // These out-of-range answers let setValueAt treat the range ends as the neighbours of the
    // first and last values.
    if (index < 0)
        return range.getStart();
    if (index >= values.size())
        return range.getEnd();
    return (float)(double)values.getReference (index).getValue();
}

void Slider::setValueAt (float x, int index)
{
    if (index < 0 || index >= values.size())
        return;

    // The constrainer runs before neighbour clamping, so a clamped result can still fall off its
    // grid.
    if (valueConstrainer)
        x = valueConstrainer (x);

    if (clampToNeighbours)
    {
        const auto lo = getValueAt (index - 1);
        const auto hi = getValueAt (index + 1);
        // If the lower neighbour is above x it wins, even when it also exceeds the upper
        // neighbour. Example: neighbours 0.2 and 0.8 with x = 0.9 gives 0.8.
        x = lo > x ? lo : juce::jmin (hi, x);
    }
    else if (x > getValueAt (index))
    {
        // Moving up pushes the values below it down to at most the new value.
        for (int i = 0; i < index; ++i)
            values.getReference (i) =
                (double)juce::jlimit (range.getStart(), juce::jmax (x, range.getStart()), getValueAt (i));
    }
    else
    {
        // Moving down pushes the values above it (but the last) up to at least the new value.
        for (int i = index + 1; i <= values.size() - 2; ++i)
            values.getReference (i) =
                (double)juce::jlimit (x, juce::jmax (range.getEnd(), x), getValueAt (i));
    }

    // Each write notifies this slider through its Value listener, so a move that also shifts other
    // values reports once per written value.
    values.getReference (index) = (double)x;
}

juce::Array<float> Slider::getRelativePositions() const
{
    juce::Array<float> positions;
    for (int i = 0; i < values.size(); ++i)
        positions.add ((getValueAt (i) - range.getStart()) / (range.getEnd() - range.getStart()));
    return positions;
}

std::optional<int> Slider::getNearestValueIndex (float x)
{
    const auto track = getTrackArea();
    const auto d = (x - (float)track.getX()) / (float)track.getWidth();
    const auto positions = getRelativePositions();

    std::optional<int> best;
    float bestPosition = -1.0f;
    for (int i = 0; i < positions.size(); ++i)
    {
        const auto p = positions[i];
        const auto distance = std::abs (p - d);
        const auto bestDistance = std::abs (bestPosition - d);
        // Values are tested in index order. Example: positions 0.2 and 0.6 with d = 0.4 keeps
        // index 0, because the right-hand value needs a strictly smaller distance. With no values
        // the result is empty.
        if ((p - d <= 0.0f && distance <= bestDistance) || (p - d > 0.0f && distance < bestDistance))
        {
            best = i;
            bestPosition = p;
        }
    }
    return best;
}

std::optional<int> Slider::getValueIndexAt (const juce::MouseEvent& e)
{
    return getNearestValueIndex (e.position.x);
}

juce::Rectangle<int> Slider::getTrackArea()
{
    return getLocalBounds();
}

void Slider::mouseDown (const juce::MouseEvent& e)
{
    movedSincePress = false;
    // Pressing only picks the value; it moves on drag or release.
    pressIndex = getValueIndexAt (e);
}

void Slider::moveTo (const juce::MouseEvent& e)
{
    if (!pressIndex.has_value())
        return;
    const auto track = getTrackArea();
    // A press outside the track, such as on a banner, moves nothing until the mouse has moved
    // sideways. A plain click on a banner therefore leaves its value in place.
    if (!track.contains (e.getMouseDownPosition()) && !movedSincePress)
        return;
    // Not clamped to the track: setValueAt limits the result. Example: track x 10, width 200,
    // mouse at 60 gives 0.25.
    const auto relative = (e.position.x - (float)track.getX()) / (float)track.getWidth();
    setValueAt (range.getStart() + range.getLength() * relative, *pressIndex);
}

void Slider::mouseDrag (const juce::MouseEvent& e)
{
    // Set once the sideways offset rounds to a whole pixel, and kept until the next press.
    if (juce::roundToInt (e.position.x - e.mouseDownPosition.x) != 0)
        movedSincePress = true;
    moveTo (e);
}

void Slider::mouseUp (const juce::MouseEvent& e)
{
    // Moving again on release makes a click inside the track jump the value to the click position.
    moveTo (e);
}

Slider::LookAndFeelMethods* Slider::findLookAndFeelMethods()
{
    // Null when the current look-and-feel lacks these methods, and then the slider neither paints
    // nor opens editors.
    return dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel());
}

void Slider::closeValueEditor()
{
    // Deleting from inside the editor's own callbacks is safe: the editor delivers them as command
    // messages and checks for its deletion afterwards.
    delete valueEditor.getComponent();
    valueEditor = nullptr;
}

void Slider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Double-clicks on the track are ignored; only clicks outside it can open an editor.
    if (getTrackArea().contains (e.getPosition()))
        return;
    const auto index = getValueIndexAt (e);
    if (!index.has_value())
        return;
    auto* look = findLookAndFeelMethods();
    if (look == nullptr)
        return;
    auto editor = look->createValueEditor (*this, *index);
    if (editor == nullptr || editor->getWidth() <= 0 || editor->getHeight() <= 0)
        return;

    // Any open editor is deleted before the new one is stored.
    closeValueEditor();
    valueEditor = editor.get();
    const auto i = *index;
    juce::Component::SafePointer<juce::TextEditor> weak (editor.get());
    editor->onEscapeKey = [this, weak]
    {
        if (weak != nullptr)
            closeValueEditor();
    };
    // Losing focus throws the typed text away, just as Escape does.
    editor->onFocusLost = editor->onEscapeKey;
    editor->onReturnKey = [this, weak, i]
    {
        if (weak == nullptr)
            return;
        // Text that is not a number parses to 0. setValueAt then constrains and clamps it.
        const auto v = (float)weak->getText().getDoubleValue();
        setValueAt (v, i);
        closeValueEditor();
    };
    editor->onTextChange = [weak]
    {
        if (weak == nullptr)
            return;
        const auto rewritten = rewriteValueText (weak->getText());
        // The second notification, from setText, finds the text already rewritten and stops.
        if (rewritten != weak->getText())
            weak->setText (rewritten, true);
    };
    // This text passes through onTextChange as well. Example: 0.25 shows as "0.2".
    editor->setText (values.getReference (i).getValue().toString(), true);
    editor->setSelectAllWhenFocused (true);
    // The slider does not own its children, so closeValueEditor deletes the editor, also when the
    // slider is destroyed.
    addAndMakeVisible (editor.release());
    valueEditor->grabKeyboardFocus();
}

juce::String Slider::rewriteValueText (const juce::String& text)
{
    const auto dot = text.indexOfChar ('.');
    const auto minus = text.indexOfChar ('-');
    const auto digits = text.retainCharacters ("0123456789");

    juce::String integerDigits = digits, fractionDigits;
    const bool hasDot = dot >= 0;
    if (hasDot)
    {
        // A minus counts only at index 0. Example: "-12.345" gives "-12.3", and "1234" gives
        // "123".
        const auto n = minus == 0 ? dot - 1 : dot;
        integerDigits = n > 0 ? digits.substring (0, n) : juce::String();
        fractionDigits = n > 0 ? digits.substring (n) : digits;
    }

    auto result = minus == 0 ? juce::String ("-") : juce::String();
    result << integerDigits.substring (0, 3);
    if (hasDot)
        result << "." << fractionDigits.substring (0, 1);
    return result;
}

bool Slider::hitTest (int, int)
{
    // A disabled slider gets no mouse events, so clicks go to whatever lies beneath it.
    return isEnabled();
}

void Slider::paint (juce::Graphics& g)
{
    if (auto* look = findLookAndFeelMethods())
        look->drawSlider (g, *this);
}

void Slider::valueChanged (juce::Value&)
{
    repaint();
    if (onValueChange)
        onValueChange();
}

std::optional<int> BanneretSlider::getValueIndexAt (const juce::MouseEvent& e)
{
    const auto track = getTrackArea();
    // Hits inside the track take the nearest value. Outside it, the first banner containing the
    // point wins.
    if (track.contains (e.getPosition()))
        return getNearestValueIndex (e.position.x);

    const auto boxes = computeTickRectangles (getLocalBounds(), track, getRelativePositions());
    for (int i = 0; i < boxes.size(); ++i)
        if (boxes.getReference (i).contains (e.getPosition()))
            return i;
    return std::nullopt;
}

juce::Rectangle<int> BanneretSlider::getTrackArea()
{
    // Example: 200 x 100 gives the track {30, 38, 140, 24}.
    const auto x = juce::roundToInt ((float)getWidth() * 0.15f);
    const auto y = juce::roundToInt ((float)getHeight() * 0.38f);
    return {x, y, juce::jmax (0, getWidth() - 2 * x), juce::jmax (0, getHeight() - 2 * y)};
}

} // namespace vantor
