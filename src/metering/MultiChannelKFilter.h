#pragma once

#include "framework/MultiChannel.h"
#include "framework/MultiMonoAlgorithmWrapper.h"
#include "framework/Vector.h"
#include "metering/KFilter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantor::Metering
{

/** The multi-mono wrapper with one K-filter per channel, which filters all channels of a block in one
    call when every channel is accepted, so that the channels' recursions overlap. Results, states,
    flags and checks are those of the wrapper; any other block, or a list that is not one distinct
    KFilter per channel, takes the wrapper's channel-by-channel path, which says what is wrong. */
class MultiChannelKFilter : public MultiMonoAlgorithmWrapper<Vector<float>, Vector<float>>
{
public:
    using Wrapper = MultiMonoAlgorithmWrapper<Vector<float>, Vector<float>>;
    using Block = MultiChannel<Vector<float>>;

    explicit MultiChannelKFilter (std::string instanceName = {}) : Wrapper (std::move (instanceName)) {}

    void process (const Block& input, Block& output) override
    {
        if (collectFilters (input, output))
            KFilter::processChannels (filters.data(), input.getNumChannels(), input, output);
        else
            Wrapper::process (input, output);
    }

private:
    bool collectFilters (const Block& input, const Block& output)
    {
        const auto& list = getAlgorithms();
        const std::int32_t numChannels = input.getNumChannels();
        if (numChannels < 1 || numChannels > static_cast<std::int32_t> (list.size()) ||
            output.getNumChannels() < numChannels)
            return false;
        // Resized only when the list of algorithms changes, so blocks allocate nothing.
        if (filters.size() != list.size())
            filters.resize (list.size());
        for (std::int32_t i = 0; i < numChannels; ++i)
        {
            const auto index = static_cast<std::size_t> (i);
            auto* filter = dynamic_cast<KFilter*> (list[index]);
            if (filter == nullptr || (i > 0 && list[index] == list[index - 1]) ||
                !filter->canProcess (input[i], output[i]).success())
                return false;
            filters[index] = filter;
        }
        return true;
    }

    std::vector<KFilter*> filters;
};

} // namespace vantor::Metering
