#pragma once

#include "framework/AlgorithmBase.h"

#include <cstdint>

namespace vantor
{
namespace AlgorithmExtensions
{

/** Added as a second base by algorithms that delay their input. */
class IntroducesLatency
{
public:
    virtual ~IntroducesLatency() = default;
    /** The delay of the input in samples. */
    virtual std::uint32_t getLatency() const = 0;
};

/** The algorithm's latency when it introduces one, else 0. */
inline std::uint32_t getLatency (const AlgorithmBase& algorithm)
{
    const auto* withLatency = dynamic_cast<const IntroducesLatency*> (&algorithm);
    return withLatency != nullptr ? withLatency->getLatency() : 0u;
}

} // namespace AlgorithmExtensions
} // namespace vantor
