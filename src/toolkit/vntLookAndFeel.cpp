/*
 * A dark look-and-feel that supplies embedded typefaces, falling back to LookAndFeel_V3 for fonts
 * it doesn't serve. It draws its own combo boxes, popup menu items, buttons, text editors,
 * scrollbars and rotary sliders, and paints information panels and message dialogs. The
 * constructor loads the typefaces, renders the dialog icons into a four-slot array indexed through
 * dialogIconSlot, and writes the base colour table. Several routines take their shade and outline
 * colours from the styles member's current or enabled/disabled appearance. The version text layout
 * is built lazily on first request and kept from then on.
 */
#include "toolkit/vntLookAndFeel.h"

#include "toolkit/EmbeddedFonts.h"
#include "toolkit/LabelWithoutTextEditorPopup.h"
#include "toolkit/ToolkitArtwork.h"

#ifndef KESTRA_VERSION_MAJOR
// Builds that don't define the version numbers get 0 for each, so the version text still compiles
// and reads 0.0.0.
#define KESTRA_VERSION_MAJOR 0
#define KESTRA_VERSION_MINOR 0
#define KESTRA_VERSION_PATCH 0
#endif

namespace vantor
{
namespace
{
// The two panel colours are equal, so the background gradient paints as a flat fill; the shadow
// gradient still varies because its ends get different brightness.
const juce::Colour panelTopColour (0xff333333);
const juce::Colour panelBottomColour (0xff333333);
const juce::Colour insetShadeColour (0xff171817);
// Same value as Styles::variantFactor.
constexpr float towardsWhite = 0.71428573f;

// Packs the dialog types 0, 1, 2 and 4, which have a gap, into slots 0 to 3 of the icon array. -1
// marks types without an icon, and callers must check for it before indexing.
int dialogIconSlot (int dialogType)
{
    switch (dialogType)
    {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
        return 2;
    case 4:
        return 3;
    default:
        return -1;
    }
}

juce::Colour mapChannels (juce::Colour c, float (*f) (float))
{
    auto channel = [f] (juce::uint8 v)
    { return (juce::uint8)juce::jlimit (0, 255, juce::roundToInt (f (v))); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
{
    return centre.getPointOnCircumference (radius, angle);
}
} // namespace

// Any typeface may be null if loading fails. The version font then uses the default typeface at
// 11, and getTypefaceForFont skips null faces.
vntLookAndFeel::vntLookAndFeel()
    : thinTypeface (EmbeddedFonts::getRobotoTypeface ("thin")),
      lightTypeface (EmbeddedFonts::getRobotoTypeface ("light")),
      regularTypeface (EmbeddedFonts::getRobotoTypeface ("regular")),
      mediumTypeface (EmbeddedFonts::getRobotoTypeface ("medium")),
      boldTypeface (EmbeddedFonts::getRobotoTypeface ("bold")),
      versionFont (regularTypeface != nullptr ? juce::Font (regularTypeface).withHeight (11.0f)
                                              : juce::Font (11.0f)),
      informationPicture (ToolkitArtwork::createInformationPicture()), logo (ToolkitArtwork::createLogo())
{
    // Each of the four types has its own slot, so every slot is filled exactly once.
    for (int type : {0, 1, 2, 4})
        dialogIcons[(size_t)dialogIconSlot (type)] = ToolkitArtwork::createDialogIcon (type);

    // A plain, dark look.
    const std::pair<int, juce::uint32> colours[] = {
        {juce::PopupMenu::backgroundColourId, 0xff2b2b2b},
        {juce::PopupMenu::textColourId, 0xffd0d0d0},
        {juce::PopupMenu::highlightedBackgroundColourId, 0xff4a4a4a},
        {juce::PopupMenu::highlightedTextColourId, 0xffffffff},
        {juce::Label::textColourId, 0xfff1f1f1},
        {juce::ComboBox::textColourId, 0xfff1f1f1},
        {juce::TextEditor::textColourId, 0xfff1f1f1},
        {juce::TextButton::textColourOffId, 0xfff1f1f1},
        {juce::TextButton::textColourOnId, 0xffffffff},
        {juce::ToggleButton::textColourId, 0xfff1f1f1},
        {juce::ScrollBar::thumbColourId, 0xff666666},
        {juce::Slider::backgroundColourId, 0xff222222},
        {juce::Slider::trackColourId, 0xff3a9c5a},
        {juce::Slider::thumbColourId, 0xfff1f1f1},
        {juce::Slider::textBoxTextColourId, 0xfff1f1f1},
    };
    // These colours go into this look-and-feel's own table, so they apply to components using it
    // that haven't set their own.
    for (const auto& [id, colour] : colours)
        setColour (id, juce::Colour (colour));
}

vntLookAndFeel::~vntLookAndFeel() = default;

juce::Typeface::Ptr vntLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    const auto name = font.getTypefaceName();
    // Only fonts asking for the embedded family or the default sans-serif name get embedded faces.
    // Styles match ignoring case, and any other style, including an empty one, takes the regular
    // face.
    if (name == "Roboto" || name == juce::Font::getDefaultSansSerifFontName())
    {
        const auto style = font.getTypefaceStyle();
        juce::Typeface::Ptr face = regularTypeface;
        if (style.equalsIgnoreCase ("thin"))
            face = thinTypeface;
        else if (style.equalsIgnoreCase ("light"))
            face = lightTypeface;
        else if (style.equalsIgnoreCase ("bold"))
            face = boldTypeface;
        else if (style.equalsIgnoreCase ("medium"))
            face = mediumTypeface;
        // A face that failed to load falls through to the base class instead of being returned as
        // null.
        if (face != nullptr)
            return face;
    }
    return juce::LookAndFeel_V3::getTypefaceForFont (font);
}

juce::Font vntLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // The font height follows the box; e.g. a 25-pixel box gives 20.
    return juce::Font (0.8f * (float)box.getHeight());
}

void vntLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label sits one pixel down, is one less than the box height, and leaves a strip on the
    // right 80 % of that height wide for the arrow. E.g. a 100 × 25 box gives a label at 0, 1
    // sized 81 × 24; a box narrower than the strip gives width 0.
    const int b = std::max (0, box.getHeight() - 1);
    const int c = (int)(0.8f * (float)b);
    label.setBounds (0, 1, box.getWidth() - std::min (box.getWidth(), c), b);
    label.setFont (getComboBoxFont (box));
    label.setColour (juce::Label::textColourId, findColour (juce::Label::textColourId));
}

