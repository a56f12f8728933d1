/*
 * Tests DesktopOpener and Mailer against stub xdg-open and xdg-email programs put first on PATH,
 * which record the arguments they receive. File names, addresses and subjects containing shell
 * metacharacters must reach the stub as single literal arguments and must not run any embedded
 * command. Executables, missing files, non-web addresses, failing exit codes and missing programs
 * must all give false.
 */
#include "platform/DesktopOpener.h"
#include "platform/Mailer.h"

#include "common/StubPrograms.h"

#include <gtest/gtest.h>

#include <cstdlib>

using vantor::DesktopOpener;
using vantor::Mailer;

namespace
{
// A folder put first on PATH whose stub xdg-open and xdg-email record their arguments, one per
// NUL-terminated entry, and exit with a chosen code.
struct StubDesktop
{
    // The temporary file only supplies a unique path; it is used as a folder.
    juce::TemporaryFile tmp;
    juce::File root = tmp.getFile();
    juce::File bin = root.getChildFile ("bin");
    juce::File record = root.getChildFile ("record");
    // Members initialise in declaration order, so bin exists as a path before it is prepended, and
    // the stubs then shadow any real xdg programs.
    teststub::ScopedEnvironmentVariable path{
        "PATH", bin.getFullPathName() + ":" + juce::SystemStats::getEnvironmentVariable ("PATH", {})};

    StubDesktop()
    {
        bin.createDirectory();
        // Both stubs succeed by default; addStub with the same name overwrites one with another
        // exit code.
        addStub ("xdg-open", 0);
        addStub ("xdg-email", 0);
    }
    ~StubDesktop() { root.deleteRecursively(); }

    void addStub (const juce::String& name, int exitCode)
    {
        teststub::writeRecordingProgram (bin.getChildFile (name), record, exitCode);
    }

    // The tests expect each run of a stub to leave only its own arguments in the record.
    juce::StringArray recorded() const { return teststub::readRecord (record); }

    juce::File makeFile (const juce::String& name, bool executable = false) const
    {
        auto f = root.getChildFile (name);
        f.replaceWithText ("report");
        // The execute bit lets the refusal of executables be tested.
        f.setExecutePermission (executable);
        return f;
    }
};

// A launch that went through a shell would create a file named "pwned" from these names, which the
// tests then look for.
const char* const hostileNames[] = {"$(touch pwned).txt", "it's \"quoted\".txt", "  blanks  in name .txt",
                                    "`touch pwned`; rm -rf x.txt"};
} // namespace

TEST (DesktopOpener, FileNamesArriveLiterally)
{
    StubDesktop stub;
    for (auto* name : hostileNames)
    {
        auto file = stub.makeFile (name);
        ASSERT_TRUE (DesktopOpener::openFile (file)) << name;
        // Exactly one argument, the full path, shows that the name was not split or expanded.
        EXPECT_EQ (stub.recorded(), juce::StringArray (file.getFullPathName())) << name;
    }
    EXPECT_FALSE (stub.root.getChildFile ("pwned").exists());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
}

TEST (DesktopOpener, AddressArrivesLiterallyAndOnlyWebOrMailAddressesOpen)
{
    StubDesktop stub;
    const juce::String address = "https://example.com/a b?q=$(id)&n='x\"y'";
    ASSERT_TRUE (DesktopOpener::openAddress (address));
    EXPECT_EQ (stub.recorded(), juce::StringArray (address));

    // Refused: an option-like string, a file scheme, a script scheme and the empty string.
    for (auto* refused : {"--help", "file:///bin/sh", "javascript:alert(1)", ""})
        EXPECT_FALSE (DesktopOpener::openAddress (refused)) << refused;
}

TEST (DesktopOpener, ExecutablesAndMissingFilesAreRefused)
{
    StubDesktop stub;
    EXPECT_FALSE (DesktopOpener::openFile (stub.makeFile ("run-me.sh", true)));
    EXPECT_FALSE (DesktopOpener::openFile (stub.root.getChildFile ("absent.txt")));
    // No record file means no stub ran at all for the refused files.
    EXPECT_FALSE (stub.record.exists());
    // A folder carries the execute bit too, and still opens.
    EXPECT_TRUE (DesktopOpener::openFile (stub.bin));
}

TEST (Mailer, SubjectAndAttachmentArriveLiterally)
{
    StubDesktop stub;
    for (auto* name : hostileNames)
    {
        auto file = stub.makeFile (name);
        ASSERT_TRUE (Mailer::composeWithAttachment (name, file)) << name;
        // The mail stub must see subject and attachment as separate flag and value arguments in
        // this order.
        const juce::StringArray expected{juce::String ("--subject"), juce::String (name),
                                         juce::String ("--attach"), file.getFullPathName()};
        EXPECT_EQ (stub.recorded(), expected);
    }
}

TEST (Mailer, FailureOfTheMailProgramIsReported)
{
    StubDesktop stub;
    auto file = stub.makeFile ("KESTRA Report 19.12.24.txt");
    // Overwrites the mail stub so that it exits with 3.
    stub.addStub ("xdg-email", 3);
    EXPECT_FALSE (Mailer::composeWithAttachment (file.getFileName(), file));
    // A missing attachment fails as well.
    EXPECT_FALSE (Mailer::composeWithAttachment ("x", stub.root.getChildFile ("absent.txt")));
}

TEST (DesktopTools, MissingProgramsGiveFalse)
{
    StubDesktop stub;
    auto file = stub.makeFile ("KESTRA Report 19.12.24.txt");
    const auto emptyBin = stub.root.getChildFile ("empty");
    emptyBin.createDirectory();
    // PATH then holds only an empty folder, so no xdg program can be found.
    stub.path.set (emptyBin.getFullPathName());
    EXPECT_FALSE (DesktopOpener::openFile (file));
    EXPECT_FALSE (DesktopOpener::openAddress ("https://example.com"));
    EXPECT_FALSE (Mailer::composeWithAttachment (file.getFileName(), file));
}
