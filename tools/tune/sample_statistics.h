// Median and spread of a handful of repeated measurements.
#pragma once

#include <vector>

struct SampleSummary {
    double median;
    // The median absolute deviation from the median, relative to the
    // median: how far one repetition typically strays. One wild repetition
    // among three or more moves neither figure much.
    double noise;
};

// Empty samples, or a median of 0, give {0, 0}.
SampleSummary summarise_samples(std::vector<double> samples);

double median_of(std::vector<double> values);
