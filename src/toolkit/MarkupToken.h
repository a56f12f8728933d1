#pragma once

#include <string>

// The kinds of layout markup tokens, as bits so that sets of kinds are tested with one mask.
namespace TokenKind
{
enum Kind : int
{
    word = 1,
    sectionName = 2,
    separator = 4,
    attributeName = 8,
    assign = 16,
    listOpen = 32,
    listClose = 64,
    blockOpen = 128,
    blockClose = 256,
    expressionOpen = 512,
    expressionClose = 1024,
    expression = 2048,
};
} // namespace TokenKind

// One token of layout markup.
struct MarkupToken
{
    MarkupToken (int kindToUse, std::string textToUse, int lineToUse)
        : kind (kindToUse), text (std::move (textToUse)), line (lineToUse)
    {
    }

    int kind;
    std::string text;
    int line; // 1-based
    // The constants this token was substituted from, outermost first, joined with " > ".
    std::string constantName;
};
