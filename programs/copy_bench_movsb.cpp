/*
 * Runs the shared benchmark driver on copy_movsb and returns its result.
 */
#include "driver/benchmark_main.h"
#include "kernels/copy_movsb.h"

int main(int argc, char **argv) { return benchmark_main(argc, argv, copy_movsb); }
