/*
 * Tests crash reporting by crashing forked children in three ways and checking the marker file
 * left in the pending folder and the arguments handed to a recording reporter program.
 * CrashSandbox points XDG_STATE_HOME into a temporary folder so the default dump root lies inside
 * it, writes the recording reporter, and resets the dump base folder and reporter so no setting
 * outlives a test. Further tests cover when the pending folder is emptied, the order and quoting
 * of annotations, and a dump asked for by hand that appends crash-time annotations before any
 * reporter is launched.
 */
#include "support/CrashReporting.h"

#include "common/StubPrograms.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace CR = vantor::CrashReporting;

namespace
{
// A private XDG state folder (so the dump root lies in it) and a stub reporter that records its
// arguments, NUL-separated, into "record" once it has them all.
struct CrashSandbox
{
    juce::TemporaryFile tmp;
    juce::File root = tmp.getFile();
    juce::File record = root.getChildFile ("record");
    juce::File reporter = root.getChildFile ("reporter");
    teststub::ScopedEnvironmentVariable state{"XDG_STATE_HOME",
                                              root.getChildFile ("state").getFullPathName()};

    // The state folder must exist before the dump root below it is used; resetting the base folder
    // makes the default root apply.
    CrashSandbox()
    {
        root.getChildFile ("state").createDirectory();
        teststub::writeRecordingProgram (reporter, record);
        CR::setDumpBaseFolder ({});
    }
    // Clears base folder and reporter so later tests start from defaults, then removes everything
    // the test wrote.
    ~CrashSandbox()
    {
        CR::setDumpBaseFolder ({});
        CR::setCrashReporter ({});
        root.deleteRecursively();
    }

    juce::StringArray recorded() const { return teststub::readRecord (record, 10000); }
};

// Crash-time annotation keys, in the order they must follow the caller's annotations.
const char* const crashTimeKeys[] = {
    "processUptime", "crashTime",   "totalVirtualMem", "virtualMemUsed", "virtualMemUsedByMe",
    "totalPhysMem",  "physMemUsed", "physMemUsedByMe", "cpuUsed",        "cpuUsedByMe"};

struct CrashKind
{
    const char* name;
    // Text expected after "signal=" in the marker: a signal number, or "terminate" for
    // std::terminate.
    const char* markerSignal;
    void (*crash)();
};

// A real fault that no sanitizer intercepts first: a write to a page that allows no access.
void writeToProtectedPage()
{
    // PROT_NONE makes any access fault, so the volatile write raises SIGSEGV in the child.
    void* page = ::mmap (nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*> (page) = 1;
}
void terminateUncaught()
{
    std::terminate();
}
void abortNow()
{
    std::abort();
}
} // namespace

class CrashedChild : public ::testing::TestWithParam<CrashKind>
{
};

TEST_P (CrashedChild, LeavesMarkerAndStartsReporterWithItsArguments)
{
    CrashSandbox box;
    const auto kind = GetParam();
    const juce::String oddValue = "a \"quoted\" $(touch pwned) value";

    // Reporting is set up only in the child, so the handler runs in the process that crashes while
    // the parent just waits and inspects.
    const pid_t child = ::fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        CR::setCrashReporter (box.reporter);
        CR::setCrashAnnotation ("product", [] { return juce::String ("KESTRA"); });
        CR::setCrashAnnotation ("odd", [&] { return oddValue; });
        CR::setUpCrashReporting();
        kind.crash();
        ::_exit (0); // not reached when the crash is caught and handed on
    }
    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    // The child must end through its crash or a nonzero status; a clean exit 0 fails the test.
    EXPECT_FALSE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "the child survived its crash";

    // The marker is named after the child's pid and must begin with the signal and fault address,
    // then carry pid, time and a backtrace section.
    const auto pending = CR::getDefaultDumpRoot().getChildFile ("Pending");
    const auto marker = pending.getChildFile ("crash-" + juce::String (child) + ".txt").loadFileAsString();
    EXPECT_TRUE (marker.startsWith ("signal=" + juce::String (kind.markerSignal) + "\naddress=0x")) << marker;
    EXPECT_TRUE (marker.contains ("\npid=" + juce::String (child) + "\ntime=")) << marker;
    EXPECT_TRUE (marker.contains ("\nbacktrace:\n")) << marker;

    // Annotations this process set before the fork come first; the child's follow, then the
    // crash-time ones, each once.
    const auto args = box.recorded();
    // first must be above 0 because index 0 holds --dir; after it come exactly the product and odd
    // annotations and the ten crash-time keys.
    const auto first = args.indexOf ("--annotation=product=KESTRA");
    ASSERT_GT (first, 0) << args.joinIntoString ("|");
    ASSERT_EQ (args.size(), first + 2 + (int)std::size (crashTimeKeys)) << args.joinIntoString ("|");
    EXPECT_EQ (args[0], "--dir=" + CR::getDefaultDumpRoot().getFullPathName());
    EXPECT_EQ (args[first + 1], "--annotation=odd=" + oddValue);
    for (int i = 0; i < (int)std::size (crashTimeKeys); ++i)
    {
        const auto& arg = args[first + 2 + i];
        EXPECT_TRUE (arg.startsWith ("--annotation=" + juce::String (crashTimeKeys[i]) + "=")) << arg;
    }
    // The odd value arrives unchanged as one argument, and no "pwned" file may appear in the
    // sandbox.
    EXPECT_FALSE (box.root.getChildFile ("pwned").exists());
}

