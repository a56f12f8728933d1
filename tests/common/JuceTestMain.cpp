#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// GoogleTest main for tests that use JUCE: keeps the message manager alive for the whole run.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    return RUN_ALL_TESTS();
}
