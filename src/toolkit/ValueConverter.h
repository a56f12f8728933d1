#pragma once

namespace vantor
{

// Converts between two representations of one value, in both directions. Each direction answers
// whether it could convert; on failure the output is left as it was.
template <typename From, typename To>
class ValueConverter
{
public:
    virtual ~ValueConverter() = default;
    virtual bool convert (const From& from, To& to) const = 0;
    virtual bool convertBack (const To& to, From& from) const = 0;
};

} // namespace vantor
