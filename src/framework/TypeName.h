#pragma once

#include <string>
#include <typeinfo>

namespace vantor
{

/** Readable names of run-time types, the same on every compiler.

    The compiler's own type names are mangled on some platforms, and demanglers differ in how they
    space template brackets; messages and exception texts must not depend on either. */
namespace TypeName
{

/** The demangled name, e.g. "int", "vantor::Range<float>"; nested template brackets close
    without blanks (">>"). */
std::string readable (const std::type_info& type);

/** The readable name with every "struct ", "class ", "vantor::" and blank removed, in that
    order, e.g. "Specification<MultiChannel<Vector<float>>>" or "Metering::TruePeakMeter". */
std::string clean (const std::type_info& type);

/** Applies the clean-up of clean() to a name that is already readable. */
std::string cleanName (std::string name);

template <class T> std::string readable()
{
    return readable (typeid (T));
}

template <class T> std::string clean()
{
    return clean (typeid (T));
}

/** Clean name of the dynamic type of an object (its most-derived class when polymorphic). */
template <class T> std::string cleanOf (const T& object)
{
    return clean (typeid (object));
}

} // namespace TypeName
} // namespace vantor
