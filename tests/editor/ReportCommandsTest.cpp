/*
 * Tests the report actions: save asks a file chooser for a place, writes the report there once the
 * user answers and then opens it, while mail writes the report into a new folder and hands it to
 * the mail program with its name as subject. The Report fixture replaces every system service with
 * a lambda that records its call, and keeps the chooser's callback in pending so each test decides
 * when and what the user answers. The clock is fixed, so the expected file name is a constant. The
 * last test leaves the services at their defaults and runs them against recording stub programs
 * found first on PATH.
 */
#include "editor/ReportCommands.h"
#include "platform/PlatformFolders.h"
#include "toolkit/OverlayPlacer.h"

#include "FakeEditor.h"
#include "common/StubPrograms.h"

#include <gtest/gtest.h>

namespace
{
// The report actions with every system service recorded instead of used.
struct Report
{
    // written: what the writer answers (false: nothing measured or a failed write).
    explicit Report (bool written) : writes (written)
    {
        // The services are filled in one by one and only take effect through setServices below.
        ReportCommands::Services services;
        // The callback is stored, not called, so save returns before anything is written and the
        // test answers later through pending.
        services.chooseFile = [this] (const juce::File& start, std::function<void (const juce::File&)> done)
        {
            chooserStart = start;
            pending = std::move (done);
        };
        services.openFile = [this] (const juce::File& f)
        {
            opened.add (f);
            return true;
        };
        services.composeMail = [this] (const juce::String& subject, const juce::File& attachment)
        {
            mails.add (subject + "|" + attachment.getFullPathName());
            mailedAttachment = attachment;
            return mailWorks;
        };
        services.clock = [] { return juce::Time (2024, 11, 19, 10, 30); }; // 19 December 2024
        services.startFolder = [this] { return startFolder; };
        services.createMailFolder = [this]
        {
            // Each call makes a numbered folder such as mail-1, then mail-2, inside the temporary
            // folder, which lets tests tell two mails apart and check that an unused folder is
            // removed.
            auto f = folder.getFile().getChildFile ("mail-" + juce::String (++mailFolders));
            f.createDirectory();
            return f;
        };
        services.showMailError = [this] { ++mailErrors; };
        commands.setServices (services);
        // The temporary path is turned into a directory here so the stub services can put files in
        // it; the destructor removes it with everything inside.
        folder.getFile().createDirectory();
    }
    ~Report() { folder.getFile().deleteRecursively(); }

    // Every attempt is recorded, even one that fails, so tests can count writes that produced no
    // file.
    bool writeReport (const juce::File& f)
    {
        written.add (f);
        // With writes false nothing is touched, so a file that was already there keeps its old
        // text.
        if (writes)
            f.replaceWithText ("report");
        return writes;
    }

    bool writes;
    bool mailWorks = true;
    juce::TemporaryFile folder;
    // Members are built in declaration order, so folder already exists when this reads its path.
    juce::File startFolder = folder.getFile();
    FakeEditor editor;
    // The writer routes every write through writeReport on this fixture.
    ReportCommands commands{[this] (const juce::File& f) { return writeReport (f); }, editor};
    juce::File chooserStart;
    std::function<void (const juce::File&)> pending;
    juce::Array<juce::File> written, opened;
    juce::StringArray mails;
    juce::File mailedAttachment;
    int mailFolders = 0;
    int mailErrors = 0;
};

// Day, month and two-digit year of the fixed clock, each two digits wide.
const juce::String reportName = "KESTRA Report 19.12.24.txt";
} // namespace

TEST (ReportCommands, FileNameCarriesTheLocalDate)
{
    // A time just before midnight still gives that day; 2 January 2003 gives 02.01.03, so
    // single-digit days and months are zero-padded.
    EXPECT_EQ (ReportCommands::makeReportFileName (juce::Time (2024, 11, 19, 23, 59)), reportName);
    EXPECT_EQ (ReportCommands::makeReportFileName (juce::Time (2003, 0, 2, 0, 0)),
               "KESTRA Report 02.01.03.txt");
    EXPECT_STREQ (ReportCommands::chooserTitle, "Choose a file to save");
    EXPECT_STREQ (ReportCommands::chooserPattern, "*");
}

