#pragma once

#include "toolkit/ValueConverter.h"

#include <string>
#include <vector>

namespace vantor
{

// Between an index and the text of a fixed list of strings.
class StringListConverter : public ValueConverter<int, std::string>
{
public:
    explicit StringListConverter (std::vector<std::string> itemsToUse);

    // A negative or too large index is refused.
    bool convert (const int& index, std::string& text) const override;
    // The index of the first item equal to the text.
    bool convertBack (const std::string& text, int& index) const override;

private:
    std::vector<std::string> items;
};

} // namespace vantor
