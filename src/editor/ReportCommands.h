#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class PeerInterface;

// The two report actions of the window: save the text report to a file the user chooses and open
// it, or hand it to the mail program as an attachment. The chooser is asynchronous, so nothing
// waits inside a host's window. Message thread only.
class ReportCommands
{
public:
    // Writes the report to the file; false when nothing was measured (the file is left alone) or the
    // file could not be written.
    using ReportWriting = std::function<bool (const juce::File&)>;

    // What the actions use of the system. Every function has a default (see createDefaultServices).
    struct Services
    {
        // Asks for the file to save to, starting at the given one; calls back once with the chosen
        // file, or an invalid juce::File when the user cancels.
        std::function<void (const juce::File& start, std::function<void (const juce::File&)> chosen)>
            chooseFile;
        std::function<bool (const juce::File&)> openFile;
        std::function<bool (const juce::String& subject, const juce::File& attachment)> composeMail;
        std::function<juce::Time()> clock;
        // Where the chooser starts: the desktop, else the documents folder.
        std::function<juce::File()> startFolder;
        // A new folder of this program's own for one mail's attachment.
        std::function<juce::File()> createMailFolder;
        std::function<void()> showMailError;
    };

    // The mail error is shown over the editor, which must outlive the commands.
    ReportCommands (ReportWriting writeReport, PeerInterface& editor);
    ~ReportCommands();

    // Replaces the services that are set in the argument; the others stay.
    void setServices (const Services& replacements);

    // Lets the user choose a file, writes the report there and, when it was written, opens it.
    // Always true: the command was handled.
    bool save();
    // Writes the report into a new private folder and composes a mail with it attached. True when
    // nothing was measured; otherwise whether the mail program took it (an error is shown if not).
    bool mail();

    // "KESTRA Report " + the local date as day.month.two-digit year + ".txt".
    static juce::String makeReportFileName (juce::Time date);
    static constexpr const char* chooserTitle = "Choose a file to save";
    static constexpr const char* chooserPattern = "*";

private:
    void chooseWithFileChooser (const juce::File& start, std::function<void (const juce::File&)> chosen);

    ReportWriting writeReport;
    PeerInterface& editor;
    Services services;
    std::unique_ptr<juce::FileChooser> chooser;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (ReportCommands)
};
