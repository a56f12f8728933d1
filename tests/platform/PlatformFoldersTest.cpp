/*
 * Tests PlatformFolders' lookups with an injected environment function instead of the real one.
 * Documents and desktop folders are read from the XDG user-dirs file under a fake home, falling
 * back to the plain subfolders and, for documents only, to home itself. The private temporary
 * folder and its subfolders and files must be unique and closed to other users, the state folder
 * must come from an absolute XDG_STATE_HOME, and data files are searched in the user data folder
 * before the XDG_DATA_DIRS entries.
 */
#include "platform/PlatformFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using vantor::PlatformFolders;

namespace
{
// A scratch home folder plus a variable map; HOME is preset to the folder.
struct FakeHome
{
    juce::TemporaryFile tmp;
    juce::File home = tmp.getFile();
    std::map<juce::String, juce::String> vars;

    FakeHome() { home.createDirectory(); vars["HOME"] = home.getFullPathName(); }
    ~FakeHome() { home.deleteRecursively(); }

    PlatformFolders::Environment env() const
    {
        // Unset names give an empty string; the lambda captures this, so later changes to vars are
        // seen, and it must not outlive the FakeHome.
        return [this] (const juce::String& n) { auto it = vars.find (n); return it == vars.end() ? juce::String() : it->second; };
    }
};
} // namespace

