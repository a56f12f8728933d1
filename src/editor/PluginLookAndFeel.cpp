/*
 * Implements the plug-in's look. The constructor fills the colour table for the framework's
 * buttons, sliders, pop-up menus and combo boxes and for the bar-meter grid. The drawing overrides
 * mostly pass these colours to the shared Styles functions instead of the framework's own drawing.
 * Helpers in the anonymous namespace parse the lettering artwork, find the plug-in window a combo
 * box sits in, and paint a combo box's selected-item image. Fonts come from the embedded set first
 * and from the framework second. formatSliderValue and createLogoPath are static and need no
 * instance.
 */
#include "editor/PluginLookAndFeel.h"

#include "KestraEditorArtwork.h"
#include "toolkit/BasePeer.h"
#include "toolkit/EmbeddedFonts.h"
#include "toolkit/SliderDrawing.h"
#include "toolkit/StyleFunctions.h"
#include "toolkit/Styles.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace
{
const juce::Colour face (0xff1b2028);
const juce::Colour faceText (0xff8995a6);
const juce::Colour gridGrey (0xff3c3d43);

// Parses an SVG path string from the embedded artwork and moves it so its bounding box starts at
// the origin. This lets createLogoPath place the lettering using only the mark's width and height.
// The text is trimmed first, so whitespace around the data never reaches the parser.
juce::Path parseArtworkPath (const char* data, int size)
{
    auto path = juce::Drawable::parseSVGPath (juce::String::fromUTF8 (data, size).trim());
    const auto bounds = path.getBounds();
    path.applyTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY()));
    return path;
}

// The window that hosts the component: the nearest ancestor marked as a plug-in window.
juce::Component* findEnclosingWindow (juce::Component& component)
{
    // Starts at the parent, so a component that is itself a BasePeer is not returned; the result
    // is nullptr when no ancestor is a BasePeer.
    for (auto* parent = component.getParentComponent(); parent != nullptr;
         parent = parent->getParentComponent())
        if (dynamic_cast<vantor::BasePeer*> (parent) != nullptr)
            return parent;
    return nullptr;
}

// Draws the image of the selected item, if it has one, stretched over the box.
void drawSelectedItemImage (juce::Graphics& g, juce::ComboBox& box)
{
    auto* menu = box.getRootMenu();
    if (menu == nullptr)
        return;
    // Walks the root menu and its submenus (the true argument) and stops at the first item whose
    // id matches the selection; when no item matches, nothing is drawn.
    for (juce::PopupMenu::MenuItemIterator items (*menu, true); items.next();)
    {
        auto& item = items.getItem();
        if (item.itemID != box.getSelectedId())
            continue;
        if (auto* drawable = item.image.get())
        {
            // A drawable that has no size yet would give an empty snapshot, so it is first given
            // the box's bounds.
            if (drawable->getWidth() <= 0 || drawable->getHeight() <= 0)
                drawable->setBounds (box.getLocalBounds());
            const auto snapshot = drawable->createComponentSnapshot (drawable->getLocalBounds(), true, 1.0f);
            // Nothing is drawn when the snapshot failed or when none of the box lies inside the
            // clip region.
            if (snapshot.isValid() && !g.getClipBounds().isEmpty())
            {
                // Scales the snapshot to the box's size, then shifts it by half the difference
                // between the box and drawable sizes, using integer division: a 100×20 box with a
                // 50×10 drawable and snapshot scales by 2 and shifts by (25, 5).
                const auto transform =
                    juce::AffineTransform::scale ((float)box.getWidth() / (float)snapshot.getWidth(),
                                                  (float)box.getHeight() / (float)snapshot.getHeight())
                        .translated ((float)(box.getWidth() / 2 - drawable->getWidth() / 2),
                                     (float)(box.getHeight() / 2 - drawable->getHeight() / 2));
                g.drawImageTransformed (snapshot, transform);
            }
        }
        return;
    }
}
} // namespace

