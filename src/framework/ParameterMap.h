#pragma once

#include "framework/Any.h"
#include "framework/CheckResult.h"
#include "framework/Parameter.h"

#include <cstddef>
#include <map>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace vantor
{

class AlgorithmBase;

namespace detail
{
template <class T> struct Identity
{
    using type = T;
};
} // namespace detail

/** Keeps a parameter out of template argument deduction. */
template <class T> using NonDeduced = typename detail::Identity<T>::type;

/** Parameter values by name. A key is a plain name ("sampleRate") or a name scoped by an instance
    or type name ("LoudnessRangeMeter::hopSize"); the same map configures a whole algorithm tree, and
    each algorithm reads its instance-scoped, then its type-scoped, then the plain entry. */
class ParameterMap
{
public:
    /** Transparent, so that a scoped key can be looked up without building its text. */
    using Entries = std::map<std::string, any, std::less<>>;
    using const_iterator = Entries::const_iterator;

    /** The entry read for the name on behalf of the algorithm (which may be null: plain name only). */
    const any* find (const std::string& name, const AlgorithmBase* algorithm) const
    {
        return findEntry (name, algorithm, nullptr);
    }

    /** As find, but an entry that does not hold a T is passed over. */
    template <class T> const any* find (const std::string& name, const AlgorithmBase* algorithm) const
    {
        return findEntry (name, algorithm, &typeid (T));
    }

    /** The value, or the declaration's default; validated. Throws
        AlgorithmExceptions::MissingRequiredParameter or AlgorithmExceptions::InvalidParameterValue. */
    template <class T>
    T get (const TypedParameterBase<T>& declaration, const AlgorithmBase* algorithm = nullptr) const
    {
        const any* entry = find<T> (declaration.getName(), algorithm);
        if (entry == nullptr && declaration.getDefaultValue() == nullptr)
            throwMissingRequiredParameter (algorithm, declaration.getName());

        const T& value = entry != nullptr ? any_cast<const T&> (*entry) : *declaration.getDefaultValue();
        if (const auto* validator = declaration.getValidator())
        {
            const auto result = validator->validate (value);
            if (!result.success())
                throwInvalidParameterValue (algorithm, declaration.getName(), result.getMessage());
        }
        return value;
    }

    /** Stores the value under the declaration's plain name, replacing what was there. */
    template <class T> void set (const TypedParameterBase<T>& declaration, const NonDeduced<T>& value)
    {
        slot (declaration.getName()) = value;
    }

    /** Untyped check: missing required parameter, wrong type, validator. A default is not validated. */
    CheckResult check (const ParameterBase& declaration, const AlgorithmBase* algorithm) const;

    /** Typed check (entries of another type count as absent); validates the default when used.
        Call with the type given: check<float> (declaration, algorithm). */
    template <class T>
    CheckResult check (const TypedParameterBase<NonDeduced<T>>& declaration,
                       const AlgorithmBase* algorithm) const
    {
        const any* entry = find<T> (declaration.getName(), algorithm);
        if (entry == nullptr && declaration.getDefaultValue() == nullptr)
            return CheckResult (false, "Missing required parameter: " + declaration.getName());
        if (const auto* validator = declaration.getValidator())
            return validator->validate (entry != nullptr ? any_cast<const T&> (*entry)
                                                         : *declaration.getDefaultValue());
        return CheckResult (true);
    }

    // Direct access to the entries, for scoped keys.
    any& operator[] (const std::string& key) { return slot (key); }
    void setValue (const std::string& key, any value) { slot (key) = std::move (value); }
    const any* getValue (const std::string& key) const;
    bool contains (const std::string& key) const { return entries.count (key) != 0; }
    bool erase (const std::string& key);
    void clear() noexcept
    {
        entries.clear();
        numScopedKeys = 0;
    }
    bool empty() const noexcept { return entries.empty(); }
    size_t size() const noexcept { return entries.size(); }
    const_iterator begin() const noexcept { return entries.begin(); }
    const_iterator end() const noexcept { return entries.end(); }
    const Entries& getEntries() const noexcept { return entries; }

private:
    const any* findEntry (const std::string& name, const AlgorithmBase* algorithm,
                          const std::type_info* type) const;
    [[noreturn]] static void throwMissingRequiredParameter (const AlgorithmBase* algorithm,
                                                            const std::string& name);
    [[noreturn]] static void throwInvalidParameterValue (const AlgorithmBase* algorithm,
                                                         const std::string& name,
                                                         const std::string& messages);

    /** The entry under the key, created empty when missing. */
    any& slot (const std::string& key);

    Entries entries;
    // Keys holding "::"; while there are none, a lookup on behalf of an algorithm is one search.
    std::size_t numScopedKeys = 0;
};

} // namespace vantor