INSTANTIATE_TEST_SUITE_P (Kinds, CrashedChild,
                          ::testing::Values (CrashKind{"segv", "11", writeToProtectedPage},
                                             CrashKind{"terminate", "terminate", terminateUncaught},
                                             CrashKind{"abort", "6", abortNow}),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (CrashReporting, PendingIsEmptiedOnlyBelowTheDumpRoot)
{
    CrashSandbox box;
    const auto outside = box.root.getChildFile ("elsewhere");
    const auto dumpRoot = CR::getDefaultDumpRoot();
    // Pending is expected to be emptied only when it lies below the default dump root as a real
    // folder; a base outside the root, or a Pending that links to a folder outside, keeps the old
    // dump.
    const struct
    {
        const char* name;
        juce::File base;
        bool linkPendingOutside;
        bool emptied;
    } table[] = {{"default root", {}, false, true},
                 {"below the root", dumpRoot.getChildFile ("sub"), false, true},
                 {"outside the root", outside, false, false},
                 {"pending linked outside", dumpRoot, true, false}};
    for (const auto& row : table)
    {
        CR::setDumpBaseFolder (row.base);
        const auto pending = CR::getDumpBaseFolder().getChildFile ("Pending");
        // For the linked row the old dump goes into the outside folder and Pending is made a
        // symbolic link to it.
        auto target = row.linkPendingOutside ? box.root.getChildFile ("linked") : pending;
        pending.deleteRecursively();
        target.createDirectory();
        if (row.linkPendingOutside)
        {
            ASSERT_TRUE (target.createSymbolicLink (pending, true));
        }
        const auto left = target.getChildFile ("old.dmp");
        ASSERT_TRUE (left.replaceWithText ("x"));

        const auto result = CR::getPendingDumpFolder();
        EXPECT_EQ (result, pending) << row.name;
        EXPECT_TRUE (result.isDirectory()) << row.name;
        EXPECT_EQ (left.existsAsFile(), !row.emptied) << row.name;
        pending.deleteRecursively();
    }
}

TEST (CrashReporting, AnnotationsKeepInsertionOrderAndArgumentsCarryNoQuotes)
{
    CrashSandbox box;
    CR::setDumpBaseFolder (box.root.getChildFile ("dumps with blanks"));
    const struct
    {
        const char* key;
        const char* value;
    } table[] = {{"host", "Bitwig"}, {"format", "VST3"}, {"path", "/opt/a b/\"x\""}, {"host", "Reaper"}};
    for (const auto& row : table)
        CR::setCrashAnnotation (row.key, [&] { return juce::String (row.value); });

    const auto annotations = CR::getCrashAnnotations();
    EXPECT_EQ (annotations.getAllKeys().joinIntoString (","), "host,format,path");
    EXPECT_EQ (annotations["host"], "Reaper");

    // Arguments are --dir followed by one --annotation=key=value each, with blanks and quotes
    // passed through with no added quoting.
    const auto args = CR::getCrashReporterArguments();
    const juce::StringArray expected{"--dir=" + box.root.getChildFile ("dumps with blanks").getFullPathName(),
                                     juce::String ("--annotation=host=Reaper"),
                                     juce::String ("--annotation=format=VST3"),
                                     juce::String ("--annotation=path=/opt/a b/\"x\"")};
    EXPECT_EQ (args, expected);

    // A dump asked for by hand appends the crash-time annotations after the caller's, in order,
    // and with no reporter set starts nothing.
    CR::handleCrash();
    const auto keys = CR::getCrashAnnotations().getAllKeys();
    // Three caller keys, then the crash-time keys in table order.
    ASSERT_EQ (keys.size(), 3 + (int)std::size (crashTimeKeys));
    for (int i = 0; i < (int)std::size (crashTimeKeys); ++i)
        EXPECT_EQ (keys[3 + i], crashTimeKeys[i]);
    const auto values = CR::getCrashAnnotations();
    // Crash-time values carry their units as suffixes.
    EXPECT_TRUE (values["processUptime"].endsWith (" sec"));
    EXPECT_TRUE (values["totalPhysMem"].endsWith (" MB"));
    EXPECT_TRUE (values["cpuUsedByMe"].endsWith (" %"));
    EXPECT_FALSE (CR::launchFaultRelay());

    // With a reporter set, the same arguments reach it.
    CR::setCrashReporter (box.reporter);
    ASSERT_TRUE (CR::launchFaultRelay());
    // The reporter records exactly the list getCrashReporterArguments gives, which now includes
    // the crash-time annotations.
    EXPECT_EQ (box.recorded(), CR::getCrashReporterArguments());
}
