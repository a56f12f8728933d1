#pragma once

#include <juce_core/juce_core.h>

namespace vantor
{

// Composes an e-mail in the user's mail program (xdg-email): no recipient, the given subject, an
// empty body and one attached file.
class Mailer
{
public:
    // False when the file is missing, xdg-email is missing or it reports a failure.
    static bool composeWithAttachment (const juce::String& subject, const juce::File& attachment);
};

} // namespace vantor
