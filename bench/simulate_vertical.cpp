// Type I error and power of the vertical test with omissions and fast guesses, by simulation
// through the library (not part of the tests: it takes a minute).
//   simulate_vertical [STUDIES]
// Each study: 20 subjects, 100 trials per condition and 50 catch trials; an independent race
// of exponential channels plus a normal base time; 10 % fast guesses (uniform 150-350 ms,
// time-locked to the trial's onset, equally frequent in every condition and in catch trials)
// and 5 % omissions of the responses to targets. Printed: the rejection rate at alpha = .05 of
// the vertical test without the catch trials (uncorrected) and with them (kill-the-twin), and
// the power of the kill-the-twin test when the redundant targets coactivate.
#include <quellon/analysis.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

struct Model {
  bool coactive;
};

quellon::Study Simulate(const Model& model, std::mt19937& rng) {
  std::exponential_distribution<double> channelX(1 / 110.0), channelY(1 / 120.0);
  std::normal_distribution<double> base(260, 25);
  std::uniform_real_distribution<double> guessTime(150, 350), u(0, 1);
  quellon::Study study;
  for (int s = 0; s < 20; ++s) {
    quellon::StudySubject subject;
    auto trial = [&](quellon::Sample& sample, double rt) {
      if (u(rng) < 0.10) {
        sample.rts.push_back(std::round(guessTime(rng)));  // a fast guess
      } else if (u(rng) < 0.05) {
        ++sample.omissions;
      } else {
        sample.rts.push_back(std::round(rt));
      }
    };
    for (int k = 0; k < 100; ++k) {
      trial(subject.x, base(rng) + channelX(rng));
      trial(subject.y, base(rng) + channelY(rng));
      const double race = std::min(channelX(rng), channelY(rng));
      trial(subject.xy, base(rng) + (model.coactive ? 0.55 * race : race));
    }
    for (int k = 0; k < 50; ++k) {
      if (u(rng) < 0.10)
        subject.catchTrials.rts.push_back(std::round(guessTime(rng)));
      else
        ++subject.catchTrials.omissions;
    }
    study.subjects.push_back(std::move(subject));
  }
  return study;
}

bool Rejects(const quellon::Study& study) {
  quellon::Settings settings;
  settings.vertical = quellon::VerticalSettings{};
  settings.vertical->permutations = 1000;
  const quellon::AnalysisResult result = quellon::Analyze(study, settings);
  return result.ok && result.vertical.ran && result.vertical.overallP < 0.05;
}

}  // namespace

int main(int argc, char** argv) {
  const int studies = argc > 1 ? std::atoi(argv[1]) : 500;
  std::mt19937 rng(2026);
  int uncorrected = 0, corrected = 0, power = 0, powerUncorrected = 0;
  for (int i = 0; i < studies; ++i) {
    quellon::Study race = Simulate({false}, rng);
    corrected += Rejects(race);
    for (quellon::StudySubject& subject : race.subjects) subject.catchTrials = {};
    uncorrected += Rejects(race);
    quellon::Study coactive = Simulate({true}, rng);
    power += Rejects(coactive);
    for (quellon::StudySubject& subject : coactive.subjects) subject.catchTrials = {};
    powerUncorrected += Rejects(coactive);
  }
  const double mcError = std::sqrt(0.05 * 0.95 / studies);
  std::printf("%d studies of 20 subjects (alpha = .05, Monte Carlo SE at .05: %.4f)\n", studies,
              mcError);
  std::printf("race model, 10%% guesses, 5%% omissions, uncorrected:    %.3f\n",
              static_cast<double>(uncorrected) / studies);
  std::printf("race model, 10%% guesses, 5%% omissions, kill-the-twin:  %.3f\n",
              static_cast<double>(corrected) / studies);
  std::printf("coactivation, kill-the-twin (power):                   %.3f\n",
              static_cast<double>(power) / studies);
  std::printf("coactivation, uncorrected (power):                     %.3f\n",
              static_cast<double>(powerUncorrected) / studies);
  return 0;
}
