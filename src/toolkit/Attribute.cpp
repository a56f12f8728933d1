/*
 * Turns the value tokens of layout-markup attributes into settings on a Section or on its
 * BasicArranger. A name-keyed registry owns one Attribute object per name, and a class shared by
 * several names picks its setter by the name token's text. Each apply runs the value readers,
 * which parse tokens with string streams and report problems at the attribute's line, then passes
 * the result, or a zero fallback, to the setter. A setter is skipped only for an empty list in the
 * named-value and arrange attributes, an unknown arrange word, or a section without a
 * BasicArranger.
 */
#include "toolkit/Attribute.h"

#include "toolkit/BasicArranger.h"
#include "toolkit/LayoutMarkup.h"
#include "toolkit/Section.h"

#include <sstream>

namespace
{
using vantor::Layout::BasicArranger;
using vantor::Layout::Section;

// Only int and float have a name, which limits the value readers below to those two types; the
// name appears in parse messages.
template <typename T> const char* typeName();
template <> const char* typeName<int>()
{
    return "int";
}
template <> const char* typeName<float>()
{
    return "float";
}

// Reports with true as the third argument, where the round-trip notice in convertTokenToValue and
// the missing-arranger notice pass false.
void error (const std::string& message, int line)
{
    reportMarkupProblem (message, line, true);
}

std::string countMessage (const std::string& name)
{
    return "invalid element count for '" + name + "'";
}

// Takes ownership: reset deletes any attribute stored under the name before, and the returned
// pointer stays valid until that entry is replaced.
Attribute* store (AttributeRegistry& registry, const std::string& name, Attribute* attribute)
{
    registry[name].reset (attribute);
    return attribute;
}

// Looks a value name up in a table; the found value, or none.
template <typename Table> const int* lookUp (const Table& table, const std::string& text)
{
    // Linear scan against each C-string key; the first match wins, and the pointer refers into the
    // static table.
    for (auto& entry : table)
        if (text == entry.first)
            return &entry.second;
    return nullptr;
}

// The name-valued attributes that set one value on the section: justification and visibility.
template <typename Table>
bool readNamedValue (const std::vector<MarkupToken>& values, int line, const char* typeText,
                     const Table& table, int& result)
{
    // Extra values are reported and the first is used; an empty list returns false so nothing is
    // set, while an unknown name is reported and still applied as 0.
    if (values.size() != 1)
        error (std::string ("invalid element count for ") + typeText, line);
    if (values.empty())
        return false;
    if (auto* found = lookUp (table, values.front().text))
    {
        result = *found;
    }
    else
    {
        error ("invalid value '" + values.front().text + "' for " + typeText, line);
        result = 0;
    }
    return true;
}

// Null both without an arranger and with one of another type; the problem is reported with false
// and each caller returns without reading its values.
BasicArranger* basicArrangerOf (Section& section, const MarkupToken& name)
{
    auto* arranger = dynamic_cast<BasicArranger*> (section.getArranger());
    if (arranger == nullptr)
        reportMarkupProblem ("setting '" + name.text +
                                 "' is only supported if the Section has an arranger of type BasicArranger",
                             name.line, false);
    return arranger;
}

// Combined names carry the bitwise OR of their parts: topLeft is top 8 | left 1 = 9, centred is
// horizontallyCentred 4 | verticallyCentred 32 = 36.
const std::pair<const char*, int> justificationNames[] = {
    {"left", 1},         {"right", 2},          {"horizontallyCentred", 4},
    {"top", 8},          {"topLeft", 9},        {"topRight", 10},
    {"centredTop", 12},  {"bottom", 16},        {"bottomLeft", 17},
    {"bottomRight", 18}, {"centredBottom", 20}, {"verticallyCentred", 32},
    {"centredLeft", 33}, {"centredRight", 34},  {"centred", 36},
};
const std::pair<const char*, int> visibilityNames[] = {{"visible", 0}, {"hidden", 1}, {"collapsed", 2}};
// Bits that ChildSpacerPlacementAttribute ORs together: beforeAndAfter is before 2 | after 4 = 6,
// and all is 1 | 2 | 4 = 7.
const std::pair<const char*, int> placementNames[] = {
    {"inBetween", 1}, {"before", 2}, {"after", 4}, {"beforeAndAfter", 6}, {"all", 7}};
} // namespace

