/*
 * Recolours the plug-in look for the panels in two ways: colour ids set once in the constructor,
 * and overrides for scroll bars, toggles, labels, text editor outlines, pop-up menu sizes and the
 * file chooser's layout. Four file-local colours feed both. drawLabel uses the grey text colour
 * directly as its fallback. One instance is shared through getSharedInstance, and
 * ReportPanelFactory also makes separate instances for file choosers.
 */
#include "panels/PanelLookAndFeel.h"

#include "toolkit/StyleFunctions.h"
#include "toolkit/Styles.h"

namespace Styles::Panel
{
namespace
{
// These are the panel background, text grey, scroll thumb and browse-arrow colours; background and
// text swap roles for highlighted menu items and labels being edited.
const juce::Colour background (0xff171b21);
const juce::Colour text (0xff8f95a3);
const juce::Colour thumb (0xff535c68);
const juce::Colour arrow (0xff9aa1b4);
} // namespace

LookAndFeel::LookAndFeel()
{
    const auto outline = darkenColour (background);
    setColour (juce::PopupMenu::backgroundColourId, background);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, text);
    setColour (juce::PopupMenu::textColourId, text);
    setColour (juce::PopupMenu::highlightedTextColourId, background);
    setColour (juce::Label::textColourId, text);
    setColour (juce::Label::textWhenEditingColourId, text);
    setColour (juce::Label::backgroundColourId, background);
    setColour (juce::Label::backgroundWhenEditingColourId, text);
    setColour (juce::Label::outlineWhenEditingColourId, outline);
    setColour (juce::TextButton::textColourOnId, text);
    setColour (juce::TextButton::textColourOffId, text);
    // The text editor ids copy the label ids through findColour, so the label colours must be set
    // above these lines.
    setColour (juce::TextEditor::backgroundColourId, findColour (juce::Label::backgroundColourId));
    setColour (juce::TextEditor::focusedOutlineColourId,
               findColour (juce::Label::outlineWhenEditingColourId));
    setColour (juce::TextEditor::textColourId, findColour (juce::Label::textColourId));
    setColour (juce::TextEditor::highlightedTextColourId, findColour (juce::Label::textWhenEditingColourId));
    setColour (juce::ComboBox::backgroundColourId, background);
    setColour (juce::ComboBox::textColourId, text);
    setColour (juce::ComboBox::outlineColourId, outline);
    setColour (juce::ComboBox::buttonColourId, outline);
    setColour (juce::ComboBox::arrowColourId, outline);
}

LookAndFeel& LookAndFeel::getSharedInstance()
{
    // A function-local static is built on the first call, and its construction is thread-safe
    // under C++11 rules.
    static LookAndFeel shared;
    return shared;
}

void LookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int, int, int width, int height,
                                 bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool, bool)
{
    // Only the thumb is filled; the track shows whatever is behind it.
    g.setColour (thumb);
    // A horizontal bar gets its thumb along its length too.
    if (isScrollbarVertical)
        g.fillRect (0, thumbStartPosition, width, thumbSize);
    else
        g.fillRect (thumbStartPosition, 0, thumbSize, height);
}

void LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto width = (float)button.getWidth();
    const auto height = (float)button.getHeight();
    // With a 100 by 20 button the box is 15.8 square at 2.1, room is 95.8, rest is 80 and gap is
    // min(80, 6.32) = 6.32, so the text starts at 24.22 and is 73.68 wide.
    const auto boxHeight = juce::jmax (0.0f, height - 4.2f);
    const auto room = juce::jmax (0.0f, width - 4.2f);
    const auto boxWidth = juce::jmin (room, boxHeight);
    const auto rest = room - boxWidth;

    const auto on = findColour (juce::TextButton::buttonOnColourId);
    const juce::Rectangle<float> box (2.1f, 2.1f, boxWidth, boxHeight);
    // A faint fill and a stronger frame are drawn in the on colour; the checked state adds a solid
    // square inset 3 more pixels on each side.
    g.setColour (on.withAlpha ((juce::uint8)0x0d));
    g.fillRect (box);
    g.setColour (on.withAlpha ((juce::uint8)0x4c));
    g.drawRect (box, 1.0f);
    if (button.getToggleState())
    {
        g.setColour (on);
        g.fillRect (juce::Rectangle<float> (5.1f, 5.1f, juce::jmax (0.0f, boxWidth - 6.0f),
                                            juce::jmax (0.0f, boxHeight - 6.0f)));
    }

    const auto gap = juce::jmin (rest, boxWidth * 0.4f);
    g.setColour (findColour (juce::TextButton::textColourOnId));
    g.drawText (button.getButtonText(),
                juce::Rectangle<float> (boxWidth + 2.1f + gap, 2.1f, rest - gap, boxHeight),
                juce::Justification::centredLeft, true);
}

void LookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::outlineColourId));
    g.drawRect (0, 0, width, height, 1);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return juce::Font (16.0f);
}

void LookAndFeel::getIdealPopupMenuItemSize (const juce::String&, bool, int, int&, int& idealHeight)
{
    // Every item is 16 pixels high whatever the text or the standard height; idealWidth is left as
    // the caller set it.
    idealHeight = 16;
}

void LookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.setFont (label.getFont());
    g.setColour (label.isColourSpecified (juce::Label::textColourId)
                     ? label.findColour (juce::Label::textColourId)
                     : text);
    g.drawText (label.getText(), label.getLocalBounds(), label.getJustificationType(), true);
    // The frame is always drawn: in the editing outline colour while the label is being edited,
    // otherwise in the plain outline colour.
    g.setColour (label.findColour (label.isBeingEdited() ? juce::Label::outlineWhenEditingColourId
                                                         : juce::Label::outlineColourId));
    g.drawRect (label.getLocalBounds(), 1);
}

juce::Button* LookAndFeel::createFilenameComponentBrowseButton (const juce::String&)
{
    // Returned raw as the LookAndFeel API requires; the filename component takes it over.
    auto* button = new juce::DrawableButton ("FileChooser", juce::DrawableButton::ImageOnButtonBackground);
    setPathImages (*button, createArrowPath(), arrow, arrow, darkenColour (arrow));
    return button;
}

void LookAndFeel::layoutFilenameComponent (juce::FilenameComponent& component, juce::ComboBox* filenameBox,
                                           juce::Button* browseButton)
{
    const auto width = component.getWidth(), height = component.getHeight();
    // The browse button is square at the right end; for example, 200 by 17 gives a 17-wide button
    // at x 183 and a 183-wide box.
    const auto side = juce::jmin (width, height);
    if (browseButton != nullptr)
        browseButton->setBounds (width - side, 0, side, height);
    if (filenameBox != nullptr)
    {
        // Justification is reset only when it differs, so repeated layouts do not repaint the box
        // each time.
        if (filenameBox->getJustificationType() != juce::Justification::centred)
        {
            filenameBox->setJustificationType (juce::Justification::centred);
            filenameBox->repaint();
        }
        filenameBox->setBounds (0, 0, width - side, height);
    }
}
} // namespace Styles::Panel
