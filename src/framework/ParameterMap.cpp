/*
 * Stores parameter values under plain or scoped keys and resolves the entry an algorithm reads,
 * trying the instance-scoped key, then the type-scoped key, then the plain name. slot and erase
 * keep numScopedKeys equal to the number of keys containing "::", so a map without scoped keys
 * answers with one search. check reports missing or invalid values without throwing.
 */
#include "framework/ParameterMap.h"

#include "framework/AlgorithmBase.h"
#include "framework/AlgorithmExceptions.h"

#include <algorithm>
#include <string_view>

namespace vantor
{

namespace
{
constexpr std::string_view scopeSeparator = "::";

bool isScoped (const std::string& key) noexcept
{
    return key.find (scopeSeparator) != std::string::npos;
}

/** The key scope + "::" + name, compared with stored keys as that text would be, without building it. */
struct ScopedKey
{
    std::string_view parts[3];

    /** Like std::string::compare: negative when the key sorts before the text. */
    int compare (std::string_view text) const noexcept
    {
        // For the parts "Meter", "::", "hopSize" and the text "Meter::hop", the last part runs
        // past the end of the text, so the result is 1.
        std::size_t offset = 0;
        for (const auto part : parts)
        {
            const auto common = std::min (part.size(), text.size() - offset);
            if (const int c = part.compare (0, common, text.substr (offset, common)); c != 0)
                return c;
            if (common < part.size())
                return 1; // the text ended inside the key
            offset += common;
        }
        // Once every part has matched, leftover text means the key is a prefix of it and sorts
        // first.
        return offset < text.size() ? -1 : 0;
    }
};

// The transparent std::less<> needs both argument orders to search the map with a ScopedKey.
bool operator< (const ScopedKey& key, const std::string& text) noexcept
{
    return key.compare (text) < 0;
}

bool operator< (const std::string& text, const ScopedKey& key) noexcept
{
    return key.compare (text) > 0;
}
} // namespace

const any* ParameterMap::findEntry (const std::string& name, const AlgorithmBase* algorithm,
                                    const std::type_info* type) const
{
    // A missing entry is rejected, and so is an entry of another type when a type is given, so the
    // search moves on to the next, less specific key.
    const auto accept = [this, type] (Entries::const_iterator found) -> const any*
    {
        if (found == entries.end())
            return nullptr;
        if (type != nullptr && found->second.type() != *type)
            return nullptr;
        return &found->second;
    };

    // A null algorithm, or a map with no scoped keys, goes straight to the plain name.
    if (algorithm != nullptr && numScopedKeys > 0)
    {
        if (const any* entry = accept (entries.find (ScopedKey{{algorithm->getInstanceName(), scopeSeparator, name}})))
            return entry;
        if (const any* entry = accept (entries.find (ScopedKey{{algorithm->getTypeName(), scopeSeparator, name}})))
            return entry;
    }
    return accept (entries.find (name));
}

any& ParameterMap::slot (const std::string& key)
{
    // lower_bound both finds an existing key and gives the insertion hint, so the key is searched
    // only once.
    const auto found = entries.lower_bound (key);
    if (found != entries.end() && found->first == key)
        return found->second;
    auto inserted = entries.emplace_hint (found, key, any());
    // The count rises only on insertion, so overwriting a scoped key does not count it twice.
    if (isScoped (key))
        ++numScopedKeys;
    return inserted->second;
}

bool ParameterMap::erase (const std::string& key)
{
    if (entries.erase (key) == 0)
        return false;
    // The count falls only when a key was actually removed, matching slot.
    if (isScoped (key))
        --numScopedKeys;
    return true;
}

const any* ParameterMap::getValue (const std::string& key) const
{
    // Only the exact key is read, with no scope fallback and no type filter.
    const auto found = entries.find (key);
    return found != entries.end() ? &found->second : nullptr;
}

CheckResult ParameterMap::check (const ParameterBase& declaration, const AlgorithmBase* algorithm) const
{
    // The untyped find returns an entry of any type, so a wrong type reaches declaration.check and
    // is reported there.
    if (const any* entry = find (declaration.getName(), algorithm))
        return declaration.check (*entry);
    if (declaration.isRequired())
        return CheckResult (false, "Missing required parameter: " + declaration.getName());
    return CheckResult (true);
}

void ParameterMap::throwMissingRequiredParameter (const AlgorithmBase* algorithm, const std::string& name)
{
    throw AlgorithmExceptions::MissingRequiredParameter (algorithm, name);
}

void ParameterMap::throwInvalidParameterValue (const AlgorithmBase* algorithm, const std::string& name,
                                               const std::string& messages)
{
    throw AlgorithmExceptions::InvalidParameterValue (algorithm, name, messages);
}

} // namespace vantor
