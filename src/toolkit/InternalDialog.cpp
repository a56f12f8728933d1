/*
 * Builds the body of a message. The constructor creates one text button for each DialogButton, and
 * each button runs its action between beforeAction and afterAction. resized word-wraps the text in
 * a 30-point font and places the buttons in a row below it, flush with the text area's right edge.
 * paint fills a 32-pixel top band, draws the text centred in its area and adds a separator line.
 * parentHierarchyChanged gives each button its look's on and off colours swapped.
 */
#include "toolkit/InternalDialog.h"

namespace Dialog
{
namespace
{
constexpr juce::uint32 bandColour = 0xff171b21;
constexpr juce::uint32 textColour = 0xff8f95a3;
} // namespace

InternalDialog::InternalDialog (std::string textToShow, std::vector<DialogButton> buttonsToMake)
    : text (std::move (textToShow))
{
    for (auto& b : buttonsToMake)
    {
        // Labels are UTF-8 std::strings, so they are converted explicitly.
        auto* button = new juce::TextButton (juce::String::fromUTF8 (b.label.c_str()));
        button->setName (button->getButtonText());
        button->setClickingTogglesState (true);
        if (b.isEscapeButton)
            button->addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
        // The action is moved into the lambda. Capturing this is sound for as long as the button
        // exists, because the dialog owns its buttons.
        button->onClick = [this, action = std::move (b.onClick)]
        {
            // Read at the click: callbacks assigned after construction take effect.
            if (beforeAction)
                beforeAction();
            if (action)
                action();
            if (afterAction)
                afterAction();
        };
        addAndMakeVisible (button);
        buttons.add (button);
    }
}

void InternalDialog::resized()
{
    const int w = getWidth(), h = getHeight();
    juce::AttributedString s;
    s.setJustification (juce::Justification::left);
    s.setWordWrap (juce::AttributedString::byWord);
    s.setLineSpacing (0.0f);
    s.append (juce::String::fromUTF8 (text.c_str()), juce::Font (30.0f), juce::Colour (textColour));
    // The text wraps at the component width minus 40 pixels.
    layout.createLayout (s, (float)(w - 40));

    const int lines = layout.getNumLines();
    const float lh = layout.getHeight();
    // Adds two average line heights to the text height: 3 lines totalling 90 pixels give 90 + 2 *
    // 90 / 3 = 150. With no lines the area is 0, which also avoids dividing by zero.
    const int areaHeight = lines > 0 ? std::max (0, juce::roundToInt (lh + 2.0f * lh / (float)lines)) : 0;
    // The area starts at y 32, just below the band paint fills.
    textArea = {10, 32, std::max (0, w - 20), areaHeight};

    const int top = textArea.getBottom() + 10;
    // At most 30 pixels, and no more than the space below the text minus 20: with a height of 300
    // and the text bottom at 182, 118 - 20 = 98 is capped to 30.
    const int buttonHeight = std::min (30, std::max (0, std::max (0, h - textArea.getBottom()) - 20));
    // The row takes 60% of the width but never more than the text area.
    const int rowWidth = std::min (textArea.getWidth(), juce::roundToInt (w * 0.6));
    const int n = buttons.size();
    if (n == 0)
        return;
    // Equal shares after the 10-pixel gaps: a 300-pixel row with 3 buttons gives (300 - 20) / 3 =
    // 93 each.
    const int each = (rowWidth - 10 * (n - 1)) / n;
    // Starting at the text area's right edge minus the row width makes the row end flush right.
    int x = 10 + textArea.getWidth() - rowWidth, left = rowWidth;
    for (int i = 0; i < n; ++i)
    {
        if (i > 0)
        {
            // Gaps and widths are clamped to what is left, so in a narrow row later buttons
            // shrink, down to zero width, instead of running past the row.
            const int gap = std::min (10, left);
            x += gap;
            left -= gap;
        }
        const int width = std::max (0, std::min (each, left));
        buttons[i]->setBounds (x, top, width, buttonHeight);
        x += width;
        left -= width;
    }
}

void InternalDialog::paint (juce::Graphics& g)
{
    const int w = getWidth();
    g.setColour (juce::Colour (bandColour));
    g.fillRect (0, 0, w, 32);
    // The layout's own size is centred inside textArea.
    const auto textBounds = juce::Rectangle<float> (layout.getWidth(), layout.getHeight())
                                .withCentre (textArea.toFloat().getCentre());
    layout.draw (g, textBounds);
    // The separator is drawn only when the component is wider than 20 pixels.
    if (w - 10 > 10)
    {
        g.setColour (juce::Colour (bandColour));
        g.fillRect (10, textArea.getBottom(), w - 20, 1);
    }
}

void InternalDialog::parentHierarchyChanged()
{
    auto& look = getLookAndFeel();
    for (auto* b : buttons)
    {
        // Runs on every hierarchy change, so the colours always come from the look of the current
        // parent chain.
        b->setColour (juce::TextButton::buttonColourId, look.findColour (juce::TextButton::buttonOnColourId));
        b->setColour (juce::TextButton::buttonOnColourId, look.findColour (juce::TextButton::buttonColourId));
        b->setColour (juce::TextButton::textColourOnId, look.findColour (juce::TextButton::textColourOffId));
        b->setColour (juce::TextButton::textColourOffId, look.findColour (juce::TextButton::textColourOnId));
    }
}
} // namespace Dialog
