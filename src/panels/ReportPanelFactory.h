#pragma once

#include "toolkit/OnePageSectionComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Peer;
namespace Audio
{
class ConstantLogger;
}

// Builds the EXPORT panel: which values the constant log writes, the report's export, and the
// constant log's switch, interval and file. The panel keeps nothing itself: every control is
// bound to the engine's constant logger or triggers one of the window's commands, so a panel
// built again shows what an earlier one set. Message thread only.
class ReportPanelFactory
{
public:
    // What the panel's controls are bound to. The logger must outlive the panel; without a command
    // manager the report buttons trigger nothing.
    struct Context
    {
        Audio::ConstantLogger& logger;
        juce::ApplicationCommandManager* commandManager = nullptr;
    };

    // The height of a toggle row on the PARAMETER page, and the gap between rows.
    static constexpr int parameterRowHeight = 17;

    ReportPanelFactory() = delete;

    // The window's logger and command manager.
    static Context getContext (Peer& editor);
    // The EXPORT panel of the window: what the window's panel maker hands over.
    static std::unique_ptr<juce::Component> makePanel (Peer& editor);

    static std::unique_ptr<OnePageSectionComponent> create (Peer& editor);
    static std::unique_ptr<OnePageSectionComponent> create (const Context& context);
    // Removes every page and builds "PARAMETER", "REPORT" and "CONSTANT LOG" anew, keeping the
    // scroll position.
    static void fill (OnePageSectionComponent& panel, const Context& context);

    static std::unique_ptr<vantor::Layout::Section> createParameterContent (OnePageSectionComponent& panel,
                                                                            const Context& context);
    static std::unique_ptr<vantor::Layout::Section> createReportContent (OnePageSectionComponent& panel,
                                                                         const Context& context);
    static std::unique_ptr<vantor::Layout::Section> createConstantLogContent (OnePageSectionComponent& panel,
                                                                              const Context& context);

    // A row with the title in a 100 x 15 label on the left and an empty "Content" that stacks its
    // controls 10 px apart. The row is named after the title with every "*" replaced by "_".
    static std::unique_ptr<vantor::Layout::Section> createLabeledRow (const juce::String& title);

    // The height of the PARAMETER page's grid for that many toggles, four to a row; 0 for none.
    static int getParameterGridHeight (int numberOfProviders);
    // The interval the slider stores for a wanted one: one decimal, ties to the even tenth.
    static float snapInterval (float seconds);
};
