/*
 * Lays out a header row above optional content and runs the hide callbacks when closed. The
 * constructor builds the title label, a close button and an optional icon from a Header, using a
 * default one when none is given. resized puts the close button and the icon in the same square at
 * the right end of the header row. createWarning builds a panel that cannot be closed by hand,
 * with a warning icon over an InternalDialog whose buttons click the close button afterwards.
 */
#include "toolkit/HideableDialogPanel.h"

#include "toolkit/EmbeddedFonts.h"
#include "toolkit/Styles.h"

namespace
{
juce::Font titleFont()
{
    return juce::Font (vantor::EmbeddedFonts::getLatoTypeface ("light")).withHeight (30.0f);
}
} // namespace

HideableDialogPanel::HideableDialogPanel (std::unique_ptr<Header> headerToUse,
                                          std::unique_ptr<juce::Component> body)
    : header (std::move (headerToUse)), content (std::move (body))
{
    // The default header has an empty title, no icon and a close button, so the code below can use
    // header without checks.
    if (header == nullptr)
        header = std::make_unique<Header>();
    const auto title = juce::String::fromUTF8 (header->title.c_str());
    titleLabel.setName (title);
    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setFont (titleFont());
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (0xff8f95a3));
    titleLabel.setEditable (false);
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (titleLabel);

    const auto normal = Styles::createCrossDrawable (30.0f, false, false);
    const auto over = Styles::createCrossDrawable (30.0f, true, false); // white
    const auto down = Styles::createCrossDrawable (30.0f, false, true); // framed
    // DrawableButton keeps its own copies of the images, so the local drawables may go out of
    // scope.
    closeButton.setImages (normal.get(), over.get(), down.get());
    // Escape clicks the button, which runs the hide callbacks like a mouse click.
    closeButton.addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
    closeButton.onClick = [this] { notifyClose(); };
    addChildComponent (closeButton);
    // The button is added hidden and shown only for a closable header.
    closeButton.setVisible (header->closable);

    if (header->icon != nullptr)
        addAndMakeVisible (*header->icon);
    if (content != nullptr)
        addAndMakeVisible (*content);
}

HideableDialogPanel::HideableDialogPanel (std::string title, std::unique_ptr<juce::Component> body)
    : HideableDialogPanel (std::make_unique<Header> (Header{std::move (title), nullptr, true}),
                           std::move (body))
{
}

void HideableDialogPanel::notifyClose()
{
    CallbackEntry<void()>::notifyAll (hideCallbacks);
}

void HideableDialogPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b2028));
}

void HideableDialogPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    // The header row is 44 px high, or the whole height if the panel is shorter.
    const int headerHeight = std::min (h, 44);
    const int side = std::min (w, headerHeight);
    const int d = juce::roundToInt (titleFont().getHeight());
    // For a 300 x 200 panel: headerHeight 44, side 44, d 30, so the square is 30 x 30 at (263, 7)
    // and the title gets the first 256 px.
    const juce::Rectangle<int> square (w - side + (side - d) / 2, (headerHeight - d) / 2, d, d);
    closeButton.setBounds (square);
    if (header->icon != nullptr)
        header->icon->setBounds (square);
    titleLabel.setBounds (0, 0, w - side, headerHeight);
    // The content fills everything below the header row.
    if (content != nullptr)
        content->setBounds (0, headerHeight, w, h - headerHeight);
}

std::unique_ptr<HideableDialogPanel> HideableDialogPanel::createWarning (DialogContent content)
{
    auto header = std::make_unique<Header>();
    header->title = content.title;
    header->icon =
        Styles::createIconButton (Styles::createWarningPath(), juce::FillType (juce::Colour (0xff8f95a3)));
    header->closable = false;

    auto body = std::make_unique<Dialog::InternalDialog> (content.text, content.buttons);
    // Kept before the body's ownership moves into the panel, so afterAction can still be set on
    // it.
    auto* dialog = body.get();
    auto panel = std::make_unique<HideableDialogPanel> (std::move (header), std::move (body));
    dialog->afterAction = [weak = juce::Component::SafePointer<HideableDialogPanel> (panel.get())]
    {
        // Closing may delete the panel: it runs after the button's own click has finished.
        if (auto* p = weak.getComponent())
            p->closeButton.triggerClick();
    };
    return panel;
}
