#pragma once

#include <cstdint>

namespace vantor
{

/** A real FFT: a block of B samples, windowed and followed by zeros up to the transform length
    N = B × zero-fill factor, to its packed spectrum (bin 0 = DC and Nyquist, then real and imaginary
    part of bins 1 to N/2 − 1) and back. X[k] = Σ x[j]·e^(−2πi·jk/N), unscaled; the inverse of a forward
    spectrum gives N times the windowed, zero-filled input.

    Objects are made and destroyed only through the vector library's createFft and destroyFft, so a
    caller always gets the class of the bound back end. One thread at a time per object. */
class CvntfFFT_If
{
public:
    static constexpr std::int32_t statusOk = 0;
    static constexpr std::int32_t statusOutOfMemory = 1000001;
    static constexpr std::int32_t statusInvalidArgument = 5000003;

    enum WindowType : std::int32_t
    {
        rectangle = 0,
        sine = 1,
        hann = 2,
        hamming = 3,
        blackman = 4,
        triangle = 5,
        squaredTriangle = 6,
        zero = 7
    };

    CvntfFFT_If (const CvntfFFT_If&) = delete;
    CvntfFFT_If& operator= (const CvntfFFT_If&) = delete;

    /** Spectrum: N floats, written; block: B floats, read. */
    virtual void doFft (float* spectrum, const float* block) = 0;
    /** Block: B floats, written; spectrum: N floats, read. */
    virtual void doInvFft (float* block, const float* spectrum) = 0;
    virtual std::int32_t initKernel() = 0;
    virtual void freeKernel() = 0;
    /** Allocates every buffer and builds the window; throws std::bad_alloc. */
    virtual void initInstance() = 0;
    virtual ~CvntfFFT_If();

    void buildWindow (std::int32_t windowType);

    std::int32_t getTransformLength() const noexcept { return transformLength; }
    std::int32_t getBlockLength() const noexcept { return blockLength; }
    const float* getWindow() const noexcept { return window; }

protected:
    CvntfFFT_If (std::int32_t blockLengthB, std::int32_t transformLengthN) noexcept
        : transformLength (transformLengthN), blockLength (blockLengthB)
    {
    }

    std::int32_t transformLength;
    std::int32_t blockLength;
    float* window = nullptr;
};

/** The portable real FFT: a complex FFT of N/2 points over the even and odd samples, and a split step. */
class CvntfFFTGen : public CvntfFFT_If
{
public:
    CvntfFFTGen (std::int32_t blockLengthB, std::int32_t transformLengthN, std::int32_t type) noexcept
        : CvntfFFT_If (blockLengthB, transformLengthN), windowType (type)
    {
    }
    ~CvntfFFTGen() override;

    void doFft (float* spectrum, const float* block) override;
    void doInvFft (float* block, const float* spectrum) override;
    std::int32_t initKernel() override { return 0; }
    void freeKernel() override {}
    void initInstance() override;

private:
    void buildTables() noexcept;
    void forward (float* a) noexcept;
    void inverse (float* a) noexcept;
    void complexTransform (float* a, bool inverseDirection) noexcept;

    std::int32_t* bitReversalTable = nullptr; // entries 0 and 1 hold the table sizes once built
    float* cosSinTable = nullptr;
    float* workBuffer = nullptr;
    std::int32_t windowType;
};

// The SIMD levels use the portable transform; each has its own class so that an object goes back to the
// back end that made it.
class CvntfFFTSSE3 : public CvntfFFTGen
{
public:
    using CvntfFFTGen::CvntfFFTGen;
};
class CvntfFFTSSE2 : public CvntfFFTSSE3
{
public:
    using CvntfFFTSSE3::CvntfFFTSSE3;
};
class CvntfFFTSSE4 : public CvntfFFTGen
{
public:
    using CvntfFFTGen::CvntfFFTGen;
};
class CvntfFFTAVX : public CvntfFFTGen
{
public:
    using CvntfFFTGen::CvntfFFTGen;
};

} // namespace vantor
