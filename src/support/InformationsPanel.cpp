/*
 * Shows a help panel whose four buttons open the manual, open a web address, copy the system
 * information, or close. Addresses come from Links, and the look's texts override them: index 2
 * for the website, 3 for the manual path, 4 for the manual address. Opening and messaging go
 * through the injectable Services, and each one missing is filled with its desktop version.
 * Messages are asynchronous, so their answers go through a shared alive flag and are dropped once
 * the panel is gone. Each finished action ends the modal state with 0.
 */
#include "support/InformationsPanel.h"

#include "platform/BuildInformation.h"
#include "platform/DesktopOpener.h"
#include "platform/PlatformFolders.h"
#include "support/SystemInformation.h"
#include "toolkit/vntLookAndFeel.h"

namespace vantor
{
namespace
{
constexpr int buttonHeight = 21;
const juce::Colour titleColour (0xffe6e9ee);
const juce::Colour subtitleColour (0xff8f95a3);
} // namespace

// All three addresses start out as the same support address; only the manual comes from a
// data-file lookup.
InformationsPanel::Links InformationsPanel::Links::fromBuildSettings()
{
    Links links;
    links.website = BuildInformation::getSupportAddress();
    links.manualAddress = links.website;
    links.productPage = links.website;
    links.manual = PlatformFolders::findDataFile ("vantor/KESTRA/KESTRA User Manual.pdf");
    return links;
}

InformationsPanel::Services InformationsPanel::Services::desktop (juce::Component* owner)
{
    Services s;
    s.openAddress = [] (const juce::String& address) { return DesktopOpener::openAddress (address); };
    s.openFile = [] (const juce::File& file) { return DesktopOpener::openFile (file); };
    // The SafePointer turns null if the owner is deleted, and the box is then shown with no
    // associated component.
    juce::Component::SafePointer<juce::Component> safeOwner (owner);
    s.showMessage = [safeOwner] (const Message& m, std::function<void (int)> done)
    {
        auto options = juce::MessageBoxOptions()
                           .withTitle (m.title)
                           .withMessage (m.text)
                           .withIconType (m.type == 2 ? juce::MessageBoxIconType::WarningIcon
                                                      : juce::MessageBoxIconType::InfoIcon)
                           .withAssociatedComponent (safeOwner.getComponent());
        for (const auto& b : m.buttons)
            options = options.withButton (b);
        juce::AlertWindow::showAsync (options,
                                      [done] (int result)
                                      {
                                          if (done)
                                              done (result);
                                      });
    };
    return s;
}

InformationsPanel::InformationsPanel (Entry e)
    : InformationsPanel (std::move (e), Links::fromBuildSettings(), {})
{
}

InformationsPanel::InformationsPanel (Entry e, Links l, Services s)
    : manualButton ("User Manual"), websiteButton ("Website"), copyButton ("Copy System Information"),
      dismissButton ("Close"), entry (std::move (e)), links (std::move (l)), services (std::move (s))
{
    // Each service is filled on its own, so a caller may inject only some. The desktop box is
    // attached to this panel.
    if (!services.openAddress || !services.openFile || !services.showMessage)
    {
        const auto desktop = Services::desktop (this);
        if (!services.openAddress)
            services.openAddress = desktop.openAddress;
        if (!services.openFile)
            services.openFile = desktop.openFile;
        if (!services.showMessage)
            services.showMessage = desktop.showMessage;
    }
    addAndMakeVisible (background);
    // Added first, so it lies below the buttons. It takes no clicks, which go to the panel or the
    // buttons instead.
    background.setInterceptsMouseClicks (false, false);
    for (auto* b : {&manualButton, &websiteButton, &copyButton, &dismissButton})
    {
        addAndMakeVisible (b);
        b->addListener (this);
    }
    // Sets the website button's enabled state before any look change arrives.
    lookAndFeelChanged();
    setSize (400, 310);
}

// The button is enabled by either a look text at index 2 or a product page.
void InformationsPanel::lookAndFeelChanged()
{
    // Without any address there is nowhere to go.
    websiteButton.setEnabled (lookText (2, links.website).isNotEmpty() || links.productPage.isNotEmpty());
}

InformationsPanel::~InformationsPanel()
{
    *alive = false;
}

void InformationsPanel::buttonClicked (juce::Button* button)
{
    if (button == &websiteButton)
    {
        const auto website = lookText (2, links.website);
        const auto address = website.isNotEmpty() ? website : links.productPage;
        // The panel stays open when the address cannot be opened.
        if (services.openAddress (address))
            exitModalState (0);
    }
    else if (button == &manualButton)
        openManual();
    else if (button == &copyButton)
        copySystemInformation();
    else if (button == &dismissButton)
        exitModalState (0);
}

void InformationsPanel::openManual()
{
    const auto manualPath = lookText (3, links.manual.getFullPathName());
    // A relative path, or an empty one, becomes the empty File and so leads to the warning
    // message.
    const auto manual = juce::File::isAbsolutePath (manualPath) ? juce::File (manualPath) : juce::File();
    if (manual != juce::File() && manual.exists() && services.openFile (manual))
    {
        exitModalState (0);
        return;
    }
    Message m;
    m.title = "Open user manual";
    m.text = "Could not open user manual.\nPlease download the manual from our website\n" +
             links.productPage + ".";
    m.type = 2;
    m.buttons = {"Open website", "Cancel"};
    showMessage (m,
                 [this] (int result)
                 {
                     // Result 1 is the first button, "Open website"; "Cancel" gives 0 and does
                     // nothing. The address opened is the manual address, which look text 4 may
                     // override.
                     if (result == 1 && services.openAddress (lookText (4, links.manualAddress)))
                         exitModalState (0);
                 });
}

void InformationsPanel::copySystemInformation()
{
    bool copied = false;
    // Without getInformation, copied stays false and the warning is shown.
    if (entry.getInformation)
    {
        const auto information = entry.getInformation();
        copied = copySystemInfoToClipboard (entry.productName, entry.productVersion, information.edition,
                                            information.processor);
    }
    Message m;
    m.title = "Copy system information";
    m.text = copied ? "System information was copied to clipboard."
                    : "System information could not be copied to clipboard.";
    m.type = copied ? 0 : 2;
    m.buttons = {"OK"};
    showMessage (m);
}

void InformationsPanel::showMessage (const Message& message, std::function<void (int)> done)
{
    // The answer may come after the panel has gone.
    std::weak_ptr<bool> weakAlive = alive;
    services.showMessage (message,
                          [weakAlive, done] (int result)
                          {
                              // Runs only while the panel exists and its destructor has not yet
                              // set the flag.
                              if (auto a = weakAlive.lock(); a && *a && done)
                                  done (result);
                          });
}

void InformationsPanel::resized()
{
    background.setBounds (getLocalBounds());
    // For the 400×310 default: width 340, column 100, slot 25. Each button is centred in its
    // 25-pixel slot, 2 pixels down, so their tops fall at 112, 137, 162 and 187.
    const int width = std::max (0, getWidth() - 60);
    const int column = std::max (0, getHeight() - 210);
    const int slot = column / 4;
    int y = 110;
    int remaining = column;
    juce::TextButton* order[] = {&manualButton, &websiteButton, &copyButton, &dismissButton};
    for (int i = 0; i < 4; ++i)
    {
        // The last button takes what remains after integer division. With height 311 the column is
        // 101, the slots are 25 and the last gets 26.
        const int height = i < 3 ? std::min (slot, remaining) : remaining;
        order[i]->setBounds (30, y + (height - buttonHeight) / 2, width, buttonHeight);
        y += height;
        remaining -= height;
    }
}

void InformationsPanel::paint (juce::Graphics& g)
{
    vntLookAndFeel::fillPanelBackground (g, getWidth(), getHeight());
    vntLookAndFeel::drawPanelShadow (g, getWidth(), getHeight());
    // Under the toolkit look, the look draws the whole decoration and the fallback title below is
    // skipped.
    if (auto* look = dynamic_cast<vntLookAndFeel*> (&getLookAndFeel()))
    {
        look->drawInformationsPanel (g, background, true);
        return;
    }
    // Other looks draw no decoration: say at least whose panel this is.
    auto top = background.getBounds().withHeight (110).reduced (30, 24);
    g.setColour (titleColour);
    g.setFont (juce::Font (22.0f, juce::Font::bold));
    g.drawFittedText (entry.productName, top.removeFromTop (30), juce::Justification::centredLeft, 1);
    g.setColour (subtitleColour);
    g.setFont (juce::Font (14.0f));
    g.drawFittedText ("Version " + entry.productVersion, top, juce::Justification::centredLeft, 1);
}

juce::String InformationsPanel::lookText (int index, const juce::String& otherwise) const
{
    // An empty look text counts as none, and any other look always gives the fallback.
    if (auto* look = dynamic_cast<vntLookAndFeel*> (&getLookAndFeel()))
        if (const auto text = look->getInformationText (index); text.isNotEmpty())
            return text;
    return otherwise;
}

} // namespace vantor
