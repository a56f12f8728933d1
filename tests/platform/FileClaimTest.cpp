#include "platform/FileClaim.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using vantor::FileClaim;
using Result = FileClaim::Result;

namespace
{
struct Folder
{
    Folder() { folder.createDirectory(); }
    ~Folder() { folder.deleteRecursively(); }
    juce::File folder = juce::File::createTempFile ("file-claim");
};

// Another process holding the claim: the child locks the lock file with plain system calls (all
// that is safe after a fork) and keeps it until the parent closes the pipe.
struct ClaimInAnotherProcess
{
    explicit ClaimInAnotherProcess (const juce::File& file)
    {
        const std::string path = FileClaim::getLockFile (file).getFullPathName().toStdString();
        int ready[2], release[2];
        if (::pipe (ready) != 0 || ::pipe (release) != 0)
            return;
        child = ::fork();
        if (child == 0)
        {
            // The parent's ends stay with the parent, so its closing them is seen here.
            ::close (ready[0]);
            ::close (release[1]);
            const int fd = ::open (path.c_str(), O_RDWR | O_CREAT, 0600);
            const char ok = fd >= 0 && ::flock (fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
            [[maybe_unused]] auto w = ::write (ready[1], &ok, 1);
            char c;
            [[maybe_unused]] auto r = ::read (release[0], &c, 1);
            ::_exit (0);
        }
        ::close (ready[1]);
        ::close (release[0]);
        releasePipe = release[1];
        char ok = 0;
        holding = ::read (ready[0], &ok, 1) == 1 && ok == 1;
        ::close (ready[0]);
    }
    ~ClaimInAnotherProcess() { end(); }

    void end()
    {
        if (child <= 0)
            return;
        ::close (releasePipe);
        int status = 0;
        ::waitpid (child, &status, 0);
        child = -1;
    }

    pid_t child = -1;
    int releasePipe = -1;
    bool holding = false;
};
} // namespace

TEST (FileClaim, OneClaimAtATimeInThisProcessAndInOthers)
{
    Folder scratch;
    const auto file = scratch.folder.getChildFile ("ConstLog.log");

    FileClaim first, second;
    EXPECT_EQ (first.tryClaim (file), Result::claimed);
    EXPECT_TRUE (first.isHeld());
    EXPECT_EQ (first.getFile(), file);
    EXPECT_TRUE (FileClaim::getLockFile (file).existsAsFile());
    EXPECT_FALSE (file.exists()) << "the claim makes nothing in the file's place";
    EXPECT_EQ (second.tryClaim (file), Result::takenByAnother);
    EXPECT_FALSE (second.isHeld());

    // Moving a claim keeps it held; releasing it lets the next claimant in and tidies up.
    FileClaim moved (std::move (first));
    EXPECT_EQ (second.tryClaim (file), Result::takenByAnother);
    moved.release();
    EXPECT_FALSE (FileClaim::getLockFile (file).exists());
    EXPECT_EQ (second.tryClaim (file), Result::claimed);
    second.release();

    ClaimInAnotherProcess other (file);
    ASSERT_TRUE (other.holding);
    EXPECT_EQ (second.tryClaim (file), Result::takenByAnother);
    other.end();
    EXPECT_EQ (second.tryClaim (file), Result::claimed);

    // Claiming another file gives up the one held before.
    const auto otherFile = scratch.folder.getChildFile ("other.log");
    EXPECT_EQ (second.tryClaim (otherFile), Result::claimed);
    EXPECT_EQ (first.tryClaim (file), Result::claimed);
}

TEST (FileClaim, AFileNobodyCanClaimFails)
{
    Folder scratch;
    for (const auto& file : {scratch.folder.getChildFile ("missing/ConstLog.log"), juce::File()})
    {
        FileClaim claim;
        EXPECT_EQ (claim.tryClaim (file), Result::failed) << file.getFullPathName();
        EXPECT_FALSE (claim.isHeld());
    }
}
