#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vantor
{

/** Outcome of a test: a success flag and the messages that explain a failure.

    The message list is allocated only when the first message is added, so successful results can
    be created, copied and combined on the processing path without allocating. */
class CheckResult
{
public:
    explicit CheckResult (bool success = true) : successful (success) {}
    /** One message, or none when the text is empty. */
    CheckResult (bool success, const std::string& text);
    CheckResult (bool success, const char* text);

    CheckResult (const CheckResult& other);
    CheckResult (CheckResult&& other) noexcept = default;
    CheckResult& operator= (const CheckResult& other);
    CheckResult& operator= (CheckResult&& other) noexcept = default;
    ~CheckResult() = default;

    bool success() const noexcept { return successful; }
    explicit operator bool() const noexcept { return successful; }

    /** Appends the text and marks the result as failed. */
    void addError (const std::string& text);
    void addError (const char* text);

    /** The messages joined with "; ", or an empty string. */
    std::string getMessage() const;

    const std::vector<std::string>& getMessages() const noexcept;
    bool hasMessages() const noexcept { return messages != nullptr && !messages->empty(); }

    /** Successful only when both were; the other's messages follow this one's. */
    CheckResult& operator&= (const CheckResult& other);

    /** Like operator&=, but each of the other's messages becomes prefix + ": " + message. */
    CheckResult& merge (const std::string& prefix, const CheckResult& other);
    CheckResult& merge (const char* prefix, const CheckResult& other);

private:
    void appendMessage (std::string text);

    bool successful;
    std::unique_ptr<std::vector<std::string>> messages;
};

/** A check result together with a flag whose meaning depends on the operation returning it. */
struct CheckResultAndFlag
{
    /** The result, flag set. */
    CheckResultAndFlag (CheckResult checkResult) : result (std::move (checkResult)), flag (true) {}
    CheckResultAndFlag (CheckResult checkResult, bool resultFlag)
        : result (std::move (checkResult)), flag (resultFlag)
    {
    }
    /** A failed result without message. */
    explicit CheckResultAndFlag (bool resultFlag) : result (false), flag (resultFlag) {}

    const CheckResult& getResult() const noexcept { return result; }
    bool getFlag() const noexcept { return flag; }
    bool success() const noexcept { return result.success(); }
    std::string getMessage() const { return result.getMessage(); }
    operator const CheckResult&() const noexcept { return result; }

    CheckResult result;
    bool flag;
};

} // namespace vantor
