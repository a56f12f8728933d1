/*
 * Checks that copying system information puts on the clipboard exactly the record that
 * collectSystemInfo builds. It also checks that the information panel reports a successful copy
 * through its injected message service, and that its dismiss and website buttons end its modal
 * state. The services are lambdas, so the panel opens no address or file and shows no real message
 * box.
 */
#include "support/InformationsPanel.h"
#include "support/SystemInformation.h"

#include <gtest/gtest.h>

using vantor::InformationsPanel;

TEST (SystemInformationDisplay, ClipboardGivesBackTheRecord)
{
    // Seeds the clipboard with other text, so a stale clipboard cannot make the comparison pass.
    juce::SystemClipboard::copyTextToClipboard ("before");
    ASSERT_TRUE (vantor::copySystemInfoToClipboard ("KESTRA", "1.2.2+abc", "Standard"));
    const auto text = juce::SystemClipboard::getTextFromClipboard();
    EXPECT_EQ (text, vantor::collectSystemInfo ("KESTRA", "1.2.2+abc", "Standard"));
    EXPECT_TRUE (text.contains ("ProductWrapper=\"Plugin\""));
}

TEST (SystemInformationDisplay, PanelCopiesAndEndsItsModalState)
{
    std::vector<InformationsPanel::Message> messages;
    InformationsPanel::Services services;
    services.openAddress = [] (const juce::String&) { return true; };
    services.openFile = [] (const juce::File&) { return true; };
    // Records each message instead of showing it; the callback is dropped, so no reply ever comes
    // back to the panel.
    services.showMessage = [&] (const InformationsPanel::Message& m, std::function<void (int)>)
    { messages.push_back (m); };

    InformationsPanel::Entry entry{"KESTRA", "1.2.2+abc", [] {
                                       return InformationsPanel::Information{nullptr, "Standard"};
                                   }};
    InformationsPanel panel (entry, {"https://example.com", {}, {}, {}}, services);
    panel.buttonClicked (&panel.getCopyButton());
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].text, "System information was copied to clipboard.");
    EXPECT_EQ (messages[0].type, 0);
    EXPECT_TRUE (juce::SystemClipboard::getTextFromClipboard().contains ("ProductEdition=\"Standard\""));

    // Each button starts from a freshly entered modal state, so each one has to end that state on
    // its own.
    for (auto* button : {&panel.getDismissButton(), &panel.getWebsiteButton()})
    {
        panel.enterModalState (false);
        ASSERT_TRUE (panel.isCurrentlyModal());
        panel.buttonClicked (button);
        EXPECT_FALSE (panel.isCurrentlyModal()) << button->getButtonText();
    }
}
