/*
 * Builds layout sections from markup text in three passes. tokenizeMarkup splits the text into
 * words and punctuation tokens, each with its line. classifyMarkup runs a state machine that marks
 * words as section names, attribute names or expressions and reports misplaced brackets.
 * Section::applyMarkup then walks the classified tokens, adding child sections and handing each
 * attribute's value tokens to the handler registered under its name. Before that hand-off,
 * resolveMarkupValues substitutes named constants and evaluates <...> expressions. Problems go to
 * debug output with their line and never stop the walk.
 */
#include "toolkit/LayoutMarkup.h"

#include "toolkit/Attribute.h"
#include "toolkit/DebugOutput.h"
#include "toolkit/Section.h"

#include <set>

namespace
{
using namespace TokenKind;

// Constants may refer to one another; past this depth (a constant that refers to itself, directly or
// through others) the substitution stops with an error naming the constant.
constexpr int maxConstantNesting = 32;
// Markup is outside input: the tree it builds and the expressions it evaluates are walked
// recursively, so their depth is bounded to keep a hostile text from exhausting the stack.
constexpr int maxBlockNesting = 64;
// The limit applies to expression texts and to constant texts, and is checked before any parsing.
constexpr size_t maxExpressionLength = 1024;

std::string nestingMessage (const std::string& constant)
{
    return "constant '" + constant + "' refers to itself or is nested too deeply";
}

// Thrown from inside juce::Expression evaluation through the scope and caught in resolveInto. The
// text is either a symbol name or a parse message.
struct UnknownSymbol
{
    std::string text;
};
struct NestingTooDeep
{
    std::string constant;
};

// The symbols of an expression are the caller's constants; each constant's text is an expression of
// its own. The framework's standard functions stay available.
class ConstantsScope : public juce::Expression::Scope
{
public:
    explicit ConstantsScope (const MarkupConstants& c) : constants (c) {}

    // The whole reference graph is checked before parsing, so cycles are caught before the
    // evaluator recurses into them. constants.at cannot throw here, because visit has already
    // thrown UnknownSymbol for a missing name.
    juce::Expression getSymbolValue (const juce::String& symbol) const override
    {
        const auto name = symbol.toStdString();
        checkNesting (name);
        juce::String parseError;
        juce::Expression value (juce::String (constants.at (name)), parseError);
        if (parseError.isNotEmpty())
            throw UnknownSymbol{parseError.toStdString()};
        return value;
    }

private:
    // Walks the constants the symbol refers to, depth first; a path longer than the limit, or one
    // that comes back to a constant on it, names that constant.
    void checkNesting (const std::string& name) const
    {
        // finished is fresh for each lookup, so within one lookup a constant is walked only once.
        // With a = "b + c", b = "c" and c = "1", c is finished via b and returns at once when
        // reached from a.
        std::vector<std::string> path;
        std::set<std::string> finished;
        visit (name, path, finished);
    }

    void visit (const std::string& name, std::vector<std::string>& path,
                std::set<std::string>& finished) const
    {
        const auto found = constants.find (name);
        if (found == constants.end())
            throw UnknownSymbol{name};
        if (finished.count (name) != 0)
            return;
        // A name already on the path is a cycle: with a = "b" and b = "a", the path is [a, b] when
        // a comes up again, so NestingTooDeep names a.
        if (std::find (path.begin(), path.end(), name) != path.end() ||
            (int)path.size() >= maxConstantNesting)
            throw NestingTooDeep{name};

        if (found->second.size() > maxExpressionLength)
            throw UnknownSymbol{"constant '" + name + "' is longer than " +
                                std::to_string (maxExpressionLength) + " characters"};
        path.push_back (name);
        juce::String parseError;
        const juce::Expression e (juce::String (found->second), parseError);
        // A constant that fails to parse is not walked further here; the parse error is reported
        // when getSymbolValue parses it.
        if (parseError.isEmpty())
        {
            std::vector<std::string> referenced;
            collectSymbols (e, referenced);
            // Names that are not constants are skipped here; if evaluated, they fail in
            // getSymbolValue as unknown symbols.
            for (auto& r : referenced)
                if (constants.count (r) != 0)
                    visit (r, path, finished);
        }
        path.pop_back();
        finished.insert (name);
    }

