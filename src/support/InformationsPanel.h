#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vantor
{

// A help panel with four buttons: open the user manual, open the maker's web page, copy the system
// information to the clipboard, close. Nothing in the plug-in builds one; an embedding shows it
// (usually modally) and gets result 0 when the panel is done.
class InformationsPanel : public juce::Component, public juce::Button::Listener
{
public:
    struct Information
    {
        const juce::AudioProcessor* processor = nullptr;
        juce::String edition;
    };

    struct Entry
    {
        juce::String productName;
        juce::String productVersion;
        std::function<Information()> getInformation; // none: copying reports a failure
    };

    // The addresses the buttons use. From the build settings: the support address and the
    // user manual in the XDG data folders. The toolkit look's texts, when it has them, come first.
    struct Links
    {
        juce::String website; // empty: the product page
        juce::File manual;
        juce::String manualAddress; // offered when the manual cannot be opened
        juce::String productPage;

        static Links fromBuildSettings();
    };

    // A message with its buttons; the first button gives 1, the ones after it 2, 3 …, the last 0.
    struct Message
    {
        juce::String title;
        juce::String text;
        int type = 0; // 0 information, 2 warning
        juce::StringArray buttons;
    };

    struct Services
    {
        std::function<bool (const juce::String& address)> openAddress;
        std::function<bool (const juce::File& file)> openFile;
        std::function<void (const Message&, std::function<void (int result)>)> showMessage;

        // The desktop opener and the framework's asynchronous message boxes.
        static Services desktop (juce::Component* owner);
    };

    explicit InformationsPanel (Entry entry);
    InformationsPanel (Entry entry, Links links, Services services);
    ~InformationsPanel() override;

    void buttonClicked (juce::Button* button) override;
    void resized() override;
    void paint (juce::Graphics& g) override;
    void lookAndFeelChanged() override;

    juce::TextButton& getManualButton() { return manualButton; }
    juce::TextButton& getWebsiteButton() { return websiteButton; }
    juce::TextButton& getCopyButton() { return copyButton; }
    juce::TextButton& getDismissButton() { return dismissButton; }

private:
    void openManual();
    void copySystemInformation();
    void showMessage (const Message& message, std::function<void (int)> done = {});
    // The toolkit look's text of that index when the panel draws with it and it has one.
    juce::String lookText (int index, const juce::String& otherwise) const;

    juce::TextButton manualButton, websiteButton, copyButton, dismissButton;
    Entry entry;
    juce::Component background;
    Links links;
    Services services;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InformationsPanel)
};

} // namespace vantor
