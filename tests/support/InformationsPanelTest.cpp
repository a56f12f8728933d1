/*
 * Tests the information panel's layout and buttons and how it uses desktop services; FakeDesktop
 * records each address, file and message the panel hands over and answers messages with a preset
 * button. entry and links build the panel's inputs: entry can leave out the information function,
 * and links takes an optional manual file. Tests check button placement at several sizes, the
 * manual and website paths with their fallbacks and error message, copying without information, a
 * rendered image, and addresses taken from the toolkit look and feel.
 */
#include "support/InformationsPanel.h"

#include "common/ComponentRender.h"
#include "toolkit/vntLookAndFeel.h"

#include <gtest/gtest.h>

using vantor::InformationsPanel;

namespace
{
// Records what the panel asks of the desktop and answers messages with a chosen button.
struct FakeDesktop
{
    juce::StringArray addresses;
    juce::Array<juce::File> files;
    std::vector<InformationsPanel::Message> messages;
    // Result of both open services, so a test can make opening fail.
    bool opens = true;
    int answer = -1; // -1: leave the message unanswered

    InformationsPanel::Services services()
    {
        InformationsPanel::Services s;
        s.openAddress = [this] (const juce::String& a)
        {
            addresses.add (a);
            return opens;
        };
        s.openFile = [this] (const juce::File& f)
        {
            files.add (f);
            return opens;
        };
        s.showMessage = [this] (const InformationsPanel::Message& m, std::function<void (int)> done)
        {
            messages.push_back (m);
            // Answering inside the call lets a test see what the panel does after the choice
            // before buttonClicked returns.
            if (answer >= 0)
                done (answer);
        };
        return s;
    }
};

// The website button opens the first address, the third is opened when the user picks the website
// after a failed manual, and the fourth is the fallback that also appears in the error message.
InformationsPanel::Links links (const juce::File& manual = {})
{
    return {"https://example.com/kestra", manual, "https://example.com/kestra/manual", "https://example.com"};
}

// getInformation is set only when asked for; without it copying fails.
InformationsPanel::Entry entry (bool withInformation = true)
{
    InformationsPanel::Entry e{"KESTRA", "1.2.2+abc", {}};
    if (withInformation)
        e.getInformation = [] { return InformationsPanel::Information{nullptr, "Standard"}; };
    return e;
}
} // namespace

TEST (InformationsPanel, ButtonsStandInAColumnOfFourSlots)
{
    // Each row gives panel size, expected x and width, and four y positions for buttons 21 high:
    // at 310 the slots are 25 apart, at 213 they collapse onto one y with the last one lower, and
    // a width of 40 leaves width 0.
    const struct
    {
        int width, height;
        int x, w;
        int ys[4];
    } table[] = {{400, 310, 30, 340, {112, 137, 162, 187}},
                 {400, 250, 30, 340, {105, 115, 125, 135}}, // slots of 10: centring goes upwards
                 {400, 213, 30, 340, {100, 100, 100, 101}},
                 {40, 100, 30, 0, {100, 100, 100, 100}}};
    FakeDesktop desktop;
    for (const auto& row : table)
    {
        InformationsPanel panel (entry(), links(), desktop.services());
        panel.setSize (row.width, row.height);
        juce::TextButton* buttons[] = {&panel.getManualButton(), &panel.getWebsiteButton(),
                                       &panel.getCopyButton(), &panel.getDismissButton()};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (buttons[i]->getBounds(), juce::Rectangle<int> (row.x, row.ys[i], row.w, 21))
                << row.height << " button " << i;
    }
}

