/*
 * Hands system_memcpy to benchmark_main, whose result becomes the exit status.
 */
#include "bench/system_memcpy.h"
#include "driver/benchmark_main.h"

int main(int argc, char **argv) { return benchmark_main(argc, argv, system_memcpy); }
