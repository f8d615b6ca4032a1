\name{plan_study}
\alias{plan_study}
\alias{plot.quellon_plan}
\title{Plan a study: each test's power and size for a grid of designs}
\description{
Simulates studies of every design (each count of subjects with each count of trials per
condition) from a pilot, analyses each with the tests the arguments ask for, and returns
each test's power (the share of studies that reject at .05) with its Monte Carlo standard
error, and its size (the same design with XY at the race-model bound).
}
\usage{
plan_study(data = NULL, generator = NULL, subjects = c(10, 20, 30, 40),
           trials = c(20, 40, 60, 100), effect = 10, studies = 1000,
           threads = 1, progress = NULL,
% BEGIN options: rd-plan_study (made from the option table: build/option_docs write)
           percentiles = 10, soa = c(0, 0), skipwarnings = FALSE, permutations = NULL,
           permrange = NULL, seed = NULL, calibrated = FALSE, grice = FALSE,
           capacity = FALSE, design = "or", vertical = FALSE, vpoints = NULL,
           single = FALSE, resamples = NULL, area = FALSE, subject = "subject",
           condition = "condition", rt = "rt", conditions = c("X", "Y", "XY"),
           keep = NULL, drop = NULL, rt_range = NULL, rt_unit = NULL, catch = NULL,
           group = NULL, groups = NULL, contrast = NULL,
% END options
           ...)
\method{plot}{quellon_plan}(x, target = 0.8, ...)
}
\arguments{
  \item{data}{the pilot: a data frame of trials as \code{\link{race_test}} takes it.}
  \item{generator}{instead of \code{data}: the library's simulated studies, a list as
    \code{\link{race_test_many}} takes it (its \code{subjects} and \code{trials} are the
    grid's).}
  \item{subjects, trials}{the grid: counts of subjects (2 to 500) and of trials per
    condition (1 to 10000).}
  \item{effect}{XY drawn from each pilot subject's race-model bound made this many ms
    faster, or \code{"pilot"}: from the pilot subject's own XY.}
  \item{studies}{simulated studies per design, for its power and again for its size (1 to
    100000).}
  \item{threads}{threads at work (1 to 1024); the results do not depend on it.}
  \item{progress}{a function of \code{(done, total, rate)}, called about once a second.}
  \item{seed}{seeds the simulated data and the tests: a whole number from 0 to 2^53 - 1;
    \code{NULL} is 1.}
  \item{percentiles, soa, skipwarnings, permutations, permrange, calibrated, grice, capacity,
    design, vertical, vpoints, single, resamples, area, subject, condition, rt, conditions,
    keep, drop, rt_range, rt_unit, catch, group, groups, contrast}{as for \code{\link{race_test}} (\code{group}, \code{groups} and \code{contrast} are refused): the uncorrected
    test is always planned, the permutation, calibrated, vertical, area and capacity tests
    where their arguments ask for them; \code{grice} and \code{single} are refused.}
  \item{x}{a plan.}
  \item{target}{the power drawn as a dashed line.}
  \item{...}{no other arguments are taken (for \code{plot}: passed to \code{plot}).}
}
\details{
A simulated subject is a pilot subject drawn with replacement; its trials are drawn from
that subject's estimated CDFs (linear between its distinct RTs) and rounded to whole ms. A
study that cannot be analysed (a percentile point that cannot be estimated for one of its
subjects) does not reject; the column \code{failed} counts such studies. The results are
those of the batch run \code{quellon PILOT plan.txt -plan ...} with the same settings.
}
\value{
A data frame of class \code{"quellon_plan"}: \code{test}, \code{subjects}, \code{trials},
\code{effect} (\code{"0"} in the size rows), \code{studies}, \code{rejections},
\code{failed}, \code{power}, \code{se}; its attributes \code{report} (the program's report
of the plan), \code{paragraph} (for a preregistration), \code{smallest} (the smallest
designs reaching 80 and 90 percent power per test) and \code{csv}. An interrupt stops the
call.
}
\examples{
pilot <- data.frame(subject = rep(1:6, each = 90),
                    condition = rep(rep(c("X", "Y", "XY"), each = 30), 6),
                    rt = round(stats::rnorm(540, 450, 60)))
plan <- plan_study(pilot, subjects = c(6, 10), trials = 30, studies = 20,
                   percentiles = 4, threads = 2)
plan[plan$effect != "0", c("test", "subjects", "trials", "power", "se")]
plot(plan)
}