    // Collects symbol names only, walking every input recursively; a name may appear more than
    // once.
    static void collectSymbols (const juce::Expression& e, std::vector<std::string>& out)
    {
        if (e.getType() == juce::Expression::symbolType)
            out.push_back (e.getSymbolOrFunction().toStdString());
        for (int i = 0; i < e.getNumInputs(); ++i)
            collectSymbols (e.getInput (i), out);
    }

    const MarkupConstants& constants;
};

char closerFor (char opener)
{
    // Any opener other than '{' or '[' is taken to be '<'.
    return opener == '{' ? '}' : opener == '[' ? ']' : '>';
}

// Expression tokens become word tokens holding their value; words naming a constant are replaced
// by that constant's resolved tokens; all other tokens pass through unchanged. A token that fails
// is reported and dropped from the output.
void resolveInto (const std::vector<MarkupToken>& tokens, const MarkupConstants& constants, int depth,
                  std::vector<MarkupToken>& out)
{
    for (const auto& token : tokens)
    {
        if (token.kind == expression)
        {
            const auto source = juce::String::fromUTF8 (token.text.c_str());
            const auto failed = [&] (const std::string& what)
            {
                reportMarkupProblem ("unknown symbol '" + what + "' in expression <" + token.text + ">!",
                                     token.line, true);
            };
            if (token.text.size() > maxExpressionLength)
            {
                reportMarkupProblem ("expression longer than " + std::to_string (maxExpressionLength) +
                                         " characters",
                                     token.line, true);
                continue;
            }
            juce::String problem;
            juce::Expression e (source, problem);
            if (problem.isNotEmpty())
            {
                failed (problem.toStdString());
                continue;
            }
            try
            {
                // The scope may throw UnknownSymbol or NestingTooDeep out of evaluate; they are
                // caught below.
                const auto value = e.evaluate (ConstantsScope (constants), problem);
                if (problem.isNotEmpty())
                {
                    failed (problem.toStdString());
                    continue;
                }
                // The numeric result becomes an ordinary word, so attribute handlers see plain
                // text.
                MarkupToken result (word, juce::String (value).toStdString(), token.line);
                result.constantName = token.constantName;
                out.push_back (result);
            }
            catch (const UnknownSymbol& unknown)
            {
                failed (unknown.text);
            }
            catch (const NestingTooDeep& nested)
            {
                reportMarkupProblem (nestingMessage (nested.constant), token.line, true);
            }
            continue;
        }

        // Only word tokens are looked up as constants; punctuation always passes through.
        const auto constant = token.kind == word ? constants.find (token.text) : constants.end();
        if (constant == constants.end())
        {
            out.push_back (token);
            continue;
        }
        // A constant whose text names itself would recurse forever here; the depth stops it after
        // 32 levels and reports it.
        if (depth >= maxConstantNesting)
        {
            reportMarkupProblem (nestingMessage (token.text), token.line, true);
            continue;
        }

        // The constant's text is tokenised as markup of its own, and every token takes the
        // referencing token's line so that errors point at the use.
        auto substituted = tokenizeMarkup (constant->second);
        for (auto& t : substituted)
            t.line = token.line;
        std::vector<MarkupToken> resolved;
        // Classification starts in expectValue, so a bare word stays a word and a <...> inside the
        // constant becomes an expression.
        resolveInto (classifyMarkup (substituted, MarkupState::expectValue), constants, depth + 1, resolved);
        for (auto& t : resolved)
        {
            t.line = token.line;
            // Records the chain of constants a value came through: "big" whose text uses "unit"
            // gives "big > unit".
            t.constantName = t.constantName.empty() ? token.text : token.text + " > " + t.constantName;
            out.push_back (t);
        }
    }
}
} // namespace

void reportMarkupProblem (const std::string& message, int line, bool isError)
{
    // Produces lines such as "Section markup (12): error: unexpected ','".
    vantor::writeDebugOutput ("Section markup (" + juce::String (line) +
                              "): " + (isError ? "error" : "warning") + ": " +
                              juce::String::fromUTF8 (message.c_str()));
}

