/*
 * Supplies the built-in themes and converts themes to and from juce::var for the state tree.
 * ColorThemeManager binds a cached value to one tree property. On each change it refreshes the
 * cache, then drops listeners whose watched components are gone, then calls the remaining
 * callbacks.
 */
#include "editor/ColorTheme.h"

#include "views/ColoredScaleDescription.h"

#include <algorithm>

std::vector<ColorTheme> ColorTheme::getBuiltInThemes()
{
    using C = juce::Colour;
    // Theme1 to Theme4 have three zone colours each; Theme5 to Theme7 have five.
    return {
        {"Theme1", {C (0xff95c7f9), C (0xffc5ff4d), C (0xfff492b3)}},
        {"Theme2", {C (0xff85af29), C (0xfff1ffac), C (0xfff76890)}},
        {"Theme3", {C (0xff92a0b3), C (0xffcdd7f1), C (0xffc7637e)}},
        {"Theme4", {C (0xffa0be5e), C (0xffd9e3ff), C (0xffd0ff66)}},
        {"Theme5", {C (0xff4ac2fd), C (0xfffd7aad), C (0xff5aff5a), C (0xfffd7aad), C (0xffff4c4c)}},
        {"Theme6", {C (0xff8e9bae), C (0xffd3edfd), C (0xffcdd7f1), C (0xffd3edfd), C (0xffc7637e)}},
        {"Theme7", {C (0xff8f9db0), C (0xfff1ffac), C (0xff85af29), C (0xfff1ffac), C (0xfff76890)}},
    };
}

namespace juce
{

ColorTheme VariantConverter<ColorTheme>::fromVar (const var& v)
{
    const auto* elements = v.getArray();
    // A var that is not an array, or an empty array, gives a default theme with an empty name and
    // no colours.
    if (elements == nullptr || elements->isEmpty())
        return {};
    // With a single element, first and last are the same var, so the name and the colours are both
    // read from it.
    return {elements->getFirst().toString(), coloursFromVar (elements->getLast())};
}

var VariantConverter<ColorTheme>::toVar (const ColorTheme& theme)
{
    return Array<var> ({var (theme.name), coloursToVar (theme.colours)});
}

} // namespace juce

ColorThemeManager::ColorThemeManager (const ValueTreeProperty& place)
{
    auto tree = place.tree;
    // When the property is missing, the cached value reports the first built-in theme. The whole
    // list is built just to take that entry.
    theme.referTo (tree, place.property, nullptr, ColorTheme::getBuiltInThemes().front());
    propertyListener.addProperty (
        place, [this] { notify(); }, juce::dontSendNotification);
}

void ColorThemeManager::notify()
{
    // Refreshed before any callback runs, so callbacks that call getTheme() see the new value.
    theme.forceUpdateOfCachedValue();

    // An entry with an empty watchedComponents list is never dropped, because any_of over an empty
    // range is false.
    listeners.erase (std::remove_if (listeners.begin(), listeners.end(),
                                     [] (const Listener& l)
                                     {
                                         return std::any_of (l.watchedComponents.begin(),
                                                             l.watchedComponents.end(),
                                                             [] (const auto& c) { return c == nullptr; });
                                     }),
                     listeners.end());

    // A callback may add entries: call the ones present now, from a copy.
    std::vector<std::function<void()>> callbacks;
    for (const auto& l : listeners)
        callbacks.push_back (l.callback);
    // Entries without a callback are kept in the list but skipped here.
    for (const auto& callback : callbacks)
        if (callback)
            callback();
}
