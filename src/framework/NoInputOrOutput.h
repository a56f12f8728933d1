#pragma once

namespace vantor
{

/** The output type of algorithms that deliver their results only as aux outputs. */
struct NoInputOrOutput_t
{
    friend bool operator== (const NoInputOrOutput_t&, const NoInputOrOutput_t&) { return true; }
};

/** The shared tag object that callers pass as output. */
inline NoInputOrOutput_t NoInputOrOutput;

} // namespace vantor