// referenceMarkColourId copies the kind-one mark colour through findColour, so that line must stay
// after the one that sets kindOneMarkColourId.
PluginLookAndFeel::PluginLookAndFeel()
{
    setColour (juce::TextButton::buttonColourId, face);
    setColour (juce::TextButton::textColourOffId, faceText);
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff9aa1b4));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xff000000));
    setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffffffff));
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xffffffff));
    setColour (juce::Slider::textBoxHighlightColourId, juce::Colour (0xffffffff));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xffffffff));
    setColour (juce::Slider::backgroundColourId, face);
    setColour (juce::PopupMenu::backgroundColourId, face);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Styles::darkenColour (face));
    setColour (juce::PopupMenu::highlightedTextColourId, faceText);
    setColour (juce::PopupMenu::textColourId, faceText);
    setColour (BarMeterGridView::kindOneMarkColourId, Styles::lightenColour (gridGrey));
    setColour (BarMeterGridView::hotZoneMarkColourId, juce::Colour (0xff2c2f36));
    setColour (BarMeterGridView::scaleMarkColourId, gridGrey);
    setColour (BarMeterGridView::referenceMarkColourId, findColour (BarMeterGridView::kindOneMarkColourId));
    setColour (BarMeterGridView::labelColourId, juce::Colour (0xff8f95a3));
    setColour (juce::ComboBox::outlineColourId, face);

    // Fonts resolved under an earlier default look would keep their old faces.
    juce::Typeface::clearTypefaceCache();
}

PluginLookAndFeel::~PluginLookAndFeel() = default;

// Embedded faces come first; when EmbeddedFonts returns a null pointer, the framework's V2 lookup
// decides.
juce::Typeface::Ptr PluginLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    if (auto embedded = vantor::EmbeddedFonts::getTypefaceForFont (font))
        return embedded;
    return juce::LookAndFeel_V2::getTypefaceForFont (font);
}

void PluginLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                              const juce::Colour& backgroundColour,
                                              bool shouldDrawButtonAsHighlighted, bool)
{
    Styles::drawButtonFace (g, button, backgroundColour, shouldDrawButtonAsHighlighted);
    Styles::drawHighlightFrame (g, button.getLocalBounds(), shouldDrawButtonAsHighlighted);
}

// The font size follows the button's height: a 25-pixel button gets an 18-pixel font.
juce::Font PluginLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return juce::Font ("lato", "regular", 0.72f * (float)buttonHeight);
}

// Measures in the same font that drawButtonText uses and rounds up, so a fractional width never
// cuts off the last glyph. The height argument is ignored; the button's real height is used
// instead.
int PluginLookAndFeel::getTextButtonWidthToFitText (juce::TextButton& button, int)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    return (int)std::ceil (font.getStringWidthFloat (button.getButtonText()));
}

void PluginLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                            : juce::TextButton::textColourOffId));
    g.setFont (getTextButtonFont (button, button.getHeight()));
    // The last argument lets drawText end the text with an ellipsis when it is too wide for the
    // button.
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

void PluginLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height,
                                                  juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    // Inset by 2.5 pixels on every side, so a 100×30 editor fills 95×25 starting at (2.5, 2.5);
    // jmax keeps the size at zero for editors narrower or shorter than 5 pixels.
    g.fillRect (juce::Rectangle<float> (2.5f, 2.5f, (float)juce::jmax (0, width - 5),
                                        (float)juce::jmax (0, height - 5)));
}

void PluginLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    // The one-pixel frame uses the menu's text colour at reduced alpha, so it follows any change
    // to the text colour.
    g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8)0x99));
    g.drawRect (0, 0, width, height, 1);
}

void PluginLookAndFeel::drawComboBox (juce::Graphics& g, int, int, bool, int buttonX, int buttonY,
                                      int buttonW, int buttonH, juce::ComboBox& box)
{
    // The image is painted first, so whatever Styles::drawComboBox paints lands on top of it.
    drawSelectedItemImage (g, box);
    Styles::drawComboBox (g, Styles::ComboBoxState::of (box, {buttonX, buttonY, buttonW, buttonH}));
}

juce::PopupMenu::Options PluginLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box,
                                                                            juce::Label& label)
{
    auto options = juce::LookAndFeel_V2::getOptionsForComboBoxPopupMenu (box, label);
    // findEnclosingWindow returns nullptr when the box is not inside a BasePeer, and that value is
    // passed on unchanged.
    return options.withParentComponent (findEnclosingWindow (box));
}

void PluginLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    if (!label.isBeingEdited())
    {
        // Unlike the framework's own labels, a disabled one keeps its full colour.
        const auto font = getLabelFont (label);
        g.setColour (label.findColour (juce::Label::textColourId));
        g.setFont (font);
        const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
        // The allowed line count is the text area's height divided by the font height, at least 1:
        // a 40-pixel area with a 14-pixel font allows 2 lines.
        g.drawFittedText (label.getText(), textArea, label.getJustificationType(),
                          juce::jmax (1, (int)((float)textArea.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }
    g.drawRect (label.getLocalBounds());
}

juce::String PluginLookAndFeel::formatSliderValue (double value, double interval)
{
    std::ostringstream out;
    // The classic locale keeps a dot as the decimal separator whatever the user's locale is.
    out.imbue (std::locale::classic());
    // The whole part of the interval gives the decimal count: with interval 2.0, 3.14159 prints as
    // 3.14. With an interval below 1 the default format is kept, and 3.14159 prints as 3.14159.
    const auto decimals = (int)interval;
    if (decimals >= 1)
        out << std::fixed << std::setprecision (decimals);
    out << (float)value;
    return out.str();
}

void PluginLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPos, float minSliderPos, float maxSliderPos,
                                          juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const auto interval = slider.getInterval();
    // A track without width puts every thumb at its start.
    auto positionOf = [x, width] (float pixel)
    { return width > 0 ? (pixel - (float)x) / (float)width : 0.0f; };

    juce::Array<float> positions;
    juce::StringArray texts;
    auto add = [&] (float pixel, double value)
    {
        positions.add (positionOf (pixel));
        texts.add (formatSliderValue (value, interval));
    };
    // Only the three horizontal styles get thumbs; any other style leaves positions and texts
    // empty.
    switch (style)
    {
    case juce::Slider::LinearHorizontal:
        add (sliderPos, slider.getValue());
        break;
    case juce::Slider::TwoValueHorizontal:
        add (minSliderPos, slider.getMinValue());
        add (maxSliderPos, slider.getMaxValue());
        break;
    case juce::Slider::ThreeValueHorizontal:
        add (minSliderPos, slider.getMinValue());
        add (sliderPos, slider.getValue());
        add (maxSliderPos, slider.getMaxValue());
        break;
    default:
        break;
    }

    juce::Array<juce::FillType> fills;
    // The loop uses <=, so there is one fill more than there are thumbs: two thumbs give three
    // fills, all in the slider's background colour.
    for (int i = 0; i <= positions.size(); ++i)
        fills.add (juce::FillType (slider.findColour (juce::Slider::backgroundColourId)));

    const auto start = slider.getMinimum();
    // jmax keeps the end label from going below the start label when the slider's maximum is less
    // than its minimum.
    const auto end = juce::jmax (start, slider.getMaximum());
    Styles::drawLinearSlider (g, slider.getLocalBounds(), {x, y, width, height}, positions, texts,
                              formatSliderValue (start, interval), formatSliderValue (end, interval), fills,
                              slider.isEnabled());
}

juce::Slider::SliderLayout PluginLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    // The track is inset 40 pixels on each side: a 300-pixel slider gets a 220-pixel track
    // starting at x 40, and a slider narrower than 80 pixels gets a zero-width track.
    layout.sliderBounds = {40, 0, juce::jmax (0, slider.getWidth() - 80), juce::jmax (0, slider.getHeight())};
    return layout;
}

juce::Font PluginLookAndFeel::getGridFont()
{
    // The font is built at size 14 and then set to a height of 12.
    return juce::Font ("lato", "medium", 14.0f).withHeight (12.0f);
}

juce::BorderSize<float> PluginLookAndFeel::getGridMargins()
{
    // 16 units of margin on all four sides.
    return juce::BorderSize<float> (16.0f);
}

juce::Path PluginLookAndFeel::createLogoPath (int kind)
{
    auto logo = Styles::createLogoEmblemPath();
    if (kind == 2)
        return logo;

    auto lettering =
        parseArtworkPath (KestraEditorArtwork::LogoLettering_txt, KestraEditorArtwork::LogoLettering_txtSize);
    // The lettering path starts at the origin, so the mark's size alone places it. For kind 0, a
    // 40-unit-high mark with 20-unit-high letters shifts the letters right by the mark's width
    // plus the gap and down by 10.
    const auto mark = logo.getBounds();
    const auto letters = lettering.getBounds();
    constexpr float gap = 10.0f;
    if (kind == 0)
        lettering.applyTransform (juce::AffineTransform::translation (
            mark.getWidth() + gap, (mark.getHeight() - letters.getHeight()) / 2.0f));
    else if (kind == 1)
        lettering.applyTransform (juce::AffineTransform::translation (
            (mark.getWidth() - letters.getWidth()) / 2.0f, mark.getHeight() + gap));
    // For any kind other than 0 and 1 the lettering is not moved, so it is added at the origin.
    logo.addPath (lettering);
    return logo;
}
