/*
 * Orders profile identifiers for sorting: each gets the index of the first priority string it
 * contains, a lower index sorts first, and ties fall back to a code-point comparison that the
 * char* and Identifier overloads reuse.
 */
#include "profiles/ProfileIdentifierOrder.h"

namespace Processing
{

ProfileIdentifierOrder::ProfileIdentifierOrder (juce::StringArray priorityList) : priorities (std::move (priorityList)) {}

int ProfileIdentifierOrder::getGroup (const juce::String& identifier) const
{
    // First match wins, so with "ITU", "EBU" an identifier containing both is group 0.
    for (int i = 0; i < priorities.size(); ++i)
        if (identifier.contains (priorities[i]))
            return i;
    return priorities.size();
}

bool ProfileIdentifierOrder::operator() (const juce::String& a, const juce::String& b) const
{
    const int groupA = getGroup (a);
    const int groupB = getGroup (b);
    if (groupA != groupB)
        return groupA < groupB;

    // Code point by code point; the shorter of two texts that agree up to its end comes first.
    auto pa = a.getCharPointer();
    auto pb = b.getCharPointer();
    for (;;)
    {
        const auto ca = pa.getAndAdvance();
        const auto cb = pb.getAndAdvance();
        if (ca != cb)
            return (juce::uint32) ca < (juce::uint32) cb;
        // Both reached the terminator together: equal texts, so neither is less.
        if (ca == 0)
            return false;
    }
}

bool ProfileIdentifierOrder::operator() (const juce::Identifier& a, const juce::Identifier& b) const
{
    return (*this) (a.toString(), b.toString());
}

} // namespace Processing
