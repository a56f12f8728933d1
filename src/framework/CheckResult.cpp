/*
 * Implements a pass/fail outcome that carries a message list allocated on first use. Constructors
 * and addError append through appendMessage, and addError also clears the success flag. Copies
 * duplicate the list only when one exists. operator&= and merge AND the two flags and append the
 * other result's messages, prefixed in merge's case, after this one's.
 */
#include "framework/CheckResult.h"

namespace vantor
{

// An empty text adds nothing, so the list stays unallocated and hasMessages reports false.
CheckResult::CheckResult (bool success, const std::string& text) : successful (success)
{
    if (!text.empty())
        appendMessage (text);
}

// A null pointer is treated as empty text, which gives a result with no messages.
CheckResult::CheckResult (bool success, const char* text)
    : CheckResult (success, std::string (text != nullptr ? text : ""))
{
}

CheckResult::CheckResult (const CheckResult& other) : successful (other.successful)
{
    if (other.messages != nullptr)
        messages = std::make_unique<std::vector<std::string>> (*other.messages);
}

CheckResult& CheckResult::operator= (const CheckResult& other)
{
    if (this != &other)
    {
        successful = other.successful;
        // A source without messages leaves this result with none, and any list it had is released.
        messages = other.messages != nullptr ? std::make_unique<std::vector<std::string>> (*other.messages)
                                             : nullptr;
    }
    return *this;
}

void CheckResult::appendMessage (std::string text)
{
    // The first message allocates the list; later calls only append to it.
    if (messages == nullptr)
        messages = std::make_unique<std::vector<std::string>>();
    messages->push_back (std::move (text));
}

void CheckResult::addError (const std::string& text)
{
    appendMessage (text);
    successful = false;
}

void CheckResult::addError (const char* text)
{
    addError (std::string (text != nullptr ? text : ""));
}

std::string CheckResult::getMessage() const
{
    std::string joined;
    if (messages == nullptr)
        return joined;
    // Example: messages "a" and "b" join to "a; b", and a single message is returned unchanged.
    for (size_t i = 0; i < messages->size(); ++i)
    {
        if (i > 0)
            joined += "; ";
        joined += (*messages)[i];
    }
    return joined;
}

const std::vector<std::string>& CheckResult::getMessages() const noexcept
{
    // This shared empty vector lets a result without a list still return a reference, and it lives
    // for the whole program.
    static const std::vector<std::string> none;
    return messages != nullptr ? *messages : none;
}

CheckResult& CheckResult::operator&= (const CheckResult& other)
{
    // The flags are combined even when other has no messages, so a failure without text still
    // fails this result.
    successful = successful && other.successful;
    if (other.messages != nullptr)
    {
        const auto copy = *other.messages; // other may be this result
        for (const auto& message : copy)
            appendMessage (message);
    }
    return *this;
}

CheckResult& CheckResult::merge (const std::string& prefix, const CheckResult& other)
{
    successful = successful && other.successful;
    if (other.messages != nullptr)
    {
        const auto copy = *other.messages; // other may be this result
        // Example: prefix "gain" and message "too high" append "gain: too high"; a null prefix in
        // the char overload gives ": too high".
        for (const auto& message : copy)
            appendMessage (prefix + ": " + message);
    }
    return *this;
}

CheckResult& CheckResult::merge (const char* prefix, const CheckResult& other)
{
    return merge (std::string (prefix != nullptr ? prefix : ""), other);
}

} // namespace vantor