std::vector<MarkupToken> tokenizeMarkup (const std::string& text)
{
    std::vector<MarkupToken> tokens;
    std::string pending;
    int line = 1;
    int pendingLine = 1;
    // Inside <...> spaces do not split words, so "<a + b>" gives '<', "a + b" and '>'.
    bool inExpression = false;

    auto flush = [&]
    {
        if (!pending.empty())
            tokens.emplace_back (word, pending, pendingLine);
        pending.clear();
    };

    for (const char ch : text)
    {
        const bool isSpace = ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
        // Zero marks an ordinary character; every token kind is nonzero.
        int kind = 0;
        switch (ch)
        {
        case ',':
            kind = separator;
            break;
        case '=':
            kind = assign;
            break;
        case '[':
            kind = listOpen;
            break;
        case ']':
            kind = listClose;
            break;
        case '{':
            kind = blockOpen;
            break;
        case '}':
            kind = blockClose;
            break;
        case '<':
            kind = expressionOpen;
            break;
        case '>':
            kind = expressionClose;
            break;
        default:
            break;
        }

        if (kind != 0)
        {
            flush();
            tokens.emplace_back (kind, std::string (1, ch), line);
            if (kind == expressionOpen)
                inExpression = true;
            else if (kind == expressionClose)
                inExpression = false;
        }
        else if (isSpace && !inExpression)
        {
            flush();
        }
        else
        {
            // A word takes the line of its first character.
            if (pending.empty())
                pendingLine = line;
            pending += ch;
        }

        if (ch == '\n')
            ++line;
    }
    flush();
    return tokens;
}

std::vector<MarkupToken> classifyMarkup (const std::vector<MarkupToken>& tokens, MarkupState start)
{
    using S = MarkupState;
    std::vector<MarkupToken> out;
    std::vector<char> brackets;
    // Holds one flag for each open block; '}' right after a nested block's '}' is accepted only
    // when the enclosing block has a section.
    std::vector<bool> blockHasSection{false}; // the outermost level counts as a block
    auto state = start;

    auto error = [] (const std::string& message, int line) { reportMarkupProblem (message, line, true); };
    auto isIn = [&state] (std::initializer_list<S> states)
    { return std::find (states.begin(), states.end(), state) != states.end(); };
    auto innermostIs = [&brackets] (char c) { return !brackets.empty() && brackets.back() == c; };
    auto popBracket = [&brackets]
    {
        if (!brackets.empty())
            brackets.pop_back();
    };

    // The loop takes a copy, because its kind may be rewritten before it is emitted.
    for (auto token : tokens)
    {
        const auto line = token.line;
        switch (token.kind)
        {
        case word:
            switch (state)
            {
            case S::expectSection:
                token.kind = sectionName;
                blockHasSection.back() = true;
                state = S::afterSection;
                break;
            case S::afterSection:
            case S::afterAttribute:
                token.kind = attributeName;
                state = S::afterAttribute;
                break;
            // A single-word value; afterSection then lets ',' or another attribute follow.
            case S::expectValue:
                state = S::afterSection;
                break;
            case S::inList:
                break;
            case S::inValueExpression:
            case S::inListExpression:
                token.kind = expression;
                break;
            case S::afterBlock:
                // The word is still emitted after the error, and the state stays afterBlock.
                error ("expected ',' before '" + token.text + "'", line);
                break;
            }
            out.push_back (token);
            break;

        case separator:
            if (!isIn ({S::afterSection, S::afterBlock}))
                error ("unexpected ','", line);
            // Errors never stop classification; the state advances as if the token were valid.
            state = S::expectSection;
            out.push_back (token);
            break;

        case assign:
            if (!isIn ({S::afterAttribute}))
                error ("unexpected '='", line);
            state = S::expectValue;
            out.push_back (token);
            break;

        case listOpen:
            if (!isIn ({S::expectValue}))
                error ("unexpected '['", line);
            brackets.push_back ('[');
            state = S::inList;
            out.push_back (token);
            break;

        case listClose:
            if (!isIn ({S::inList}))
                error ("unexpected ']'", line);
            if (!innermostIs ('['))
                error ("no opening '[' for ']'", line);
            popBracket();
            state = S::afterSection;
            out.push_back (token);
            break;

        case blockOpen:
            if (!isIn ({S::afterSection}))
                error ("unexpected '{'", line);
            brackets.push_back ('{');
            blockHasSection.push_back (false);
            state = S::expectSection;
            out.push_back (token);
            break;

        case blockClose:
            if (!(isIn ({S::expectSection, S::afterSection}) ||
                  (state == S::afterBlock && blockHasSection.back())))
                error ("unexpected '}'", line);
            if (!innermostIs ('{'))
                error ("no opening '{' for '}'", line);
            popBracket();
            // The outermost entry is never popped, so back() stays valid even with an unmatched
            // '}'.
            if (blockHasSection.size() > 1)
                blockHasSection.pop_back();
            state = S::afterBlock;
            out.push_back (token);
            break;

        case expressionOpen:
            if (!isIn ({S::expectValue, S::inList}))
                error ("unexpected '<'", line);
            brackets.push_back ('<');
            state = state == S::expectValue ? S::inValueExpression : S::inListExpression;
            // '<' and '>' are not emitted; only the enclosed word, marked as an expression, is.
            break;

        case expressionClose:
            if (!isIn ({S::inValueExpression, S::inListExpression}))
                error ("unexpected '>'", line);
            popBracket();
            state = state == S::inValueExpression ? S::afterSection : S::inList;
            break;

        default:
            out.push_back (token);
            break;
        }
    }

    if (!brackets.empty())
    {
        // Non-empty brackets imply at least one token, so back() is valid. Each unclosed bracket
        // is warned about, innermost first, before the single error.
        const auto line = tokens.back().line;
        for (auto it = brackets.rbegin(); it != brackets.rend(); ++it)
            reportMarkupProblem (std::string ("missing closing '") + closerFor (*it) + "'", line, false);
        error ("one or more closing parentheses were missing", line);
    }
    return out;
}

