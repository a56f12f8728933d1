#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Something that can write its state into a tree and read it back.
// Both operations return 0 when done and 1 when there was nothing to write or a needed property
// was missing; implementations may add their own codes above that.
class Restorable
{
public:
    virtual ~Restorable() = default;

    // The tree is taken by value; the copy shares the caller's tree.
    virtual int store (juce::ValueTree tree) = 0;

    // Implementations that inform listeners use the notification to choose between at once and
    // asynchronously; the others ignore it.
    virtual int restore (const juce::ValueTree& tree, juce::NotificationType notification) = 0;
};
