/*
 * Converts between an index and the item at that position in an owned list of strings, and from
 * text back to the index of its first equal item.
 */
#include "toolkit/StringListConverter.h"

#include <algorithm>

namespace vantor
{

StringListConverter::StringListConverter (std::vector<std::string> itemsToUse) : items (std::move (itemsToUse)) {}

bool StringListConverter::convert (const int& index, std::string& text) const
{
    // The double cast turns a negative index into a huge unsigned value, so one comparison refuses
    // both -1 and any index at or past the size.
    if ((size_t) (unsigned int) index >= items.size())
        return false;
    text = items[(size_t) index];
    return true;
}

bool StringListConverter::convertBack (const std::string& text, int& index) const
{
    const auto found = std::find (items.begin(), items.end(), text);
    if (found == items.end())
        return false;
    index = (int) std::distance (items.begin(), found);
    return true;
}

} // namespace vantor
