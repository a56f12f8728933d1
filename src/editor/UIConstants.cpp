/*
 * Supplies the list of every tooltip text and builds the drop target icon. The icon is built from
 * two SVG path texts, parsed one by one and joined into a single Path.
 */
#include "editor/UIConstants.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace UI
{
const juce::StringArray& getAllTooltips()
{
    using namespace Tooltips;
    // Built once on the first call and returned by reference for the process's lifetime; the order
    // must follow the header's declarations.
    static const juce::StringArray all{integratedLoudnessLayer,
                                       shortTermLoudnessLayer,
                                       momentaryLoudnessLayer,
                                       varianceLayer,
                                       followCursor,
                                       timeModeWithHost,
                                       timeMode,
                                       overview,
                                       historyTimeScale,
                                       profileSelector,
                                       measurementValue,
                                       unitSwitch,
                                       startMeasurement,
                                       resetMeasurement,
                                       lockToHost,
                                       barMeterRange,
                                       historyView,
                                       truePeakView,
                                       setupPanel,
                                       exportData};
    return all;
}
} // namespace UI

juce::Path createDropTargetPlusIcon()
{
    // Each text is kept in three pieces as the artwork came; the parser reads the joining white
    // space as one blank.
    const juce::String square =
        juce::String (
            "M438.2,0H51.6C23.1,0,0,23.2,0,51.6v386.6c0,28.5,23.2,51.6,51.6,51.6h386.6c28.5,0,51.6-23.2,"
            "51.6-51.6V51.6") +
        "\n" + juce::String::repeatedString (" ", 38) +
        "C489.8,23.2,466.6,0,438.2,0z "
        "M465.3,438.2c0,14.9-12.2,27.1-27.1,27.1H51.6c-14.9,0-27.1-12.2-27.1-27.1V51.6" +
        "\n" + juce::String::repeatedString (" ", 38) +
        "c0-14.9,12.2-27.1,27.1-27.1h386.6c14.9,0,27.1,12.2,27.1,27.1V438.2z";
    const juce::String plus =
        juce::String (
            "M337.4,232.7h-80.3v-80.3c0-6.8-5.5-12.3-12.3-12.3s-12.3,5.5-12.3,12.3v80.3h-80.3c-6.8,0-12.3,"
            "5.5-12.3,12.2") +
        "\n" + juce::String::repeatedString (" ", 37) +
        "c0,6.8,5.5,12.3,12.3,12.3h80.3v80.3c0,6.8,5.5,12.3,12.3,12.3s12.3-5.5,12.3-12.3v-80.3h80.3c6.8,0,12."
        "3-5.5,"
        "12.3-12.3" +
        "\n" + juce::String::repeatedString (" ", 37) + "C349.7,238.1,344.2,232.7,337.4,232.7z";

    // The rounded square with its inner outline is parsed first, and the plus is appended as
    // further sub-paths in the same coordinate space.
    juce::Path icon = juce::Drawable::parseSVGPath (square);
    icon.addPath (juce::Drawable::parseSVGPath (plus));
    return icon;
}
