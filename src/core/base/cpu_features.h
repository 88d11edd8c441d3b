// What this processor can run beyond the build's baseline.
#pragma once

namespace spectral {

// AVX2 with fused multiply-add, for the paths compiled for them alone.
inline bool avx2FmaAvailable() {
    static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return available;
}

} // namespace spectral
