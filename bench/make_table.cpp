// Writes a simulated redundant-targets study as a trial table, one row per trial, the way
// experiment software writes it: ten columns, RTs in ms with a decimal, error trials,
// omissions (NA) and catch trials.
//
//   make_table SUBJECTS TRIALS SEED > trials.csv
//
// TRIALS is per subject; a tenth of them are catch trials, the rest are split evenly over
// the conditions X, Y and XY.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "random.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_table SUBJECTS TRIALS SEED\n");
    return 2;
  }
  const int subjects = std::atoi(argv[1]);
  const int trials = std::atoi(argv[2]);
  Random rng(std::strtoull(argv[3], nullptr, 10));
  const char* names[4] = {"X", "Y", "XY", "catch"};
  const double mu[3] = {430, 445, 372}, sigma[3] = {45, 45, 38}, tau[3] = {90, 95, 70};
  std::printf("participant,session,block,trial,condition,stimulus,response,correct,rt,onset\n");
  std::string row;
  for (int s = 0; s < subjects; ++s) {
    const double speed = 30.0 * rng.Normal();
    for (int t = 0; t < trials; ++t) {
      const int c = t % 10 == 9 ? 3 : static_cast<int>(rng.Next() % 3);
      char rt[32] = "NA";
      const bool error = rng.Uniform() < 0.04;
      if (c < 3 && rng.Uniform() > 0.02)
        std::snprintf(rt, sizeof rt, "%.1f", rng.ExGaussian(mu[c] + speed, sigma[c], tau[c]));
      std::printf("S%03d,1,%d,%d,%s,\"img/%s_%d.png\",%s,%d,%s,%.3f\n", s + 1, t / 200 + 1, t + 1,
                  names[c], names[c], t % 7, c == 3 ? "" : "space", error ? 0 : 1, rt,
                  t * 1.7 + rng.Uniform());
    }
  }
  return 0;
}
