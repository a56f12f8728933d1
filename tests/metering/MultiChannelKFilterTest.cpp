/*
 * Checks that MultiChannelKFilter gives, sample for sample, what its per-channel KFilter instances
 * give when each runs on its own channel. Banks are prepared at 44.1 kHz with blocks of up to 1200
 * samples on generic layouts. One test compares the bank, processing in place, against separate
 * runs; the other covers one filter shared by both channels and a block one sample too long.
 */
#include "metering/MultiChannelKFilter.h"

#include "framework/AlgorithmExceptions.h"
#include "framework/MultiChannelLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace vantor;
using vantor::Metering::KFilter;
using vantor::Metering::MultiChannelKFilter;

namespace
{
constexpr unsigned int maxBlock = 1200;

void prepare (MultiChannelKFilter& bank, const MultiChannelLayout& layout)
{
    ParameterMap map;
    map.set (KFilter::sampleRate(), 44100.0f);
    map.set (KFilter::maxInputBlockSize(), maxBlock);
    map.set (MultiChannelKFilter::channelLayout(), ReferenceWrapper<const MultiChannelLayout> (layout));
    bank.prepare (map, true);
}

MultiChannel<Vector<float>> blockOf (const MultiChannelLayout& layout, int length, int seed)
{
    MultiChannel<Vector<float>> block (layout, NumElementsSpecification (length));
    for (int c = 0; c < layout.getNumChannels(); ++c)
        for (int i = 0; i < length; ++i)
            block[c][i] = 0.5f * std::sin (0.01f * float ((seed + 1) * (c + 1) * i)) + 0.001f * float (c);
    return block;
}
} // namespace

TEST (MultiChannelKFilter, allChannelsAtOnceGiveTheBitsOfEachFilterOnItsOwn)
{
    for (const int numChannels : {1, 2, 3, 6})
    {
        const MultiChannelLayout& layout = MultiChannelLayout::getGenericLayout (numChannels);
        MultiChannelKFilter bank;
        std::vector<MultiChannelKFilter::ChannelAlgorithm*> filters;
        for (int c = 0; c < numChannels; ++c)
            filters.push_back (new KFilter());
        bank.setAlgorithms (filters, true);
        prepare (bank, layout);

        // Each filter on its own, block after block of odd lengths; then the same again through the bank.
        const int lengths[] = {1, 3, 517, 1101};
        std::vector<MultiChannel<Vector<float>>> expected;
        for (int b = 0; b < 4; ++b)
        {
            const auto input = blockOf (layout, lengths[b], b);
            expected.emplace_back (layout, NumElementsSpecification (lengths[b]));
            for (int c = 0; c < numChannels; ++c)
            {
                auto out = expected.back()[c];
                filters[std::size_t (c)]->processChecked (input[c], out);
            }
        }
        // reset brings the filters back to their starting state, so the bank run below starts
        // where the separate runs did; without it the comparison would see leftover state.
        bank.reset();
        for (int b = 0; b < 4; ++b)
        {
            auto block = blockOf (layout, lengths[b], b);
            bank.processChecked (block, block); // in place
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < lengths[b]; ++i)
                    ASSERT_EQ (block[c][i], expected[std::size_t (b)][c][i])
                        << numChannels << " channels, block " << b << ", channel " << c << ", sample " << i;
        }
        EXPECT_TRUE (bank.hasProcessed());
        for (auto* filter : filters)
            EXPECT_TRUE (filter->hasProcessed());
    }
}

TEST (MultiChannelKFilter, refusedBlocksAndSharedFiltersTakeTheChannelByChannelPath)
{
    const MultiChannelLayout& layout = MultiChannelLayout::getGenericLayout (2);

    // One filter for both channels runs them one after the other.
    MultiChannelKFilter shared;
    auto* filter = new KFilter();
    // Both channels point at the same filter, so its state carries from channel 0 into channel 1
    // within one block.
    shared.setAlgorithms ({filter, filter}, true);
    prepare (shared, layout);
    const auto input = blockOf (layout, 301, 7);
    MultiChannel<Vector<float>> output (layout, NumElementsSpecification (301));
    shared.processChecked (input, output);
    // After reset, feeding the filter channel 0 and then channel 1, with no reset in between, must
    // reproduce what the bank wrote.
    shared.reset();
    for (int c = 0; c < 2; ++c)
    {
        Vector<float> alone (301);
        filter->processChecked (input[c], alone);
        for (int i = 0; i < 301; ++i)
            ASSERT_EQ (output[c][i], alone[i]) << c << " " << i;
    }

    // A block longer than the filters take is refused by a filter, as by the plain wrapper.
    MultiChannelKFilter bank;
    bank.setAlgorithms ({new KFilter(), new KFilter()}, true);
    prepare (bank, layout);
    // maxBlock + 1 = 1201 samples, one more than prepared.
    auto tooLong = blockOf (layout, int (maxBlock) + 1, 0);
    try
    {
        bank.process (tooLong, tooLong);
        FAIL() << "no exception";
    }
    catch (const AlgorithmExceptions::CannotProcess& e)
    {
        // The exception carries the KFilter's own message, so the refusal comes from the filter
        // rather than from the bank.
        EXPECT_NE (std::string (e.what()).find ("KFilter] Instance cannot process"), std::string::npos)
            << e.what();
        EXPECT_NE (std::string (e.what()).find ("must not be greater than maxInputBlockSize"),
                   std::string::npos)
            << e.what();
    }
}
