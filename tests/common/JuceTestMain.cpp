#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// GoogleTest main for tests that use JUCE: keeps the message manager alive for the whole run.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Engines made by the tests write their constant log into the documents folder: give every
    // run a home of its own so no test ever writes into the real one.
    auto home = juce::File::createTempFile ("kestra-test-home");
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