TEST (ReportCommands, SaveWritesTheChosenFileAndOpensIt)
{
    Report r (true);
    // True here only means the chooser was asked; the write happens when it answers.
    EXPECT_TRUE (r.commands.save());
    // The chooser starts on the dated report name inside the start folder.
    EXPECT_EQ (r.chooserStart, r.startFolder.getChildFile (reportName));
    // Nothing happens before the user has chosen.
    EXPECT_TRUE (r.written.isEmpty());
    const auto chosen = r.folder.getFile().getChildFile ("my report.txt");
    r.pending (chosen);
    EXPECT_EQ (r.written, juce::Array<juce::File> (chosen));
    EXPECT_EQ (r.opened, juce::Array<juce::File> (chosen));
}

TEST (ReportCommands, SaveWithoutDesktopStartsInTheDocumentsFolder)
{
    Report r (true);
    // An empty start folder makes the commands fall back to the documents folder.
    r.startFolder = juce::File();
    r.commands.save();
    EXPECT_EQ (r.chooserStart, vantor::PlatformFolders::getDocumentsFolder().getChildFile (reportName));
}

TEST (ReportCommands, SaveOpensNothingWhenNothingWasWrittenOrTheUserCancelled)
{
    {
        Report r (false); // nothing measured, or the write failed
        r.commands.save();
        const auto chosen = r.folder.getFile().getChildFile ("kept.txt");
        chosen.replaceWithText ("older");
        // The writer is tried once but reports failure, so nothing is opened and the old text
        // stays.
        r.pending (chosen);
        EXPECT_EQ (r.written.size(), 1);
        EXPECT_TRUE (r.opened.isEmpty());
        EXPECT_EQ (chosen.loadFileAsString(), "older");
    }
    {
        Report r (true);
        r.commands.save();
        // An empty file stands for a cancelled chooser: no write is even tried.
        r.pending (juce::File());
        EXPECT_TRUE (r.written.isEmpty());
        EXPECT_TRUE (r.opened.isEmpty());
    }
}

TEST (ReportCommands, AnswerAfterTheCommandsWentIsIgnored)
{
    std::function<void (const juce::File&)> pending;
    int writes = 0;
    {
        FakeEditor editor;
        // The writer counts its calls, so a late answer that still reached it would show.
        ReportCommands commands ([&] (const juce::File&) { return ++writes > 0; }, editor);
        ReportCommands::Services services;
        services.chooseFile = [&] (const juce::File&, std::function<void (const juce::File&)> done)
        { pending = done; };
        commands.setServices (services);
        commands.save();
    }
    // The commands are gone by now; the stored callback must do nothing when called.
    pending (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("never.txt"));
    EXPECT_EQ (writes, 0);
}

TEST (ReportCommands, MailAttachesTheReportFromANewFolderWithItsNameAsSubject)
{
    Report r (true);
    // One mail whose subject is the report name and whose attachment is a written file of that
    // name.
    EXPECT_TRUE (r.commands.mail());
    ASSERT_EQ (r.mails.size(), 1);
    EXPECT_EQ (r.mailedAttachment.getFileName(), reportName);
    EXPECT_EQ (r.mails[0], reportName + "|" + r.mailedAttachment.getFullPathName());
    EXPECT_TRUE (r.mailedAttachment.existsAsFile());
    EXPECT_EQ (r.mailErrors, 0);

    // A second mail gets a folder of its own.
    r.commands.mail();
    // Each mail writes the report again, into a folder of its own.
    ASSERT_EQ (r.written.size(), 2);
    EXPECT_NE (r.written[0].getParentDirectory(), r.written[1].getParentDirectory());
    EXPECT_EQ (r.written[1].getFileName(), reportName);
}

TEST (ReportCommands, MailDoesNothingWhenNothingWasMeasured)
{
    Report r (false);
    // Mail still returns true when the writer produced nothing, but it neither calls the composer
    // nor shows an error.
    EXPECT_TRUE (r.commands.mail());
    EXPECT_TRUE (r.mails.isEmpty());
    EXPECT_EQ (r.mailErrors, 0);
    // The folder made for it does not stay behind.
    EXPECT_FALSE (r.folder.getFile().getChildFile ("mail-1").exists());
}

TEST (ReportCommands, FailedMailProgramShowsTheError)
{
    Report r (true);
    r.mailWorks = false;
    // A composer that fails makes mail return false and shows the error once.
    EXPECT_FALSE (r.commands.mail());
    EXPECT_EQ (r.mailErrors, 1);
}

