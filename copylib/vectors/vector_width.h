// The vector width fast_move and fast_set are bound to: one choice for both.
#pragma once

enum class VectorWidth { sse2, avx, avx512bw };

// AVX-512BW/DQ/VL with BMI2 (instruction-set level 16): 64-byte and masked
// moves. AVX usable and 256-bit moves rated good: 32-byte moves. Otherwise
// the baseline's 16-byte moves. Reads the processor facts; binds nothing.
VectorWidth vector_width_for_processor();