// The built-ins go in only while the map is empty; registerAttribute calls this before storing, so
// a custom attribute under a built-in name replaces the built-in for good. Each name gets its own
// instance.
AttributeRegistry& getAttributeRegistry()
{
    static AttributeRegistry registry;
    if (registry.empty())
    {
        store (registry, Attribute::margin, new MarginAttribute());
        store (registry, Attribute::padding, new PaddingAttribute());
        for (auto* name : {&Attribute::size, &Attribute::minSize, &Attribute::maxSize})
            store (registry, *name, new SizeAttribute());
        for (auto* name :
             {&Attribute::relativeSize, &Attribute::minRelativeSize, &Attribute::maxRelativeSize})
            store (registry, *name, new RelativeSizeAttribute());
        for (auto* name : {&Attribute::height, &Attribute::minHeight, &Attribute::maxHeight,
                           &Attribute::width, &Attribute::minWidth, &Attribute::maxWidth})
            store (registry, *name, new DimensionAttribute());
        for (auto* name :
             {&Attribute::relativeHeight, &Attribute::minRelativeHeight, &Attribute::maxRelativeHeight,
              &Attribute::relativeWidth, &Attribute::minRelativeWidth, &Attribute::maxRelativeWidth})
            store (registry, *name, new RelativeDimensionAttribute());
        store (registry, Attribute::justification, new JustificationAttribute());
        store (registry, Attribute::arrange, new ArrangeAttribute());
        store (registry, Attribute::childSpacerSize, new ChildSpacerSizeAttribute());
        store (registry, Attribute::childSpacerPlacement, new ChildSpacerPlacementAttribute());
        store (registry, Attribute::visibility, new VisibilityAttribute());
    }
    return registry;
}

Attribute* registerAttribute (const std::string& name, Attribute* attribute)
{
    return store (getAttributeRegistry(), name, attribute);
}

// ---------------------------------------------------------------------------------------------------
// Value readers

template <typename T> T convertTokenToValue (const MarkupToken& token)
{
    const auto source =
        token.constantName.empty() ? std::string() : " (constant '" + token.constantName + "')";
    // Extraction stops at the first character that does not fit, so '12px' as int reads 12 and
    // only the round-trip check notices; no leading number yields zero.
    std::istringstream in (token.text);
    T value{};
    if (!(in >> value))
    {
        error ("value '" + token.text + "'" + source + " could not be parsed as " + typeName<T>(),
               token.line);
        return T{};
    }
    // Warns when the written-back value differs from the text, e.g. '3.7' as int gives 3 and
    // '1.50' as float gives 1.5; the value is returned either way.
    std::ostringstream out;
    out << value;
    if (out.str() != token.text)
        reportMarkupProblem ("value '" + token.text + "'" + source + " may be parsed incorrectly to (" +
                                 typeName<T>() + ")" + out.str(),
                             token.line, false);
    return value;
}

// A single token is reported when not a word but converted anyway. Several must start with '[' and
// end with ']'; the inner tokens are converted without a kind check, so '[ 4 8 ]' gives {4, 8} and
// '[ ]' an empty list.
template <typename T> std::vector<T> parseValueTokens (const std::vector<MarkupToken>& values, int line)
{
    if (values.empty())
    {
        error ("no value tokens for vector", line);
        return {};
    }
    if (values.size() == 1)
    {
        if (values.front().kind != TokenKind::word)
            error ("expected scalar", line);
        return {convertTokenToValue<T> (values.front())};
    }
    if (values.front().kind != TokenKind::listOpen || values.back().kind != TokenKind::listClose)
    {
        error ("expected square brackets", line);
        return {};
    }
    std::vector<T> result;
    for (size_t i = 1; i + 1 < values.size(); ++i)
        result.push_back (convertTokenToValue<T> (values[i]));
    return result;
}

// One value serves both, so 'size 100' gives (100, 100); any other count but two is reported and
// gives zeros.
template <typename T>
std::pair<T, T> readValuePair (const std::vector<MarkupToken>& values, int line, const std::string& name)
{
    const auto list = parseValueTokens<T> (values, line);
    if (list.size() == 1)
        return {list[0], list[0]};
    if (list.size() == 2)
        return {list[0], list[1]};
    error (countMessage (name), line);
    return {T{}, T{}};
}