TEST (InformationsPanel, WebsiteAndManualGoThroughTheDesktop)
{
    juce::TemporaryFile manualFile (".pdf");
    ASSERT_TRUE (manualFile.getFile().create());
    // An existing manual opens as a file with no message; a missing one shows the message and then
    // opens the manual address only if button 1 is picked; a manual whose open fails shows the
    // message too.
    const struct
    {
        const char* name;
        bool manualExists;
        bool opens;
        int answer;
        juce::StringArray addresses;
        int files;
        bool message;
    } table[] = {
        {"manual opens", true, true, -1, {}, 1, false},
        {"manual missing, cancel", false, true, 0, {}, 0, true},
        {"manual missing, open website", false, true, 1, {"https://example.com/kestra/manual"}, 0, true},
        {"manual fails to open", true, false, 0, {}, 1, true},
    };
    for (const auto& row : table)
    {
        FakeDesktop desktop;
        desktop.opens = row.opens;
        desktop.answer = row.answer;
        InformationsPanel panel (entry(), links (row.manualExists ? manualFile.getFile() : juce::File()),
                                 desktop.services());
        panel.buttonClicked (&panel.getManualButton());
        EXPECT_EQ (desktop.addresses, row.addresses) << row.name;
        EXPECT_EQ (desktop.files.size(), row.files) << row.name;
        ASSERT_EQ (desktop.messages.size(), row.message ? 1u : 0u) << row.name;
        if (row.message)
        {
            const auto& m = desktop.messages.front();
            EXPECT_EQ (m.title, "Open user manual");
            EXPECT_EQ (m.text, "Could not open user manual.\nPlease download the manual from our website\n"
                               "https://example.com.");
            EXPECT_EQ (m.type, 2);
            EXPECT_EQ (m.buttons, juce::StringArray ({"Open website", "Cancel"}));
        }
    }

    FakeDesktop desktop;
    InformationsPanel panel (entry(), links(), desktop.services());
    panel.buttonClicked (&panel.getWebsiteButton());
    EXPECT_EQ (desktop.addresses, juce::StringArray ("https://example.com/kestra"));

    auto fallback = links();
    fallback.website = {};
    // With no website address the website button falls back to the last address, the second one
    // recorded by this shared desktop.
    InformationsPanel withoutWebsite (entry(), fallback, desktop.services());
    withoutWebsite.buttonClicked (&withoutWebsite.getWebsiteButton());
    EXPECT_EQ (desktop.addresses[1], "https://example.com");

    // With no links at all the website button starts disabled.
    InformationsPanel nowhere (entry(), {}, desktop.services());
    EXPECT_FALSE (nowhere.getWebsiteButton().isEnabled());
}

TEST (InformationsPanel, CopyWithoutInformationFunctionFails)
{
    FakeDesktop desktop;
    InformationsPanel panel (entry (false), links(), desktop.services());
    // Copying without an information function reports failure through the message service.
    panel.buttonClicked (&panel.getCopyButton());
    ASSERT_EQ (desktop.messages.size(), 1u);
    EXPECT_EQ (desktop.messages[0].title, "Copy system information");
    EXPECT_EQ (desktop.messages[0].text, "System information could not be copied to clipboard.");
    EXPECT_EQ (desktop.messages[0].type, 2);
}

TEST (InformationsPanel, Render)
{
    FakeDesktop desktop;
    InformationsPanel panel (entry(), links(), desktop.services());
    panel.setSize (400, 310);
    const auto image = testgui::renderComponent (panel, "support", "informations-panel");
    // Pixels of this colour count as background; the button column and the area above must each
    // show enough other pixels to show buttons and text were drawn.
    EXPECT_GT (testgui::countPixelsNotOf (image, juce::Colour (0xff1b2028), {30, 112, 340, 96}), 2000);
    EXPECT_GT (testgui::countPixelsNotOf (image, juce::Colour (0xff1b2028), {30, 24, 340, 60}), 100);
}

TEST (InformationsPanel, ToolkitLookTextsComeFirst)
{
    vantor::vntLookAndFeel look;
    // Addresses set on the look at indices 2 and 4 replace the empty links once the look is
    // attached, which enables the website button.
    look.setInformationText (2, "https://look.example/kestra");
    look.setInformationText (4, "https://look.example/manual");
    FakeDesktop desktop;
    desktop.answer = 1;
    InformationsPanel panel (entry(), {}, desktop.services());
    EXPECT_FALSE (panel.getWebsiteButton().isEnabled());
    panel.setLookAndFeel (&look);
    EXPECT_TRUE (panel.getWebsiteButton().isEnabled());
    panel.buttonClicked (&panel.getWebsiteButton());
    panel.buttonClicked (&panel.getManualButton()); // no manual anywhere: the message, then its address
    EXPECT_EQ (desktop.addresses,
               juce::StringArray ({"https://look.example/kestra", "https://look.example/manual"}));

    testgui::renderComponent (panel, "support", "informations-panel-toolkit-look");
    panel.setLookAndFeel (nullptr);
}