std::vector<MarkupToken> resolveMarkupValues (const std::vector<MarkupToken>& tokens,
                                              const MarkupConstants& constants)
{
    std::vector<MarkupToken> out;
    resolveInto (tokens, constants, 0, out);
    return out;
}

namespace vantor::Layout
{
void Section::applyMarkup (const juce::String& text, const std::map<std::string, std::string>& constants)
{
    // Converts the text and delegates to the std::string overload.
    applyMarkup (text.toStdString(), constants);
}

void Section::applyMarkup (const std::string& text, const std::map<std::string, std::string>& constants)
{
    if (text.empty())
        return;

    const auto tokens = classifyMarkup (tokenizeMarkup (text));
    auto& registry = getAttributeRegistry();

    // The walk never climbs above this section, so markup only ever builds below it.
    Section* current = this;
    Section* last = nullptr;
    // Kinds are bit flags, tested with &; value collection stops at the first token of any other
    // kind, such as ',', '{' or a name.
    constexpr int valueKinds = word | assign | listOpen | listClose | expression;

    for (size_t i = 0; i < tokens.size(); ++i)
    {
        const auto& token = tokens[i];
        switch (token.kind)
        {
        case sectionName:
            // The new section becomes the target of the attributes that follow it and of a
            // following '{'.
            last = current->addSection (juce::String::fromUTF8 (token.text.c_str()));
            break;
        case blockOpen:
        {
            int depth = 0;
            // Counts the levels from the last section up to this one.
            for (auto* s = last; s != nullptr && s != this; s = s->getParent())
                ++depth;
            if (depth > maxBlockNesting)
                reportMarkupProblem ("sections nested deeper than " + std::to_string (maxBlockNesting) +
                                         " levels",
                                     token.line, true);
            else if (last != nullptr)
                current = last;
            break;
        }
        case blockClose:
            // Never climbs above this section, even when the markup has surplus '}'.
            if (current != this && current->getParent() != nullptr)
                current = current->getParent();
            break;
        case attributeName:
        {
            const auto found = registry.find (token.text);
            if (found == registry.end())
            {
                reportMarkupProblem ("unknown attribute '" + token.text + "'", token.line, false);
                break;
            }
            std::vector<MarkupToken> values;
            // An attribute without '=' is applied with no values.
            if (i + 1 < tokens.size() && tokens[i + 1].kind == assign)
            {
                size_t j = i + 2;
                for (; j < tokens.size() && (tokens[j].kind & valueKinds) != 0; ++j)
                    values.push_back (tokens[j]);
                // Resumes after the consumed values; the loop's ++i then lands on the first token
                // that was not taken.
                i = j - 1;
            }
            // Attributes that appear before any section are dropped.
            if (last != nullptr)
                found->second->apply (*last, token, resolveMarkupValues (values, constants));
            break;
        }
        default:
            break;
        }
    }

    // Resizes once, after all sections and attributes are in place.
    setBounds (getRequiredBounds());
}
} // namespace vantor::Layout