TEST (ReportCommands, DefaultMailErrorIsMessageNineWithOk)
{
    Report r (true);
    r.mailWorks = false;
    // Only composeMail is replaced, so the default error display puts a dialog on the editor's
    // overlay placer.
    ReportCommands commands ([] (const juce::File& f) { return f.replaceWithText ("report"); }, r.editor);
    ReportCommands::Services services;
    services.composeMail = [] (const juce::String&, const juce::File&) { return false; };
    commands.setServices (services);
    EXPECT_FALSE (commands.mail());
    ASSERT_EQ (r.editor.placer.getOverlays().size(), 1u);
    auto* container = r.editor.placer.getOverlays().back()->container.get();
    ASSERT_NE (container, nullptr);
    auto* dialog = container->getContent();
    ASSERT_NE (dialog, nullptr);
    // Searches the dialog and all its descendants for a button or label with exactly the given
    // text; it is a std::function so the lambda can call itself.
    std::function<bool (juce::Component&, const juce::String&)> holds =
        [&] (juce::Component& c, const juce::String& text)
    {
        if (auto* button = dynamic_cast<juce::Button*> (&c);
            button != nullptr && button->getButtonText() == text)
            return true;
        if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && label->getText() == text)
            return true;
        for (auto* child : c.getChildren())
            if (holds (*child, text))
                return true;
        return false;
    };
    EXPECT_TRUE (holds (*dialog, "OK"));
    EXPECT_TRUE (holds (*dialog, "Error"));
    // Takes away the dialog this test opened.
    r.editor.placer.removeAllOverlays();
}

// The real opener and mailer, against stub programs on PATH.
TEST (ReportCommands, DefaultServicesUseTheOpenerAndTheMailer)
{
    juce::TemporaryFile tmp;
    const auto bin = tmp.getFile().getChildFile ("bin");
    bin.createDirectory();
    const auto openRecord = tmp.getFile().getChildFile ("open");
    const auto mailRecord = tmp.getFile().getChildFile ("mail");
    // The stubs named like the desktop opener and mailer write the arguments they get into the
    // record files.
    teststub::writeRecordingProgram (bin.getChildFile ("xdg-open"), openRecord);
    teststub::writeRecordingProgram (bin.getChildFile ("xdg-email"), mailRecord);
    // bin comes first on PATH, so these stubs are found before any installed programs.
    teststub::ScopedEnvironmentVariable path (
        "PATH", bin.getFullPathName() + ":" + juce::SystemStats::getEnvironmentVariable ("PATH", {}));

    FakeEditor editor;
    ReportCommands commands ([] (const juce::File& f) { return f.replaceWithText ("report"); }, editor);
    ReportCommands::Services services;
    // The name holds shell syntax and quotes; the later check that no file named pwned appears
    // shows the path reached the opener unchanged as one argument.
    const auto chosen = tmp.getFile().getChildFile ("$(touch pwned) 'it'.txt");
    services.chooseFile = [&] (const juce::File&, std::function<void (const juce::File&)> done)
    { done (chosen); };
    commands.setServices (services);
    commands.save();
    // The opener got exactly one argument: the chosen file's full path.
    EXPECT_EQ (teststub::readRecord (openRecord), juce::StringArray (chosen.getFullPathName()));

    EXPECT_TRUE (commands.mail());
    const auto args = teststub::readRecord (mailRecord);
    // The mailer is called with four arguments: the subject flag and the report name, then the
    // attach flag and the file.
    ASSERT_EQ (args.size(), 4);
    EXPECT_EQ (args[0], "--subject");
    EXPECT_EQ (args[1], ReportCommands::makeReportFileName (juce::Time::getCurrentTime()));
    EXPECT_EQ (args[2], "--attach");
    const juce::File attachment (args[3]);
    EXPECT_EQ (attachment.getFileName(), args[1]);
    // The attachment sits in a folder made directly inside the private temporary folder.
    EXPECT_EQ (attachment.getParentDirectory().getParentDirectory(),
               vantor::PlatformFolders::getPrivateTemporaryFolder());
    EXPECT_EQ (attachment.loadFileAsString(), "report");
    // The attachment's folder is removed here by the test itself.
    attachment.getParentDirectory().deleteRecursively();
    EXPECT_FALSE (tmp.getFile().getChildFile ("pwned").exists());

    // No mail program: the error shows.
    const auto empty = tmp.getFile().getChildFile ("empty");
    empty.createDirectory();
    // With only an empty folder on PATH no mail program can be found, so mail fails and its error
    // dialog appears.
    path.set (empty.getFullPathName());
    EXPECT_FALSE (commands.mail());
    EXPECT_EQ (editor.placer.getOverlays().size(), 1u);
    editor.placer.removeAllOverlays();
    tmp.getFile().deleteRecursively();
}
