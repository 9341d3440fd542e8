/*
 * Runs the shared driver on copy_stream_avx, passing check_stream_avx_setup along.
 */
#include "driver/benchmark_main.h"
#include "kernels/avx_support.h"
#include "kernels/copy_stream_avx.h"

int main(int argc, char **argv) { return benchmark_main(argc, argv, copy_stream_avx, check_stream_avx_setup); }
