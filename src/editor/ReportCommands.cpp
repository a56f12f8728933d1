/*
 * Implements the save and mail report commands on top of a Services table. The constructor fills
 * it with defaults that call the platform helpers, a juce::FileChooser, the current time and the
 * editor's overlay placer, and setServices can swap any of them. Both commands name the report
 * from the clock's date. save finishes inside the asynchronous chooser's callback. The callbacks
 * hold weak pointers to a shared flag that dies with the object, so an answer arriving after
 * destruction does nothing.
 */
#include "editor/ReportCommands.h"

#include "editor/EditorMessages.h"
#include "platform/DesktopOpener.h"
#include "platform/Mailer.h"
#include "platform/PlatformFolders.h"
#include "toolkit/HideableDialogPanel.h"
#include "toolkit/OverlayPlacer.h"
#include "views/PeerInterface.h"

namespace
{
juce::File desktopElseDocuments()
{
    auto desktop = vantor::PlatformFolders::getDesktopFolder();
    // A default-constructed File from the desktop lookup counts as no desktop, and the documents
    // folder is used instead.
    return desktop != juce::File() ? desktop : vantor::PlatformFolders::getDocumentsFolder();
}
} // namespace

ReportCommands::ReportCommands (ReportWriting writer, PeerInterface& editorToUse)
    : writeReport (std::move (writer)), editor (editorToUse)
{
    services.chooseFile = [this] (const juce::File& start, std::function<void (const juce::File&)> chosen)
    { chooseWithFileChooser (start, std::move (chosen)); };
    services.openFile = [] (const juce::File& file) { return vantor::DesktopOpener::openFile (file); };
    services.composeMail = [] (const juce::String& subject, const juce::File& attachment)
    { return vantor::Mailer::composeWithAttachment (subject, attachment); };
    services.clock = [] { return juce::Time::getCurrentTime(); };
    services.startFolder = desktopElseDocuments;
    services.createMailFolder = []
    { return vantor::PlatformFolders::createPrivateTemporarySubfolder ("report"); };
    services.showMailError = [this]
    {
        auto content = getMessageDialogContent (EditorMessages::emailClientFailed);
        // The single OK button is the only way the warning offers to close.
        content.buttons = {DialogButton ("OK", {}, true)};
        editor.getOverlayPlacer().addDialog (HideableDialogPanel::createWarning (std::move (content)), true);
    };
}

ReportCommands::~ReportCommands()
{
    *alive = false;
}

void ReportCommands::setServices (const Services& replacements)
{
    // An empty std::function in the replacement is skipped: a Services with only clock set changes
    // only the clock.
    const auto take = [] (auto& current, const auto& replacement)
    {
        if (replacement)
            current = replacement;
    };
    take (services.chooseFile, replacements.chooseFile);
    take (services.openFile, replacements.openFile);
    take (services.composeMail, replacements.composeMail);
    take (services.clock, replacements.clock);
    take (services.startFolder, replacements.startFolder);
    take (services.createMailFolder, replacements.createMailFolder);
    take (services.showMailError, replacements.showMailError);
}

juce::String ReportCommands::makeReportFileName (juce::Time date)
{
    return "KESTRA Report " + date.formatted ("%d.%m.%y") + ".txt";
}

bool ReportCommands::save()
{
    const auto name = makeReportFileName (services.clock());
    auto folder = services.startFolder();
    // A replaced startFolder may return an invalid File; the documents folder is used then.
    if (folder == juce::File())
        folder = vantor::PlatformFolders::getDocumentsFolder();
    const auto start = folder.getChildFile (name);

    // The chooser may answer after this object is gone; the weak pointer lets the callback detect
    // that instead of using a dangling this.
    std::weak_ptr<bool> stillAlive = alive;
    services.chooseFile (start,
                         [this, stillAlive] (const juce::File& chosen)
                         {
                             // An invalid File is the cancel answer, so a cancelled choice writes
                             // nothing.
                             if (stillAlive.expired() || chosen == juce::File())
                                 return;
                             // Only a report that was written is opened, and only through the opener.
                             if (writeReport (chosen))
                                 services.openFile (chosen);
                         });
    return true;
}

bool ReportCommands::mail()
{
    const auto name = makeReportFileName (services.clock());
    const auto folder = services.createMailFolder();
    if (folder == juce::File())
    {
        services.showMailError();
        return false;
    }
    const auto attachment = folder.getChildFile (name);
    // When the write fails, the new folder is deleted and true is returned without showing an
    // error.
    if (!writeReport (attachment))
    {
        folder.deleteRecursively();
        return true;
    }
    // The file name is also used as the mail's subject.
    const bool composed = services.composeMail (name, attachment);
    if (!composed)
        services.showMailError();
    return composed;
}

void ReportCommands::chooseWithFileChooser (const juce::File& start,
                                            std::function<void (const juce::File&)> chosen)
{
    // A chooser still open from an earlier request is replaced; its answer is not waited for.
    chooser = std::make_unique<juce::FileChooser> (chooserTitle, start, chooserPattern, true);
    std::weak_ptr<bool> stillAlive = alive;
    // The callback passes on whatever getResult holds, so a cancelled chooser reaches save's
    // callback as an invalid File.
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                          [stillAlive, chosen = std::move (chosen)] (const juce::FileChooser& fc)
                          {
                              if (!stillAlive.expired())
                                  chosen (fc.getResult());
                          });
}