// Any count but one is reported; with more the first value is used, with none zero.
template <typename T>
T readSingleValue (const std::vector<MarkupToken>& values, int line, const std::string& name)
{
    const auto list = parseValueTokens<T> (values, line);
    if (list.size() != 1)
        error (countMessage (name), line);
    return list.empty() ? T{} : list.front();
}

// BorderSize takes top, left, bottom, right, so [4 8] gives left and right 4, top and bottom 8;
// other counts give a zero border.
juce::BorderSize<int> readBorder (const std::vector<MarkupToken>& values, int line, const std::string& name)
{
    const auto v = parseValueTokens<int> (values, line);
    switch (v.size())
    {
    case 1:
        return juce::BorderSize<int> (v[0]);
    case 2:
        return {v[1], v[0], v[1], v[0]};
    case 4:
        return {v[0], v[1], v[2], v[3]};
    default:
        error (countMessage (name), line);
        return {};
    }
}

// [10 5] becomes (10, 10), since max never falls below min; a bad count gives (0, 0).
std::pair<int, int> readValueRange (const std::vector<MarkupToken>& values, int line, const std::string& name)
{
    const auto v = parseValueTokens<int> (values, line);
    if (v.size() == 1)
        return {v[0], v[0]};
    if (v.size() == 2)
        return {v[0], std::max (v[0], v[1])};
    error (countMessage (name), line);
    return {0, 0};
}

// The header declares these templates without bodies, so other files link against exactly these
// int and float versions.
template std::vector<int> parseValueTokens<int> (const std::vector<MarkupToken>&, int);
template std::vector<float> parseValueTokens<float> (const std::vector<MarkupToken>&, int);
template int convertTokenToValue<int> (const MarkupToken&);
template float convertTokenToValue<float> (const MarkupToken&);
template std::pair<int, int> readValuePair<int> (const std::vector<MarkupToken>&, int, const std::string&);
template std::pair<float, float> readValuePair<float> (const std::vector<MarkupToken>&, int,
                                                       const std::string&);
template int readSingleValue<int> (const std::vector<MarkupToken>&, int, const std::string&);
template float readSingleValue<float> (const std::vector<MarkupToken>&, int, const std::string&);

// ---------------------------------------------------------------------------------------------------
// The attributes

void MarginAttribute::apply (Section& section, const MarkupToken& name,
                             const std::vector<MarkupToken>& values)
{
    section.setMargin (readBorder (values, name.line, name.text));
}

void PaddingAttribute::apply (Section& section, const MarkupToken& name,
                              const std::vector<MarkupToken>& values)
{
    section.setPadding (readBorder (values, name.line, name.text));
}

namespace
{
// Calls the setter registered under the attribute's name with the values read.
template <typename Setter, size_t n, typename... Values>
void callSetterFor (Section& section, const std::string& name,
                    const std::pair<const std::string*, Setter> (&setters)[n], Values... values)
{
    // Compares by string value, so an instance registered under a name missing from the caller's
    // table reads and reports its values but sets nothing.
    for (auto& [attributeName, setter] : setters)
        if (name == *attributeName)
            (section.*setter) (values...);
}
} // namespace

void SizeAttribute::apply (Section& section, const MarkupToken& name, const std::vector<MarkupToken>& values)
{
    const auto [w, h] = readValuePair<int> (values, name.line, name.text);
    const std::pair<const std::string*, void (Section::*) (int, int)> setters[] = {
        {&size, &Section::setSize}, {&minSize, &Section::setMinSize}, {&maxSize, &Section::setMaxSize}};
    callSetterFor (section, name.text, setters, w, h);
}

void RelativeSizeAttribute::apply (Section& section, const MarkupToken& name,
                                   const std::vector<MarkupToken>& values)
{
    const auto [w, h] = readValuePair<float> (values, name.line, name.text);
    const std::pair<const std::string*, void (Section::*) (float, float)> setters[] = {
        {&relativeSize, &Section::setRelativeSize},
        {&minRelativeSize, &Section::setMinRelativeSize},
        {&maxRelativeSize, &Section::setMaxRelativeSize}};
    callSetterFor (section, name.text, setters, w, h);
}

