#pragma once

#include <juce_events/juce_events.h>

namespace vantor
{

// A message without a recipient that owns an object: posting it deletes the object on a later
// turn of the message loop, when the message system releases the delivered message. When the
// message cannot be posted (no message manager, or it is shutting down), the framework releases it
// at once and the object goes immediately.
template <typename T>
class AsyncDeleter : public juce::Message
{
public:
    explicit AsyncDeleter (T* objectToDelete) : object (objectToDelete) {}
    ~AsyncDeleter() override { delete object; }

private:
    T* object;

    JUCE_DECLARE_NON_COPYABLE (AsyncDeleter)
};

} // namespace vantor
