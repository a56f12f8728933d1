#pragma once

#include "engine/ValueTreePropertyListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// A named list of zone colours for the bar meters, the first for the lowest zone.
struct ColorTheme
{
    juce::String name;
    std::vector<juce::Colour> colours;

    bool operator== (const ColorTheme& other) const { return name == other.name && colours == other.colours; }
    bool operator!= (const ColorTheme& other) const { return !(*this == other); }

    // Built afresh on every call, "Theme1" first.
    static std::vector<ColorTheme> getBuiltInThemes();
};

namespace juce
{

// [name, [ARGB ints]]. An array reads its first element as the name and its last as the colours;
// anything else reads as a theme without name or colours.
template <> struct VariantConverter<ColorTheme>
{
    static ColorTheme fromVar (const var& v);
    static var toVar (const ColorTheme& theme);
};

} // namespace juce

// Keeps the chosen theme in the window's state tree and tells whoever follows it. The property is
// written only when a theme is picked; until then "Theme1" applies. Message thread only.
class ColorThemeManager
{
public:
    struct Listener
    {
        // The entry is dropped once any of these components is gone.
        std::vector<juce::WeakReference<juce::Component>> watchedComponents;
        std::function<void()> callback;
    };

    explicit ColorThemeManager (const ValueTreeProperty& place);

    ColorTheme getTheme() const { return theme.get(); }
    // Writes nothing when the theme equals the chosen one and the property exists.
    void setTheme (const ColorTheme& newTheme) { theme = newTheme; }

    std::vector<Listener> listeners;

private:
    void notify();

    juce::CachedValue<ColorTheme> theme;
    ValueTreePropertyListener propertyListener;
};
