// Writes a simulated redundant-targets study as a data file: per subject three lines (X, Y
// and the redundant condition Z) of ex-Gaussian RTs in whole ms. Z is drawn faster than a
// race of X and Y allows, so the study shows violations of the race model inequality.
//
//   make_study SUBJECTS TRIALS SEED > data.txt
//
// The generator is self-contained (SplitMix64, Box-Muller), so a seed gives the same file
// on every platform.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "random.h"

namespace {

struct Condition {
  double mu, sigma, tau;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_study SUBJECTS TRIALS SEED\n");
    return 2;
  }
  const int subjects = std::atoi(argv[1]);
  const int trials = std::atoi(argv[2]);
  Random rng(std::strtoull(argv[3], nullptr, 10));
  const Condition conditions[3] = {
      {430, 45, 90},  // X: single target 1
      {445, 45, 95},  // Y: single target 2
      {372, 38, 70},  // Z: redundant targets, coactivated
  };
  for (int s = 0; s < subjects; ++s) {
    const double speed = 30.0 * rng.Normal();  // subjects differ in overall speed
    for (const Condition& c : conditions) {
      std::string line;
      for (int k = 0; k < trials; ++k) {
        double rt = std::round(rng.ExGaussian(c.mu + speed, c.sigma, c.tau));
        if (rt < 120) rt = 120;  // anticipations are removed in practice; keep a floor
        if (rt > 2999) rt = 2999;
        if (k > 0) line += ' ';
        line += std::to_string(static_cast<int>(rt));
      }
      std::printf("%s\n", line.c_str());
    }
  }
  return 0;
}