void DimensionAttribute::apply (Section& section, const MarkupToken& name,
                                const std::vector<MarkupToken>& values)
{
    const std::pair<const std::string*, void (Section::*) (int)> setters[] = {
        {&height, &Section::setHeight},       {&minHeight, &Section::setMinHeight},
        {&maxHeight, &Section::setMaxHeight}, {&width, &Section::setWidth},
        {&minWidth, &Section::setMinWidth},   {&maxWidth, &Section::setMaxWidth},
    };
    callSetterFor (section, name.text, setters, readSingleValue<int> (values, name.line, name.text));
}

void RelativeDimensionAttribute::apply (Section& section, const MarkupToken& name,
                                        const std::vector<MarkupToken>& values)
{
    const std::pair<const std::string*, void (Section::*) (float)> setters[] = {
        {&relativeHeight, &Section::setRelativeHeight},
        {&minRelativeHeight, &Section::setMinRelativeHeight},
        {&maxRelativeHeight, &Section::setMaxRelativeHeight},
        {&relativeWidth, &Section::setRelativeWidth},
        {&minRelativeWidth, &Section::setMinRelativeWidth},
        {&maxRelativeWidth, &Section::setMaxRelativeWidth},
    };
    callSetterFor (section, name.text, setters, readSingleValue<float> (values, name.line, name.text));
}

void JustificationAttribute::apply (Section& section, const MarkupToken& name,
                                    const std::vector<MarkupToken>& values)
{
    // Stays 0 for an unknown name, so the section then gets a Justification with no flags.
    int flags = 0;
    if (readNamedValue (values, name.line, "juce::Justification", justificationNames, flags))
        section.setJustification (juce::Justification (flags));
}

void VisibilityAttribute::apply (Section& section, const MarkupToken& name,
                                 const std::vector<MarkupToken>& values)
{
    // An unknown name falls back to 0, the number the table gives 'visible'.
    int value = 0;
    if (readNamedValue (values, name.line, "vantor::Layout::Visibility", visibilityNames, value))
        section.setVisibility (value);
}

void ArrangeAttribute::apply (Section& section, const MarkupToken& name,
                              const std::vector<MarkupToken>& values)
{
    auto* arranger = basicArrangerOf (section, name);
    if (arranger == nullptr)
        return;
    // Extra values are reported and ignored; an empty list is reported and changes nothing.
    if (values.size() != 1)
        error (countMessage (name.text), name.line);
    if (values.empty())
        return;
    const auto& value = values.front();
    // An unknown word leaves the orientation as it was and is reported at the value's own line.
    if (value.text == "vertical")
        arranger->setOrientation (BasicArranger::vertical);
    else if (value.text == "horizontal")
        arranger->setOrientation (BasicArranger::horizontal);
    else
        error ("invalid value '" + value.text + "' for '" + name.text + "'", value.line);
}

void ChildSpacerSizeAttribute::apply (Section& section, const MarkupToken& name,
                                      const std::vector<MarkupToken>& values)
{
    auto* arranger = basicArrangerOf (section, name);
    if (arranger == nullptr)
        return;
    const auto [min, max] = readValueRange (values, name.line, name.text);
    arranger->setChildSpacerSize (min, max);
    // A positive maximum turns on spacers between children only while no placement is set, so
    // 'childSpacerSize 8' alone gives gaps; a placement set before is kept, one set after replaces
    // this.
    if (max > 0 && arranger->getChildSpacerPlacement() == 0)
        arranger->setChildSpacerPlacement (BasicArranger::between);
}

void ChildSpacerPlacementAttribute::apply (Section& section, const MarkupToken& name,
                                           const std::vector<MarkupToken>& values)
{
    auto* arranger = basicArrangerOf (section, name);
    if (arranger == nullptr)
        return;
    // An empty list is reported but still sets placement 0, so no spacers are made; unknown words
    // are skipped, so 'before bogus after' gives 6.
    if (values.empty())
        error (countMessage (name.text), name.line);
    int bits = 0;
    for (auto& value : values)
    {
        if (auto* found = lookUp (placementNames, value.text))
            bits |= *found;
        else
            error ("invalid value '" + value.text + "' for '" + name.text + "'", name.line);
    }
    arranger->setChildSpacerPlacement (bits);
}