juce::Label* vntLookAndFeel::createComboBoxTextBox (juce::ComboBox&)
{
    // The combo box takes ownership of this label. It has no border, so the bounds set in
    // positionComboBoxText are the text area itself.
    auto* label = new juce::Label ({}, {});
    label->setBorderSize ({});
    return label;
}

void vntLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                        bool, bool isHighlighted, bool isTicked, bool,
                                        const juce::String& text, const juce::String&,
                                        const juce::Drawable* icon, const juce::Colour*)
{
    auto inner = area.reduced (4);
    auto textArea = inner;
    // Highlighted and ticked items share the highlighted text colour. No tick mark and no
    // highlighted background are drawn here.
    g.setColour (findColour ((isHighlighted || isTicked) ? juce::PopupMenu::highlightedTextColourId
                                                         : juce::PopupMenu::textColourId));
    if (icon != nullptr)
    {
        // The icon fills a square at the left as tall as the item, shrunk to fit but never
        // enlarged. The text starts after it plus a gap of up to 4 pixels; e.g. a 200 × 16 inner
        // area starts the text 20 pixels in.
        const int side = std::min (inner.getWidth(), inner.getHeight());
        auto square = inner.withWidth (side).toFloat();
        icon->drawWithin (
            g, square, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        textArea = inner.withTrimmedLeft (side + std::min (4, inner.getWidth() - side));
    }
    if (isSeparator)
    {
        // A separator is a 1-pixel line at mid-height in the text colour, from the text start to
        // the right edge.
        const int width = inner.getRight() - textArea.getX();
        if (width > 0)
            g.fillRect (textArea.getX(), inner.getY() + inner.getHeight() / 2, width, 1);
        return;
    }
    g.setFont (getPopupMenuFont());
    // Text that does not fit is cut off, not shortened with an ellipsis.
    g.drawText (text, textArea, juce::Justification::centredLeft, false);
}

void vntLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                           bool highlighted, bool down)
{
    // The button's background colour is not used; buttons get only the outline and the inset
    // shading.
    drawControlOutline (g, button, highlighted, down);
    drawInsetShading (g, {1.0f, 1.0f, (float)button.getWidth() - 2.0f, (float)button.getHeight() - 2.0f},
                      4.0f);
}

void vntLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height,
                                            juce::TextEditor& editor)
{
    // The editor's outline brightens while the mouse is over the editor itself, not its children,
    // and never takes the pressed colour.
    drawControlOutline (g, editor, editor.isMouseOver (false), false);
    drawInsetShading (g, {1.0f, 1.0f, (float)width - 2.0f, (float)height - 2.0f}, 4.0f);
}

void vntLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int, int, juce::TextEditor& editor)
{
    // The fill comes from the styles member's current appearance, not from the editor's colour
    // table.
    g.setColour (styles.current().enabled.fillColour);
    g.fillRect (0, 0, editor.getWidth(), editor.getHeight());
}

void vntLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int, int width, int,
                                    bool isVertical, int thumbStart, int thumbSize, bool isMouseOver,
                                    bool isMouseDown)
{
    // Horizontal scrollbars draw nothing.
    if (!isVertical)
        return;
    auto colour = scrollbar.findColour (juce::ScrollBar::thumbColourId);
    if (isMouseOver || isMouseDown)
        colour = lighten (colour);
    g.setColour (colour);
    // The thumb is inset 2 pixels on each side, and widths under 4 give an empty thumb.
    g.fillRect (x + 2, thumbStart, std::max (0, width - 4), std::max (0, thumbSize));
}

void vntLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                       float startAngle, float endAngle, juce::Slider& slider)
{
    // The dial is the largest square at the area's top-left, offset by half a pixel; e.g. a 60 ×
    // 40 area gives u 39 and radius 19.5.
    const float u = (float)std::max (0, std::min (width, height) - 1);
    const float radius = u / 2.0f;
    const float left = (float)x + 0.5f, top = (float)y + 0.5f;
    const juce::Point<float> centre (left + radius, top + radius);
    // Positions 0 to 1 map linearly onto the start to end angles.
    const float angle = startAngle + position * (endAngle - startAngle);
    const bool enabled = slider.isEnabled();

    auto segment = [&] (float from, float to)
    {
        juce::Path p;
        // Each segment is a piece of ring whose inner radius is 70 % of the outer one.
        p.addPieSegment (left, top, u, u, from, to, 0.7f);
        return p;
    };
    auto ring = segment (startAngle, endAngle);
    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    g.fillPath (ring);
    g.setColour (slider.findColour (juce::Slider::trackColourId));
    g.fillPath (segment (startAngle, angle));
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    // The thumb is a sliver 0.05 radians wide after the value angle, cut off at the end angle, so
    // at full position it has no width.
    g.fillPath (segment (angle, std::min (endAngle, angle + 0.05f)));

    // The two radial gradients darken the ring's inner and outer edges with the appearance's top
    // shade. They are skipped at zero radius, where a gradient would have no extent.
    if (radius > 0.0f)
    {
        const auto shade = styles.getAppearance (enabled).topShadeColour;
        juce::ColourGradient inner (shade, centre, juce::Colours::transparentBlack,
                                    centre.translated (radius, 0.0f), true);
        // Full shade from the centre out to 0.7 of the radius, where the ring begins, then clear
        // by 0.757, so only the ring's inner edge is darkened.
        inner.addColour (0.7, shade);
        inner.addColour (0.757, juce::Colours::transparentBlack);
        g.setGradientFill (inner);
        g.fillPath (ring);
        // The outer gradient sits one pixel lower, stays clear up to 0.886 of the radius and then
        // rises to the full shade at the rim.
        const auto lower = centre.translated (0.0f, 1.0f);
        juce::ColourGradient outer (juce::Colours::transparentBlack, lower, shade,
                                    lower.translated (radius, 0.0f), true);
        outer.addColour (0.886, juce::Colours::transparentBlack);
        g.setGradientFill (outer);
        g.fillPath (ring);
    }

    juce::Path outline;
    // The outline runs from the inner radius out to the rim at the start angle, along the rim to
    // the end angle, then back in; the inner arc is not stroked.
    outline.startNewSubPath (onCircle (centre, 0.7f * radius, startAngle));
    outline.lineTo (onCircle (centre, radius, startAngle));
    outline.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, startAngle, endAngle, false);
    outline.lineTo (onCircle (centre, 0.7f * radius, endAngle));
    const auto a = styles.getAppearance (enabled);
    // Hover shows the appearance's down colour and otherwise its highlighted colour; disabled
    // sliders never show the hover colour.
    g.setColour (enabled && slider.isMouseOver (true) ? a.downOutlineColour : a.highlightedOutlineColour);
    g.strokePath (outline, juce::PathStrokeType (a.outlineThickness));

    g.setColour (slider.findColour (juce::Slider::textBoxTextColourId));
    // The unit text comes from the slider's "unit" property, and a missing property gives an empty
    // string.
    g.drawText (slider.getProperties()["unit"].toString(), slider.getLocalBounds(),
                juce::Justification::centredBottom, true);
}

