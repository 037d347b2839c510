// The forward DFT by its definition, in double precision: the reference for FFTW's transforms.
#pragma once

#include <algorithm>
#include <complex>
#include <cstdint>
#include <numbers>
#include <vector>

namespace testsupport {

// X[k] = 1/N sum x[n] e^(-j 2 pi k n / N).
inline std::vector<std::complex<double>> NaiveDftDividedByN(const std::vector<std::complex<double>>& x) {
    const std::size_t N = x.size();
    std::vector<std::complex<double>> X(N);
    for (std::size_t k = 0; k < N; ++k) {
        std::complex<double> sum = 0;
        for (std::size_t n = 0; n < N; ++n)
            sum += x[n] * std::polar(1.0, -2 * std::numbers::pi * static_cast<double>((k * n) % N) / N);
        X[k] = sum / static_cast<double>(N);
    }
    return X;
}

// The largest |a[k] - b[k]| over the first b.size() points of a.
template <class A> double LargestDifference(const A* a, const std::vector<std::complex<double>>& b) {
    double worst = 0;
    for (std::size_t k = 0; k < b.size(); ++k)
        worst = std::max(worst, std::abs(std::complex<double>(a[k].real(), a[k].imag()) - b[k]));
    return worst;
}

} // namespace testsupport
