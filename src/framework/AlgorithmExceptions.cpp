/*
 * Builds exception text from an optional bracketed source name, a kind text and details.
 */
#include "framework/AlgorithmExceptions.h"

namespace vantor
{
namespace AlgorithmExceptions
{

std::string Error::composeText (const std::string& sourceName, const std::string& kindText,
                                const std::string& details)
{
    std::string text;
    if (!sourceName.empty())
        text += "[" + sourceName + "] ";
    text += kindText;
    // The separator needs both parts: empty details leave just the kind text.
    if (!kindText.empty() && !details.empty())
        text += ": ";
    text += details;
    return text;
}

} // namespace AlgorithmExceptions
} // namespace vantor