juce::Label* vntLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The slider takes ownership of the label. The label ignores clicks on itself, so clicks on
    // the text fall through to the slider beneath.
    auto* label = new LabelWithoutTextEditorPopup();
    label->setBorderSize ({});
    label->setColour (juce::Label::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    label->setJustificationType (juce::Justification::centred);
    label->setInterceptsMouseClicks (false, true);
    return label;
}

juce::Slider::SliderLayout vntLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    const int s = std::min (slider.getWidth(), slider.getHeight());
    const int h = slider.getHeight();
    juce::Slider::SliderLayout layout;
    layout.sliderBounds = {0, 0, s, s};
    // The text box is the dial square inset by 20 % of the slider's height across and 23 % down.
    // E.g. a 50 × 50 slider gives a box at 10, 11 sized 30 × 28.
    const int dx = (int)(0.2f * (float)h), dy = (int)(0.23f * (float)h);
    layout.textBoxBounds = {dx, dy, std::max (0, s - 2 * dx), std::max (0, s - 2 * dy)};
    return layout;
}

void vntLookAndFeel::drawInformationsPanel (juce::Graphics& g, juce::Component& content, bool showVersion)
{
    const int W = content.getWidth(), H = content.getHeight();
    // w and h are the content area inside 30-pixel side margins and 20-pixel top and bottom
    // margins, clamped at zero.
    const float w = (float)std::max (0, W - 60), h = (float)std::max (0, H - 40);

    if (informationPicture != nullptr)
    {
        const auto pixels = informationPicture->getFirstImage();
        // The picture is stored at double resolution, so it is drawn at half its pixel size,
        // right-aligned to the margin and narrowed if wider than the content. E.g. a 160 × 90
        // image is drawn 80 × 45 at the top right.
        const float m = std::min (w, (float)pixels.getWidth() / 2.0f);
        informationPicture->drawFirstImage (g, 0,
                                            {w + 30.0f - m, 20.0f, m, (float)pixels.getHeight() / 2.0f});
    }
    if (logo != nullptr)
    {
        const float boxW = std::min (w, 101.0f), boxH = std::min (h, 41.0f);
        // The logo box, at most 101 × 41, is right-aligned. Its bottom sits one version-font
        // height above the bottom margin.
        const float bottom = h + 20.0f - versionFont.getHeight();
        logo->drawWithin (g, {w + 30.0f - boxW, bottom - boxH, boxW, boxH}, juce::RectanglePlacement::centred,
                          1.0f);
    }
    // Texts are drawn only when the content is an InformationsContent. The bottom text is aligned
    // to the bottom margin, and each layout gets at most the available height.
    if (auto* texts = dynamic_cast<InformationsContent*> (&content))
    {
        const auto& bottomText = texts->getBottomTextLayout();
        const float v = std::min (h, bottomText.getHeight());
        bottomText.draw (g, {30.0f, h + 20.0f - v, w, v});
        const auto& topText = texts->getTopTextLayout();
        topText.draw (g, {30.0f, 20.0f, w, std::min (h, topText.getHeight())});
    }
    if (showVersion)
        getVersionLayout().draw (g, {30.0f, 75.0f, (float)std::max (0, W - 60), 25.0f});
}

juce::Image vntLookAndFeel::getDialogIcon (int dialogType) const
{
    const int slot = dialogIconSlot (dialogType);
    // Types without a slot give an invalid image, which the dialog methods treat as no icon.
    return slot < 0 ? juce::Image() : dialogIcons[(size_t)slot];
}

juce::Rectangle<int> vntLookAndFeel::getDialogTextArea (const juce::Component& dialog, int dialogType) const
{
    const auto icon = getDialogIcon (dialogType);
    // The text starts 23 pixels plus half the icon's pixel width in, matching the half-size icon,
    // and ends 20 pixels from the right. E.g. a 64-pixel icon in a 300-wide dialog gives x 55 and
    // width 225.
    const int x = 23 + (icon.isValid() ? icon.getWidth() / 2 : 0);
    return {x, 10, std::max (0, std::max (0, dialog.getWidth() - 40) - x + 20),
            std::max (0, dialog.getHeight() - 20)};
}

