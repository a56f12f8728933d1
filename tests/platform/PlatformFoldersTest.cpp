#include "platform/PlatformFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using vantor::PlatformFolders;

namespace
{
struct FakeHome
{
    juce::TemporaryFile tmp;
    juce::File home = tmp.getFile();
    std::map<juce::String, juce::String> vars;

    FakeHome() { home.createDirectory(); vars["HOME"] = home.getFullPathName(); }
    ~FakeHome() { home.deleteRecursively(); }

    PlatformFolders::Environment env() const
    {
        return [this] (const juce::String& n) { auto it = vars.find (n); return it == vars.end() ? juce::String() : it->second; };
    }
};
} // namespace

TEST (PlatformFolders, DocumentsFolderPrefersXdgThenDocumentsThenHome)
{
    FakeHome fake;
    EXPECT_EQ (PlatformFolders::getDocumentsFolder (fake.env()), fake.home);

    fake.home.getChildFile ("Documents").createDirectory();
    EXPECT_EQ (PlatformFolders::getDocumentsFolder (fake.env()), fake.home.getChildFile ("Documents"));

    fake.home.getChildFile ("Papers").createDirectory();
    fake.home.getChildFile (".config").createDirectory();
    fake.home.getChildFile (".config/user-dirs.dirs").replaceWithText ("# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    EXPECT_EQ (PlatformFolders::getDocumentsFolder (fake.env()), fake.home.getChildFile ("Papers"));
}

TEST (PlatformFolders, DocumentsFolderIsNeverTheRoot)
{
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
    EXPECT_EQ (info.st_mode & 077, 0u);

    auto a = PlatformFolders::createPrivateTemporaryFile ("KESTRA Report.txt");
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
    fake.vars["XDG_DATA_DIRS"] = other.getFullPathName() + ":relative:" + shared.getFullPathName();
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
    EXPECT_EQ (PlatformFolders::findDataFile ("../" + manual, fake.env()), juce::File());
    EXPECT_EQ (PlatformFolders::findDataFile ("/etc/passwd", fake.env()), juce::File());
}
