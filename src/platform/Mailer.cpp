#include "platform/Mailer.h"

#include "platform/ExternalProgram.h"

namespace vantor
{

bool Mailer::composeWithAttachment (const juce::String& subject, const juce::File& attachment)
{
    if (!attachment.existsAsFile())
        return false;
    // An empty argument would be dropped from the vector, shifting the ones after it.
    const auto safeSubject = subject.isEmpty() ? attachment.getFileName() : subject;
    return ExternalProgram::run ("xdg-email",
                                 {"--subject", safeSubject, "--attach", attachment.getFullPathName()});
}

} // namespace vantor
