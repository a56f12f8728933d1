#pragma once

namespace vantor::Metering
{

/** Progress of a long state operation, 0 to 1, reported synchronously on the caller's thread. */
class ProgressChangeCallback
{
public:
    virtual ~ProgressChangeCallback() = default;
    virtual void progressChanged (float progress) = 0;
};

/** Hands part of a progress range to a sub-operation: a report x of the sub-operation sets the shared
    progress to offset + weight × x, the offset being the shared progress when this callback was made,
    and passes it on to the parent (which may be absent). */
class ChildProgressChangeCallback : public ProgressChangeCallback
{
public:
    ChildProgressChangeCallback (ProgressChangeCallback* parentCallback, float& sharedProgress,
                                 float weightOfChild)
        : parent (parentCallback), progress (sharedProgress), weight (weightOfChild), offset (sharedProgress)
    {
    }

    void progressChanged (float childProgress) override
    {
        progress = offset + weight * childProgress;
        if (parent != nullptr)
            parent->progressChanged (progress);
    }

private:
    ProgressChangeCallback* parent;
    float& progress;
    const float weight;
    const float offset;
};

} // namespace vantor::Metering