TEST (PlatformFolders, DocumentsFolderPrefersXdgThenDocumentsThenHome)
{
    FakeHome fake;
    // With no Documents folder and no user-dirs file, home itself is the answer.
    EXPECT_EQ (PlatformFolders::getDocumentsFolder (fake.env()), fake.home);

    fake.home.getChildFile ("Documents").createDirectory();
    EXPECT_EQ (PlatformFolders::getDocumentsFolder (fake.env()), fake.home.getChildFile ("Documents"));

    fake.home.getChildFile ("Papers").createDirectory();
    fake.home.getChildFile (".config").createDirectory();
    // The user-dirs entry, with $HOME expanded and the comment line skipped, wins even though
    // Documents exists.
    fake.home.getChildFile (".config/user-dirs.dirs").replaceWithText ("# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    EXPECT_EQ (PlatformFolders::getDocumentsFolder (fake.env()), fake.home.getChildFile ("Papers"));
}

TEST (PlatformFolders, DesktopFolderIsXdgDesktopElseDesktopElseNone)
{
    FakeHome fake;
    // Unlike documents, a missing desktop gives an empty File rather than home.
    EXPECT_EQ (PlatformFolders::getDesktopFolder (fake.env()), juce::File());

    fake.home.getChildFile ("Desktop").createDirectory();
    EXPECT_EQ (PlatformFolders::getDesktopFolder (fake.env()), fake.home.getChildFile ("Desktop"));

    fake.home.getChildFile ("Schreibtisch").createDirectory();
    fake.home.getChildFile (".config").createDirectory();
    const auto dirs = fake.home.getChildFile (".config/user-dirs.dirs");
    // The file holds the documents key too; only the desktop key is read here.
    dirs.replaceWithText ("XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    EXPECT_EQ (PlatformFolders::getDesktopFolder (fake.env()), fake.home.getChildFile ("Schreibtisch"));

    // A desktop switched off points at the home folder: there is none then.
    dirs.replaceWithText ("XDG_DESKTOP_DIR=\"$HOME/\"\n");
    EXPECT_EQ (PlatformFolders::getDesktopFolder (fake.env()), juce::File());

    auto noHome = [] (const juce::String&) { return juce::String(); };
    // Without HOME there is no desktop either.
    EXPECT_EQ (PlatformFolders::getDesktopFolder (noHome), juce::File());
}

TEST (PlatformFolders, PrivateSubfoldersAreNewClosedAndNeverShared)
{
    const auto first = PlatformFolders::createPrivateTemporarySubfolder ("mail");
    // Two calls with the same prefix must still give distinct folders.
    const auto second = PlatformFolders::createPrivateTemporarySubfolder ("mail");
    ASSERT_TRUE (first.isDirectory());
    ASSERT_TRUE (second.isDirectory());
    EXPECT_NE (first, second);
    EXPECT_EQ (first.getParentDirectory(), PlatformFolders::getPrivateTemporaryFolder());
    EXPECT_TRUE (first.getFileName().startsWith ("mail-"));
    struct stat info{};
    ASSERT_EQ (::stat (first.getFullPathName().toRawUTF8(), &info), 0);
    // Exactly owner read, write and search, nothing else.
    EXPECT_EQ (info.st_mode & 0777, 0700u);

    // A prefix cannot lead out of the private folder.
    const auto escaped = PlatformFolders::createPrivateTemporarySubfolder ("../../x");
    // The "../" parts are kept from climbing: the folder still sits directly inside the private
    // folder.
    EXPECT_EQ (escaped.getParentDirectory(), PlatformFolders::getPrivateTemporaryFolder());
    for (const auto& f : {first, second, escaped})
        f.deleteRecursively();
}

TEST (PlatformFolders, DocumentsFolderIsNeverTheRoot)
{
    // An empty, root or relative HOME must never make "/" the documents folder.
    for (juce::String home : { "", "/", "relative/path" })
    {
        auto env = [home] (const juce::String& n) { return n == "HOME" ? home : juce::String(); };
        EXPECT_NE (PlatformFolders::getDocumentsFolder (env), juce::File ("/")) << "HOME=" << home;
    }
}

TEST (PlatformFolders, PrivateTemporaryFolderIsOwnedAndClosed)
{
    auto folder = PlatformFolders::getPrivateTemporaryFolder();
    ASSERT_TRUE (folder.isDirectory());
    struct stat info{};
    ASSERT_EQ (::stat (folder.getFullPathName().toRawUTF8(), &info), 0);
    // No group or other permission bits at all.
    EXPECT_EQ (info.st_mode & 077, 0u);

    auto a = PlatformFolders::createPrivateTemporaryFile ("KESTRA Report.txt");
    // The same requested name twice gives two distinct files in the private folder.
    auto b = PlatformFolders::createPrivateTemporaryFile ("KESTRA Report.txt");
    ASSERT_TRUE (a.existsAsFile());
    ASSERT_TRUE (b.existsAsFile());
    EXPECT_NE (a, b);
    EXPECT_EQ (a.getParentDirectory(), folder);
    a.deleteFile();
    b.deleteFile();
}

TEST (PlatformFolders, StateFolderIsXdgStateHomeElseLocalState)
{
    FakeHome fake;
    const auto local = fake.home.getChildFile (".local/state");
    // An absolute XDG_STATE_HOME is used as is; empty, relative or root values fall back to
    // ~/.local/state.
    const struct
    {
        const char* xdg;
        juce::File expected;
    } table[] = { { "/var/tmp/kestra-state", juce::File ("/var/tmp/kestra-state") }, { "", local },
                  { "relative/state", local }, { "/", local } };
    for (const auto& row : table)
    {
        fake.vars["XDG_STATE_HOME"] = row.xdg;
        EXPECT_EQ (PlatformFolders::getStateFolder (fake.env()), row.expected) << row.xdg;
    }
}

TEST (PlatformFolders, DataFileComesFromTheFirstXdgDataFolderHoldingIt)
{
    FakeHome fake;
    const juce::String manual = "vantor/KESTRA/KESTRA User Manual.pdf";
    const auto local = fake.home.getChildFile (".local/share");
    const auto shared = fake.home.getChildFile ("usr/share");
    const auto other = fake.home.getChildFile ("opt/share");
    // The relative entry in the middle of the list must be skipped.
    fake.vars["XDG_DATA_DIRS"] = other.getFullPathName() + ":relative:" + shared.getFullPathName();
    // Nothing exists yet, so the lookup gives an empty File.
    EXPECT_EQ (PlatformFolders::findDataFile (manual, fake.env()), juce::File());

    const struct
    {
        juce::File folder;
        juce::File expected;
    } table[] = { { shared, shared }, { other, other }, { local, local } }; // each found before the last
    for (const auto& row : table)
    {
        ASSERT_TRUE (row.folder.getChildFile (manual).create());
        EXPECT_EQ (PlatformFolders::findDataFile (manual, fake.env()), row.expected.getChildFile (manual));
    }
    // A name that climbs out or an absolute path is refused even if such a file exists.
    EXPECT_EQ (PlatformFolders::findDataFile ("../" + manual, fake.env()), juce::File());
    EXPECT_EQ (PlatformFolders::findDataFile ("/etc/passwd", fake.env()), juce::File());
}