juce::Rectangle<float> vntLookAndFeel::drawDialogContent (juce::Graphics& g, const juce::Component& dialog,
                                                          int dialogType, const juce::AttributedString& text)
{
    const auto icon = getDialogIcon (dialogType);
    const float iw = icon.isValid() ? (float)icon.getWidth() : 0.0f;
    const float ih = icon.isValid() ? (float)icon.getHeight() : 0.0f;
    const float W = (float)dialog.getWidth(), H = (float)dialog.getHeight();
    // E is the text's right edge, 20 pixels in from the dialog's right side, or at 20 for a very
    // narrow dialog.
    const float E = std::max (0.0f, W - 40.0f) + 20.0f;

    juce::TextLayout layout;
    // The layout wraps to the room right of the icon with practically no height limit, and T sums
    // the line heights to get the text's total height.
    layout.createLayout (text, std::max (0.0f, E - iw / 2.0f - 30.0f), 1.0e7f);
    float T = 0.0f;
    for (int i = 0; i < layout.getNumLines(); ++i)
        T += layout.getLine (i).getLineBoundsY().getLength();

    float iconY = 10.0f, textTop = 10.0f;
    // Whichever is shorter, the text or the half-size icon, is centred vertically against the
    // other, rounded to whole pixels. E.g. text 52 high beside a 32-high icon puts the icon at y
    // 20 and the text at 10.
    if (T > ih / 2.0f)
        iconY = 10.0f + (float)juce::roundToInt ((T - ih / 2.0f) / 2.0f);
    else
        textTop = 10.0f + (float)juce::roundToInt ((ih / 2.0f - T) / 2.0f);

    const float x = iw / 2.0f + 20.0f;
    juce::Rectangle<float> textArea (x, textTop, std::max (0.0f, E - x),
                                     std::max (0.0f, std::min (T, H - 10.0f - textTop)));
    if (icon.isValid())
        g.drawImageTransformed (icon, juce::AffineTransform::scale (0.5f).translated (20.0f, iconY));
    layout.draw (g, textArea);
    return textArea;
}

juce::StringArray vntLookAndFeel::getVersionTexts()
{
    // The architecture label depends only on pointer size: 8-byte pointers read x64, anything else
    // x86.
    const juce::String architecture = sizeof (void*) == 8 ? "x64" : "x86";
    const juce::String buildTag; // empty
    // The two texts are appended one after the other; the second starts with a line break, so the
    // date gets its own line.
    return {"Version: " + juce::String (KESTRA_VERSION_MAJOR) + "." + juce::String (KESTRA_VERSION_MINOR) +
                "." + juce::String (KESTRA_VERSION_PATCH) + " (" + buildTag + ")" + " - " + architecture,
            "\nDate: " + juce::Time::getCompilationDate().formatted ("%d-%m-%Y")};
}

const juce::TextLayout& vntLookAndFeel::getVersionLayout()
{
    // Colour, font and texts are fixed, so the layout is built once on first request and reused.
    if (versionLayout == nullptr)
    {
        const juce::Colour colour (0xff9c9c9c);
        const auto font = versionFont.withHeight (11.0f);
        juce::AttributedString text;
        for (const auto& part : getVersionTexts())
            text.append (part, font, colour);
        versionLayout = std::make_unique<juce::TextLayout>();
        versionLayout->createLayout (text, 1000.0f);
    }
    return *versionLayout;
}

void vntLookAndFeel::fillPanelBackground (juce::Graphics& g, int width, int height)
{
    g.setGradientFill (
        juce::ColourGradient (panelTopColour, 0.0f, 0.0f, panelBottomColour, 0.0f, (float)height, false));
    g.fillRoundedRectangle (0.0f, 0.0f, (float)width, (float)height, 6.0f);
}

