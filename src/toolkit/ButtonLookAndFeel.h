#pragma once

#include "toolkit/vntLookAndFeel.h"

namespace vantor
{

// Small looks that style one kind of control from the style stack. Controls in a row use the
// framework's connected-edge flags, so only the outer corners of a group are rounded and shaded.

// A toggle button showing an on text and an off text.
class ToggleTextButtonLookAndFeel : public vntLookAndFeel
{
public:
    void setTexts (const juce::String& on, const juce::String& off)
    {
        onText = on;
        offText = off;
    }
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                           bool down) override;

private:
    juce::String onText, offText;
};

// A text field with a button attached at its right end.
class TextFieldLookAndFeel : public vntLookAndFeel
{
public:
    void setHintText (const juce::String& text) { hintText = text; }
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void fillTextEditorBackground (juce::Graphics& g, int width, int height,
                                   juce::TextEditor& editor) override;
    void drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button, bool highlighted,
                             bool down) override;

private:
    juce::String hintText;
};

// A button whose fill follows the button's colour unless told to keep the configured one.
class ButtonLookAndFeel : public vntLookAndFeel
{
public:
    void setKeepConfiguredFill (bool keep) { keepConfiguredFill = keep; }
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;

private:
    bool keepConfiguredFill = false;
};

// A segmented group: the outer buttons show end images (masks in the outline colour).
class ButtonGroupLookAndFeel : public vntLookAndFeel
{
public:
    void setEndImages (const juce::Image& left, const juce::Image& right)
    {
        leftEndImage = left;
        rightEndImage = right;
    }
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;

private:
    juce::Image leftEndImage, rightEndImage;
};

} // namespace vantor
