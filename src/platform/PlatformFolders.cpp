/*
 * Finds the user's folders from XDG environment variables and the user-dirs.dirs file, falling
 * back step by step to the home folder. It also makes a private per-user temporary folder. Each
 * public getter has one form that reads the process environment and one that takes an Environment
 * function supplying each variable. getPrivateTemporaryFolder creates and checks the folder that
 * the two create functions then fill with exclusive creation.
 */
#include "platform/PlatformFolders.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor
{
namespace
{
juce::String systemEnvironment (const juce::String& name)
{
    return juce::SystemStats::getEnvironmentVariable (name, {});
}

// Rejects an empty path, the file-system root and anything that is not an existing directory.
bool isUsableFolder (const juce::File& f)
{
    return f.getFullPathName().isNotEmpty() && f != juce::File ("/") && f.isDirectory();
}

juce::File homeFolder (const PlatformFolders::Environment& env)
{
    auto home = env ("HOME");
    if (home.isEmpty() || !juce::File::isAbsolutePath (home))
        return {};
    return juce::File (home);
}

// user-dirs.dirs holds lines like XDG_DOCUMENTS_DIR="$HOME/Documents".
juce::File xdgUserFolder (const PlatformFolders::Environment& env, const juce::File& home, const juce::String& key)
{
    auto configHome = env ("XDG_CONFIG_HOME");
    juce::File config = juce::File::isAbsolutePath (configHome) ? juce::File (configHome)
                                                                : home.getChildFile (".config");
    if (config == juce::File())
        return {};
    // A missing file loads as empty text, so no line matches and the result is invalid.
    auto lines = juce::StringArray::fromLines (config.getChildFile ("user-dirs.dirs").loadFileAsString());
    for (auto line : lines)
    {
        line = line.trim();
        // The key is matched with its '=', so a longer key sharing the prefix does not match. The
        // first matching line decides, even when its value is then rejected.
        if (!line.startsWith (key + "="))
            continue;
        // Example: with HOME=/home/u, XDG_DOCUMENTS_DIR="$HOME/Documents" unquotes to
        // $HOME/Documents, and dropping the five characters of $HOME gives /home/u/Documents.
        auto value = line.fromFirstOccurrenceOf ("=", false, false).trim().unquoted();
        if (value.startsWith ("$HOME"))
        {
            if (home == juce::File())
                return {};
            value = home.getFullPathName() + value.substring (5);
        }
        if (!juce::File::isAbsolutePath (value))
            return {};
        return juce::File (value);
    }
    return {};
}
} // namespace

juce::File PlatformFolders::getStateFolder()
{
    return getStateFolder (systemEnvironment);
}

juce::File PlatformFolders::getStateFolder (const Environment& env)
{
    const auto xdg = env ("XDG_STATE_HOME");
    // An absolute XDG_STATE_HOME other than the root wins; otherwise HOME is used, and last the
    // home folder JUCE reports.
    if (juce::File::isAbsolutePath (xdg) && juce::File (xdg) != juce::File ("/"))
        return juce::File (xdg);
    const auto home = homeFolder (env);
    if (home != juce::File() && home != juce::File ("/"))
        return home.getChildFile (".local/state");
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/state");
}

juce::File PlatformFolders::findDataFile (const juce::String& relativePath)
{
    return findDataFile (relativePath, systemEnvironment);
}

juce::File PlatformFolders::findDataFile (const juce::String& relativePath, const Environment& env)
{
    // Absolute paths and any path containing .. are refused, so the result stays inside a data
    // folder.
    if (relativePath.isEmpty() || juce::File::isAbsolutePath (relativePath) || relativePath.contains (".."))
        return {};
    juce::Array<juce::File> folders;
    const auto dataHome = env ("XDG_DATA_HOME");
    if (juce::File::isAbsolutePath (dataHome))
        folders.add (juce::File (dataHome));
    else if (auto home = homeFolder (env); home != juce::File())
        folders.add (home.getChildFile (".local/share"));
    auto dataDirs = env ("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = "/usr/local/share:/usr/share";
    for (const auto& dir : juce::StringArray::fromTokens (dataDirs, ":", {}))
        if (juce::File::isAbsolutePath (dir))
            folders.add (juce::File (dir));

    for (const auto& folder : folders)
    {
        if (folder == juce::File ("/"))
            continue;
        const auto candidate = folder.getChildFile (relativePath);
        if (candidate.existsAsFile())
            return candidate;
    }
    return {};
}

juce::File PlatformFolders::getDocumentsFolder()
{
    return getDocumentsFolder (systemEnvironment);
}

juce::File PlatformFolders::getDocumentsFolder (const Environment& env)
{
    auto home = homeFolder (env);
    auto xdg = xdgUserFolder (env, home, "XDG_DOCUMENTS_DIR");
    // An XDG entry that points at the home folder itself is passed over in favour of ~/Documents.
    if (isUsableFolder (xdg) && xdg != home)
        return xdg;
    if (home != juce::File())
    {
        auto documents = home.getChildFile ("Documents");
        if (isUsableFolder (documents))
            return documents;
        if (isUsableFolder (home))
            return home;
    }
    // Last resort that is still the user's own: never the root of the file system.
    auto fallback = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    if (isUsableFolder (fallback))
        return fallback;
    return juce::File::getSpecialLocation (juce::File::tempDirectory);
}

juce::File PlatformFolders::getDesktopFolder()
{
    return getDesktopFolder (systemEnvironment);
}

juce::File PlatformFolders::getDesktopFolder (const Environment& env)
{
    const auto home = homeFolder (env);
    auto xdg = xdgUserFolder (env, home, "XDG_DESKTOP_DIR");
    // xdg-user-dirs points a disabled desktop at the home folder itself; that is no desktop.
    if (isUsableFolder (xdg) && xdg != home)
        return xdg;
    // ~/Desktop is tried only when user-dirs.dirs names no desktop at all. An entry that is the
    // home folder, or not a usable folder, gives no desktop.
    if (xdg == juce::File() && home != juce::File())
    {
        auto desktop = home.getChildFile ("Desktop");
        if (isUsableFolder (desktop))
            return desktop;
    }
    return {};
}

juce::File PlatformFolders::getPrivateTemporaryFolder()
{
    return getPrivateTemporaryFolder (systemEnvironment);
}

juce::File PlatformFolders::getPrivateTemporaryFolder (const Environment& env)
{
    juce::String base = env ("XDG_RUNTIME_DIR");
    // The runtime folder is used only when it is absolute and exists; otherwise /tmp is used,
    // where the uid in the name keeps users apart.
    if (!juce::File::isAbsolutePath (base) || !juce::File (base).isDirectory())
        base = "/tmp";
    auto folder = juce::File (base).getChildFile ("kestra-" + juce::String ((int) ::getuid()));
    const auto path = folder.getFullPathName().toRawUTF8();

    // EEXIST is tolerated because a folder made earlier is reused, but only after the checks
    // below.
    if (::mkdir (path, 0700) != 0 && errno != EEXIST)
        return {};

    // An existing folder is only trusted if it is a real directory of ours that nobody else can
    // enter; otherwise another user could have prepared it for us.
    struct stat info{};
    // lstat does not follow a symbolic link, so a link in place of the folder fails S_ISDIR. Any
    // group or other permission bit also rejects it.
    if (::lstat (path, &info) != 0 || !S_ISDIR (info.st_mode) || info.st_uid != ::getuid()
        || (info.st_mode & 077) != 0)
        return {};
    return folder;
}

juce::File PlatformFolders::createPrivateTemporaryFile (const juce::String& preferredName)
{
    auto folder = getPrivateTemporaryFolder();
    if (folder == juce::File())
        return {};

    auto name = juce::File::createLegalFileName (preferredName);
    if (name.isEmpty())
        name = "file";
    // Example: for "report.txt" the attempts are report.txt, then report (1).txt, report (2).txt
    // and so on, up to report (999).txt.
    for (int attempt = 0; attempt < 1000; ++attempt)
    {
        auto candidate = attempt == 0 ? folder.getChildFile (name)
                                      : folder.getChildFile (juce::File (name).getFileNameWithoutExtension()
                                                             + " (" + juce::String (attempt) + ")"
                                                             + juce::File (name).getFileExtension());
        // O_EXCL fails with EEXIST on any existing name, a symbolic link included, so the file
        // returned is one this call created. It is returned empty and closed.
        int fd = ::open (candidate.getFullPathName().toRawUTF8(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW, 0600);
        if (fd >= 0)
        {
            ::close (fd);
            return candidate;
        }
        // Any error other than a taken name ends the search at once.
        if (errno != EEXIST)
            return {};
    }
    return {};
}

juce::File PlatformFolders::createPrivateTemporarySubfolder (const juce::String& prefix)
{
    auto folder = getPrivateTemporaryFolder();
    if (folder == juce::File())
        return {};
    auto name = juce::File::createLegalFileName (prefix).removeCharacters ("/");
    if (name.isEmpty())
        name = "folder";
    // mkdtemp replaces the six X characters in place inside pattern, which is why pattern is a
    // mutable std::string.
    auto pattern = folder.getChildFile (name + "-XXXXXX").getFullPathName().toStdString();
    // mkdtemp makes the folder with mode 0700 and a name that did not exist before.
    if (::mkdtemp (pattern.data()) == nullptr)
        return {};
    return juce::File (juce::String (pattern));
}

} // namespace vantor