void vntLookAndFeel::drawPanelShadow (juce::Graphics& g, int width, int height)
{
    // The shadow runs from the bottom colour at half brightness at the top to the top colour at
    // 0.1 brightness at the bottom, stroked as a half-pixel line just inside the bounds.
    g.setGradientFill (juce::ColourGradient (panelBottomColour.withBrightness (0.5f), 0.0f, 0.0f,
                                             panelTopColour.withBrightness (0.1f), 0.0f, (float)height,
                                             false));
    juce::Path p;
    p.addRoundedRectangle (0.5f, 0.5f, (float)std::max (0, width - 1), (float)std::max (0, height - 1), 6.0f);
    g.strokePath (p, juce::PathStrokeType (0.5f, juce::PathStrokeType::curved));
}

juce::Colour vntLookAndFeel::getControlOutlineColour (bool down, bool highlighted)
{
    // Pressed wins over highlighted.
    return juce::Colour (down ? 0xfff1f1f1 : (highlighted ? 0xffa5a5a5 : 0xff666666));
}

void vntLookAndFeel::drawControlOutline (juce::Graphics& g, juce::Component& c, bool highlighted, bool down)
{
    g.setColour (getControlOutlineColour (down, highlighted));
    // Stroking on the half pixel makes the 1-pixel line cover whole pixels; the corners are
    // rounded with radius 4.
    g.strokePath (createRoundedRectanglePath ({0.5f, 0.5f, (float)std::max (0, c.getWidth() - 1),
                                               (float)std::max (0, c.getHeight() - 1)},
                                              4.0f),
                  juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void vntLookAndFeel::drawInsetShading (juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius)
{
    // Empty or inverted areas draw nothing.
    if (r.getWidth() <= 0.0f || r.getHeight() <= 0.0f)
        return;
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    juce::Path topBand;
    // The top band is a 5-pixel strip along the top edge. It fades from the shade at 0x99 alpha to
    // clear and then has its corners rounded with the corner radius.
    topBand.startNewSubPath (x + 0.5f, y + 5.5f);
    topBand.lineTo (x + 0.5f, y + 0.5f);
    topBand.lineTo (x + 0.5f + std::max (0.0f, w - 1.0f), y + 0.5f);
    topBand.lineTo (x + 0.5f + std::max (0.0f, w - 1.0f), y + 5.5f);
    topBand.closeSubPath();
    g.setGradientFill (juce::ColourGradient (insetShadeColour.withAlpha ((juce::uint8)0x99), 0.0f, y + 0.5f,
                                             juce::Colours::transparentBlack, 0.0f, y + 5.5f, false));
    g.fillPath (topBand.createPathWithRoundedCorners (cornerRadius));

    // The side bands are 3 pixels wide, or the whole width if narrower, with shade at 0x33 alpha
    // toward the outer edge: the right band darkens rightwards, the left band leftwards.
    const float band = std::min (3.0f, w);
    const auto sideColour = insetShadeColour.withAlpha ((juce::uint8)0x33);
    juce::Path right =
        createRoundedRectanglePath ({x + w - band, y + 1.0f, band, std::max (0.0f, h - 1.0f)}, cornerRadius);
    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, x + w - band, 0.0f, sideColour,
                                             x + w, 0.0f, false));
    g.fillPath (right);
    juce::Path left =
        createRoundedRectanglePath ({x, y + 1.0f, band, std::max (0.0f, h - 1.0f)}, cornerRadius);
    g.setGradientFill (
        juce::ColourGradient (sideColour, x, 0.0f, juce::Colours::transparentBlack, x + band, 0.0f, false));
    g.fillPath (left);
}

juce::Path vntLookAndFeel::createRoundedRectanglePath (juce::Rectangle<float> area, float cornerRadius)
{
    juce::Path p;
    p.addRoundedRectangle (area, cornerRadius);
    return p;
}

juce::Colour vntLookAndFeel::lighten (juce::Colour c)
{
    return mapChannels (c, [] (float v) { return 255.0f - (255.0f - v) * towardsWhite; });
}

juce::Colour vntLookAndFeel::darken (juce::Colour c)
{
    return mapChannels (c, [] (float v) { return v * towardsWhite; });
}

void vntLookAndFeel::setInformationText (int index, const juce::String& text)
{
    // Out-of-range indices are ignored when setting and give an empty string when getting.
    if (juce::isPositiveAndBelow (index, (int)informationTexts.size()))
        informationTexts[(size_t)index] = text;
}

juce::String vntLookAndFeel::getInformationText (int index) const
{
    return juce::isPositiveAndBelow (index, (int)informationTexts.size()) ? informationTexts[(size_t)index]
                                                                          : juce::String();
}

} // namespace vantor
