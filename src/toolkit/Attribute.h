#pragma once

#include "toolkit/MarkupToken.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vantor::Layout
{
class Section;
}

// One attribute of the layout markup, such as "margin" or "arrange". Several names may share one
// class, which then tells them apart by the attribute token's text. Problems are reported and the
// attribute carries on with a stated fallback; nothing throws.
class Attribute
{
public:
    virtual ~Attribute() = default;
    virtual void apply (vantor::Layout::Section& section, const MarkupToken& name,
                        const std::vector<MarkupToken>& values) = 0;

    static inline const std::string margin{"margin"};
    static inline const std::string padding{"padding"};
    static inline const std::string size{"size"};
    static inline const std::string minSize{"minSize"};
    static inline const std::string maxSize{"maxSize"};
    static inline const std::string relativeSize{"relativeSize"};
    static inline const std::string minRelativeSize{"minRelativeSize"};
    static inline const std::string maxRelativeSize{"maxRelativeSize"};
    static inline const std::string height{"height"};
    static inline const std::string minHeight{"minHeight"};
    static inline const std::string maxHeight{"maxHeight"};
    static inline const std::string width{"width"};
    static inline const std::string minWidth{"minWidth"};
    static inline const std::string maxWidth{"maxWidth"};
    static inline const std::string relativeHeight{"relativeHeight"};
    static inline const std::string minRelativeHeight{"minRelativeHeight"};
    static inline const std::string maxRelativeHeight{"maxRelativeHeight"};
    static inline const std::string relativeWidth{"relativeWidth"};
    static inline const std::string minRelativeWidth{"minRelativeWidth"};
    static inline const std::string maxRelativeWidth{"maxRelativeWidth"};
    static inline const std::string justification{"justification"};
    static inline const std::string arrange{"arrange"};
    static inline const std::string childSpacerSize{"childSpacerSize"};
    static inline const std::string childSpacerPlacement{"childSpacerPlacement"};
    static inline const std::string visibility{"visibility"};
};

#define KESTRA_DECLARE_ATTRIBUTE(ClassName)                                                                  \
    class ClassName : public Attribute                                                                       \
    {                                                                                                        \
    public:                                                                                                  \
        void apply (vantor::Layout::Section& section, const MarkupToken& name,                               \
                    const std::vector<MarkupToken>& values) override;                                        \
    };

KESTRA_DECLARE_ATTRIBUTE (MarginAttribute)
KESTRA_DECLARE_ATTRIBUTE (PaddingAttribute)
KESTRA_DECLARE_ATTRIBUTE (SizeAttribute)
KESTRA_DECLARE_ATTRIBUTE (RelativeSizeAttribute)
KESTRA_DECLARE_ATTRIBUTE (DimensionAttribute)
KESTRA_DECLARE_ATTRIBUTE (RelativeDimensionAttribute)
KESTRA_DECLARE_ATTRIBUTE (JustificationAttribute)
KESTRA_DECLARE_ATTRIBUTE (VisibilityAttribute)
KESTRA_DECLARE_ATTRIBUTE (ArrangeAttribute)
KESTRA_DECLARE_ATTRIBUTE (ChildSpacerSizeAttribute)
KESTRA_DECLARE_ATTRIBUTE (ChildSpacerPlacementAttribute)
#undef KESTRA_DECLARE_ATTRIBUTE

using AttributeRegistry = std::map<std::string, std::unique_ptr<Attribute>>;

// The process-wide registry; filled with the built-in attributes whenever it is found empty.
AttributeRegistry& getAttributeRegistry();
// Stores the attribute under the name, deleting one stored there before; returns the new one.
Attribute* registerAttribute (const std::string& name, Attribute* attribute);

// Value readers. A list is one word, or several values in "[" "]"; line is the attribute's.
template <typename T> std::vector<T> parseValueTokens (const std::vector<MarkupToken>& values, int line);
template <typename T> T convertTokenToValue (const MarkupToken& token);
template <typename T>
std::pair<T, T> readValuePair (const std::vector<MarkupToken>& values, int line, const std::string& name);
template <typename T>
T readSingleValue (const std::vector<MarkupToken>& values, int line, const std::string& name);
// One value for all sides, [h v] for left/right and top/bottom, or [top left bottom right].
juce::BorderSize<int> readBorder (const std::vector<MarkupToken>& values, int line, const std::string& name);
// One value for both, or [min max] with max raised to min.
std::pair<int, int> readValueRange (const std::vector<MarkupToken>& values, int line,
                                    const std::string& name);
