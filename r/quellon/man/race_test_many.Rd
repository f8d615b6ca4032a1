\name{race_test_many}
\alias{race_test_many}
\title{Many studies analysed in one call, for simulation studies}
\description{
Analyses a list of studies, or studies simulated from ex-Gaussian channels, in C++ on
several threads and returns matrices of the numbers a simulation study counts.
}
\usage{
race_test_many(studies = NULL, generator = NULL, n = NULL, threads = 1,
               first_index = 0, progress = NULL,
% BEGIN options: rd-race_test_many (made from the option table: build/option_docs write)
               percentiles = 10, soa = c(0, 0), skipwarnings = FALSE, permutations = NULL,
               permrange = NULL, seed = NULL, calibrated = FALSE, grice = FALSE,
               capacity = FALSE, design = "or", vertical = FALSE, vpoints = NULL,
               single = FALSE, resamples = NULL, area = FALSE, subject = "subject",
               condition = "condition", rt = "rt", conditions = c("X", "Y", "XY"),
               keep = NULL, drop = NULL, rt_range = NULL, rt_unit = NULL, catch = NULL,
               group = NULL, groups = NULL, contrast = NULL,
% END options
               ...)
}
\arguments{
  \item{studies}{a list of data frames as \code{race_test} takes them.}
  \item{generator}{instead, a list: \code{subjects} (20), \code{trials} per condition
    (100), \code{x} and \code{y} as \code{c(mu, sigma, tau)} (380, 35, 90 and 390, 30,
    80), \code{subject_sd} of each subject's mu (40), \code{model} \code{"bound"} (XY drawn
    from the race-model bound, the least favourable race), \code{"independent"},
    \code{"grice"} (XY from the Grice bound, the slowest race) or \code{"superposition"}
    (all three conditions from a diffusion superposition model, coactivation),
    \code{shift} ms taken off every XY time (0), \code{round} to whole ms (\code{TRUE});
    another name is an error.}
  \item{n}{the number of studies to simulate: a whole number from 0 to 100000000.}
  \item{threads}{threads at work (1 to 1024); the results do not depend on it.}
  \item{first_index}{the index of the first study, when a simulation is split over calls: a
    whole number from 0 to 2^53 - 1.}
  \item{progress}{a function of \code{(done, total, rate)}, called about once a second and
    when the call ends: the studies done, of how many, and studies per second; an error it
    raises stops the call.}
  \item{seed}{study k's tests (and simulated data) are seeded from (seed, k): a whole
    number from 0 to 2^53 - 1; \code{NULL} is 1.}
  \item{percentiles, soa, skipwarnings, permutations, permrange, calibrated, grice, capacity,
    design, vertical, vpoints, single, resamples, area, subject, condition, rt, conditions,
    keep, drop, rt_range, rt_unit, catch, group, groups, contrast}{as for \code{\link{race_test}}; \code{group}, \code{groups} and \code{contrast} are refused (a comparison is \code{race_test}'s).}
  \item{...}{no other arguments are taken.}
}
\value{
A list: \code{ok} and \code{failure} per study; studies x points matrices \code{xy},
\code{bound}, \code{t}, \code{p}, \code{significant}, \code{permutation_p},
\code{grice_t}, \code{grice_p}, \code{grice_significant}, \code{vertical_t},
\code{vertical_p}, \code{calibrated_t}, \code{calibrated_p}; per study
\code{permutation_min_p}, \code{capacity_z}, \code{capacity_p}, \code{vertical_min_p},
\code{calibrated_min_p} (\code{NaN} where not run). An interrupt (Ctrl-C, Esc) stops the
call within a fraction of a second and returns nothing.
}
\examples{
size <- race_test_many(generator = list(subjects = 10, trials = 30), n = 5,
                       percentiles = 5, permutations = 200, seed = 1)
mean(size$permutation_min_p < 0.05)
}
