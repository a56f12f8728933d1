/*
 * Turns std::type_info into names that read the same on every compiler: readable demangles through
 * the C++ ABI demangler and closes nested template brackets as ">>", cleanName strips keywords,
 * the namespace and blanks, and clean chains the two.
 */
#include "framework/TypeName.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace vantor
{
namespace TypeName
{
namespace
{
void eraseAll (std::string& text, const std::string& what)
{
    // Searching again from the same position catches text that the erase has moved into place, so
    // two blanks in a row both go.
    for (auto pos = text.find (what); pos != std::string::npos; pos = text.find (what, pos))
        text.erase (pos, what.size());
}
} // namespace

std::string readable (const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*) (void*)> demangled (
        abi::__cxa_demangle (type.name(), nullptr, nullptr, &status), std::free);
    std::string name = (status == 0 && demangled != nullptr) ? std::string (demangled.get()) : type.name();

    // Older demanglers write "> >"; close nested templates the way the sources spell them.
    for (auto pos = name.find ("> >"); pos != std::string::npos; pos = name.find ("> >"))
        name.erase (pos + 1, 1);
    return name;
}

std::string cleanName (std::string name)
{
    eraseAll (name, "struct ");
    eraseAll (name, "class ");
    eraseAll (name, "vantor::");
    eraseAll (name, " ");
    return name;
}

std::string clean (const std::type_info& type)
{
    return cleanName (readable (type));
}

} // namespace TypeName
} // namespace vantor
