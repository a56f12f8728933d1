#pragma once

#include "toolkit/MarkupToken.h"

#include <map>
#include <string>
#include <vector>

// The layout markup language: a text names child sections, their attributes and blocks of further
// sections; values may be numbers, lists, names, caller-given constants and arithmetic expressions.
// Problems are reported line by line and never stop the markup. Section::applyMarkup is the entry.

using MarkupConstants = std::map<std::string, std::string>;

// The states of the classifier.
enum class MarkupState
{
    expectSection,
    afterSection,
    afterAttribute,
    expectValue,
    inList,
    inValueExpression,
    inListExpression,
    afterBlock,
};

// Writes "Section markup (<line>): error|warning: <message>"; never throws.
void reportMarkupProblem (const std::string& message, int line, bool isError);

std::vector<MarkupToken> tokenizeMarkup (const std::string& text);
std::vector<MarkupToken> classifyMarkup (const std::vector<MarkupToken>& tokens,
                                         MarkupState start = MarkupState::expectSection);
// Evaluates expressions and substitutes constants.
std::vector<MarkupToken> resolveMarkupValues (const std::vector<MarkupToken>& tokens,
                                              const MarkupConstants& constants);
