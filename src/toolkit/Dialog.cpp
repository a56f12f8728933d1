/*
 * The constructor sets title and message in Roboto Light and sizes the panel from their width.
 * addButton and setCustomComponent can enlarge it. resized lays a button row along the bottom and
 * fits the height to the title, message and custom component within the display. paint draws the
 * title, through the toolkit look when present, and the message above the button row. Each
 * button's component ID holds its result as an integer, which is passed to close on a click.
 */
#include "toolkit/Dialog.h"

#include "toolkit/EmbeddedFonts.h"
#include "toolkit/vntLookAndFeel.h"

namespace vantor
{
namespace
{
juce::Font robotoLight (float height)
{
    return juce::Font (EmbeddedFonts::getRobotoTypeface ("light")).withHeight (height);
}

// Lays the text out at a width of at least 1 px and rounds the height up to whole pixels.
int layoutHeight (const juce::AttributedString& s, float width)
{
    juce::TextLayout layout;
    layout.createLayout (s, std::max (1.0f, width));
    return (int)std::ceil (layout.getHeight());
}
} // namespace

Dialog::Dialog (const juce::String& titleText, const juce::String& messageText, int dialogType,
                juce::Component* targetComponent)
    : Panel ({0, 0, 200, 100}, targetComponent), type (dialogType)
{
    setName ("Dialog");
    title.setJustification (juce::Justification::centredTop);
    title.append (titleText, robotoLight (18.0f), juce::Colour (0xfff1f1f1));
    if (messageText.isNotEmpty())
    {
        message.setJustification (juce::Justification::centred);
        message.append (messageText, robotoLight (15.0f), juce::Colour (0xffcdcdcd));
    }
    // Title and message are measured together at title size with 1000 px of room, so the wider
    // line sets the inner width, never below 200. A 340 px title gives bounds 380 wide (20 px on
    // each side) and 20 px taller than the current height.
    juce::AttributedString measure;
    measure.append (titleText + "\n" + messageText, robotoLight (18.0f));
    juce::TextLayout layout;
    layout.createLayout (measure, 1000.0f);
    const int innerWidth = std::max (200, (int)std::ceil (layout.getWidth()));
    requestedBounds = juce::Rectangle<int> (-20, -10, innerWidth + 40, getHeight() + 20);
    setBounds (requestedBounds);
}

Dialog::~Dialog()
{
    for (auto* b : buttons)
        b->removeListener (this);
}

juce::TextButton* Dialog::addButton (const juce::String& text, int resultValue)
{
    auto* button = buttons.add (new juce::TextButton (text));
    button->setComponentID (juce::String (resultValue));
    button->setColour (juce::TextButton::textColourOffId, juce::Colour (0xfff1f1f1));
    button->addListener (this);
    addAndMakeVisible (button);
    resized();
    return button;
}

void Dialog::setCustomComponent (std::unique_ptr<juce::Component> component)
{
    customComponent = std::move (component);
    if (customComponent != nullptr)
    {
        addAndMakeVisible (*customComponent);
        // The dialog only grows to fit the component plus the 40 px and 20 px margins. It never
        // shrinks here.
        requestedBounds.setSize (std::max (requestedBounds.getWidth(), customComponent->getWidth() + 40),
                                 std::max (requestedBounds.getHeight(), customComponent->getHeight() + 20));
        setSize (requestedBounds.getWidth(), requestedBounds.getHeight());
    }
}

Dialog* Dialog::showMessage (const juce::String& titleText, const juce::String& messageText, int dialogType,
                             juce::Component* targetComponent, std::function<void (int)> onResultToUse)
{
    Dialog* dialog = nullptr;
    auto make = [&]
    {
        dialog = new Dialog (titleText, messageText, dialogType, targetComponent);
        if (dialogType == 0 || dialogType == 2)
            dialog->addButton ("OK", 1);
        dialog->onResult = std::move (onResultToUse);
        dialog->show();
    };
    // Off the message thread the creation is posted and the caller blocks until it has run, so the
    // new dialog's pointer can be returned.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        make();
    else
    {
        juce::WaitableEvent done;
        juce::MessageManager::callAsync (
            [&]
            {
                make();
                done.signal();
            });
        done.wait();
    }
    return dialog;
}

void Dialog::resized()
{
    const int W = getWidth(), H = getHeight();
    const int w = std::max (W - 40, 0), v = std::max (H - 20, 0);
    // The button row is at most 21 px high and ends 10 px above the bottom. With a height of 120:
    // v = 100, b = 21 and rowY = 89.
    const int b = std::min (v, 21);
    const int rowY = v - b + 10;
    if (!buttons.isEmpty())
    {
        // All buttons share one width: the widest fitting text, at least 60, minus 10. Each is
        // centred in an equal slot of the inner width and moved 5 px right. With w = 200, two
        // buttons and a widest of 70: slot 100, width 60, x = 45 and 145.
        int widest = 60;
        for (auto* button : buttons)
            widest = std::max (widest, getLookAndFeel().getTextButtonWidthToFitText (*button, b));
        widest -= 10;
        const int slot = juce::roundToInt ((double)w / buttons.size());
        for (int i = 0; i < buttons.size(); ++i)
            buttons[i]->setBounds (20 + i * slot + (slot - widest) / 2 + 5, rowY, widest, b);
    }
    messageLayout.createLayout (message, (float)std::max (w, 1));

    // When the toolkit look has an icon for this type, the title width loses half the icon width
    // and 3 px more.
    int iconHalf = 0;
    if (auto* look = dynamic_cast<vntLookAndFeel*> (&getLookAndFeel()))
        if (auto icon = look->getDialogIcon (type); icon.isValid())
            iconHalf = icon.getWidth() / 2;
    titleHeight = layoutHeight (title, (float)std::max (w - iconHalf - 3, 0));
    if (customComponent != nullptr)
        customComponent->setTopLeftPosition (20, rowY - customComponent->getHeight() - 5);

    // The height is the title, the message, 70 px of fixed space and the custom component. Both
    // height and width are capped to the user area of the display the dialog is on.
    int height = titleHeight + (int)std::ceil (messageLayout.getHeight()) + 30 + 40 +
                 (customComponent != nullptr ? customComponent->getHeight() : 0);
    int width = W;
    if (const auto* display =
            juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
    {
        height = std::min (height, display->userArea.getHeight());
        width = std::min (width, display->userArea.getWidth());
    }
    if (height != H || width != W)
        setSize (width, height); // calls resized again with the final size
}

void Dialog::paint (juce::Graphics& g)
{
    Panel::paint (g);
    juce::Rectangle<float> titleArea;
    if (auto* look = dynamic_cast<vntLookAndFeel*> (&getLookAndFeel()))
        titleArea = look->drawDialogContent (g, *this, type, title);
    else
    {
        titleArea =
            juce::Rectangle<float> (20.0f, 10.0f, (float)std::max (getWidth() - 40, 0), (float)titleHeight);
        title.draw (g, titleArea);
    }
    // The message's area ends at the button row: without buttons there is none.
    if (buttons.isEmpty())
        return;
    // The message fills the full dialog width between the title's bottom and the top of the button
    // row, with the height clamped at zero.
    const float top = titleArea.getBottom();
    const float bottom = (float)buttons[0]->getY();
    messageLayout.draw (g, {0.0f, top, (float)getWidth(), std::max (bottom - top, 0.0f)});
}

void Dialog::buttonClicked (juce::Button* button)
{
    // The result is the button's component ID read as an integer, as set in addButton.
    close (button->getComponentID().getIntValue());
}

void Dialog::parentHierarchyChanged()
{
    // Brings the button with the lowest result to the front and gives it focus when it is showing.
    // With results 1 and 0, the button with 0 is chosen. On ties the first added button stays,
    // because the comparison is strict.
    juce::TextButton* lowest = nullptr;
    for (auto* b : buttons)
        if (lowest == nullptr || b->getComponentID().getIntValue() < lowest->getComponentID().getIntValue())
            lowest = b;
    if (lowest != nullptr)
    {
        lowest->toFront (false);
        if (lowest->isShowing())
            lowest->grabKeyboardFocus();
    }
}
} // namespace vantor
