\name{race_test}
\alias{race_test}
\alias{print.quellon}
\alias{summary.quellon}
\alias{as.data.frame.quellon}
\alias{plot.quellon}
\title{Test the race model inequality on a table of trials}
\description{
Tests the race model inequality as Quellon's batch run does: each subject's RT
distributions of the single targets X and Y and of both targets XY, the RTs at
percentile points, the race-model bound from X and Y (each shifted by its SOA), and a
paired t-test of bound minus XY across subjects at each point. The numbers and the
report are those of the program, bit for bit.
}
\usage{
race_test(data,
% BEGIN options: rd-race_test (made from the option table: build/option_docs write)
          percentiles = 10, soa = c(0, 0), skipwarnings = FALSE, permutations = NULL,
          permrange = NULL, seed = NULL, calibrated = FALSE, grice = FALSE,
          capacity = FALSE, design = "or", vertical = FALSE, vpoints = NULL,
          single = FALSE, resamples = NULL, area = FALSE, subject = "subject",
          condition = "condition", rt = "rt", conditions = c("X", "Y", "XY"), keep = NULL,
          drop = NULL, rt_range = NULL, rt_unit = NULL, catch = NULL, group = NULL,
          groups = NULL, contrast = NULL,
% END options
          ...)

\method{print}{quellon}(x, ...)
\method{summary}{quellon}(object, ...)
\method{as.data.frame}{quellon}(x, row.names = NULL, optional = FALSE,
  what = c("points", "subjects", "violations", "permutation", "grice", "capacity",
           "capacity_curves", "vertical", "vertical_subjects", "single", "area",
           "area_tests", "calibrated", "calibrated_subjects", "comparison"), ...)
\method{plot}{quellon}(x, which = c("cdf", "capacity", "vertical"), subject = NULL, ...)
}
\arguments{
  \item{data}{a data frame with one row per trial. \code{NA} RTs are trials without a
    response; rows of other conditions are left out. The layout of the sft package
    (\code{Subject}, \code{Condition}, \code{RT}, \code{Correct}) works with its column
    names given (and the rows filtered by \code{Correct} first). Numeric columns and
    factors are passed to the library as they are. The other arguments are the program's
    options, by its option table; \code{seed = NULL} draws the seed from R's generator, so
    \code{set.seed()} and parallel streams make runs repeatable. For \code{plot},
    \code{subject} (from 1) draws that subject alone.}
% BEGIN options: rd-arguments-race_test (made from the option table: build/option_docs write)
  \item{percentiles}{NN percentile points (default 10, at most 100), at (i − 0.5)/NN (the program's \code{-percentiles}).}
  \item{soa}{SOAs of stimulus X and Y in ms (default 0 0), rounded to whole ms (the program's \code{-soas}).}
  \item{skipwarnings}{do not report percentiles that cannot be estimated (the run still stops there) (the program's \code{-skipwarnings}).}
  \item{permutations}{also run the permutation test of the largest t with at most K sign vectors (all 2^n when 2^n ≤ K) (the program's \code{-permutations}).}
  \item{permrange}{the percentile points the permutation test covers (default 0 1) (the program's \code{-permrange}).}
  \item{seed}{seed of the random sign vectors (default 1) (the program's \code{-seed}).}
  \item{calibrated}{also run the calibrated test: the largest t over the \code{-permrange} points on bounds less their small-sample bias, which is measured by resampling each subject at its own race-model bound; its family-wise p from as many studies resampled there as \code{-permutations} gives (default 10000), seeded by \code{-seed}. It holds its error rate at the least favourable race model, where the permutation test's rises above .05 with few trials. A report section and the CSV columns \code{bound_cal,t_cal,p_cal} (see The calibrated test) (the program's \code{-calibrated}).}
  \item{grice}{also test the race model's lower (Grice) bound, min(X + SOA X, Y + SOA Y): a paired t of XY minus the bound at each point, marked when t > 0 and p < .05; a report section after the summary, a curve in the figure, CSV columns (the program's \code{-grice}).}
  \item{capacity}{also run the capacity test (Houpt & Townsend's UCIP test, OR design): z, p and super, limited or unlimited capacity per subject, and Stouffer's z for the group; a report section and CSV columns (the program's \code{-capacity}).}
  \item{design}{the task of the capacity test: OR (either target suffices, the default) or AND (both targets must be detected: the UCIP-AND test and C_AND(t)) (the program's \code{-design}).}
  \item{vertical}{also run the vertical test at fixed times: defective CDFs over all trials presented (omissions count), the kill-the-twin correction with catch trials, and the maximum-t sign-permutation test over the points with the \code{-permutations} count (default 10000) and \code{-seed} (see Omissions and fast guesses) (the program's \code{-vertical}).}
  \item{vpoints}{the vertical test's points: the quantiles LO, LO + STEP, ..., HI of each subject's pooled RTs (default \code{0.05 0.30 0.05}, six points) (the program's \code{-vpoints}).}
  \item{single}{also test each participant alone against the race-model bound: the largest distance D of the XY CDF above the empirical bound, its p from bootstrap resamples drawn at the bound (\code{-resamples}, \code{-seed}), and the positive area A+ between them. A participant with fewer than 20 trials in a condition is not tested alone (with fewer the test rejects a true race model too often; see One participant, and the violation area) (the program's \code{-single}).}
  \item{resamples}{the single-participant test's bootstrap resamples per participant (default 9999) (the program's \code{-resamples}).}
  \item{area}{also measure the area between the XY CDF and the bound per subject (A, A+, A−, the bias-corrected A_bc) and test A and A_bc across subjects (one-sided t, sign-flip test with the \code{-permutations} count and \code{-seed}) (the program's \code{-area}).}
  \item{subject, condition, rt}{the data file is a trial table; S, C and R (the packages' \code{subject}, \code{condition} and \code{rt}) are the header texts of its subject, condition and RT columns (see Trial tables) (the program's \code{-table}).}
  \item{conditions}{the condition values of X, Y and XY in a trial table (default \code{X Y XY}) (the program's \code{-conditions}).}
  \item{keep}{use only the table's rows where COLUMN is VALUE; repeatable, all must hold (the program's \code{-keep}).}
  \item{drop}{leave out the table's rows where COLUMN is VALUE; repeatable (the program's \code{-drop}).}
  \item{rt_range}{use only the table's RTs from MIN to MAX ms (the program's \code{-rtrange}).}
  \item{rt_unit}{the unit of the table's RT column (default ms); seconds and tenths of a millisecond are converted exactly. Without it, RTs whose median is below 10 give a warning that they look like seconds (the program's \code{-rtunit}).}
  \item{catch}{the condition value of catch trials (no target) in a trial table: a catch row with an RT is a fast guess, one with an omission value no response; the vertical test's kill-the-twin correction uses them (the program's \code{-catch}).}
  \item{group}{compare the violation between the groups of participants that COLUMN names (the same value in all of a subject's rows): each group's analysis, then per point Welch's t of the groups' bias-corrected Bound - XY and the family-wise p of the largest |t| from \code{-permutations} reassignments of the labels; the same for the bias-corrected area (the program's \code{-group}).}
  \item{groups}{the two values of the group column to compare (group A, group B) when it holds more than two (the program's \code{-groups}).}
  \item{contrast}{compare the violation within participants between the levels A and B of COLUMN (each level its own X, Y and XY, so its own bound): per point the paired t of each subject's bias-corrected Bound - XY at A minus at B and the family-wise p of the largest |t| from sign flips; the same for the bias-corrected area (the program's \code{-contrast}).}
% END options
  \item{x, object}{a result of \code{race_test}.}
  \item{row.names, optional}{not used.}
  \item{what}{the table: the points, the subjects' values, or a test's.}
  \item{which}{the figure: the RTs of X, Y, XY and the bound at each point with the
    violation shaded and stars at significant points, the capacity coefficients, or the
    vertical test's differences.}
  \item{...}{further graphical parameters (\code{plot}); otherwise unused.}
}
\value{
An object of class \code{"quellon"}: \code{report} (the report text), \code{messages},
and the library's tables as data frames: \code{points}, \code{subjects},
\code{violations}, and where run \code{permutation}, \code{grice}, \code{capacity} with
\code{capacity_curves}, \code{vertical} with \code{vertical_subjects}, \code{single} (each
participant's own test), \code{area} with \code{area_tests}, \code{calibrated} with
\code{calibrated_subjects}; a table's single numbers (the overall p, the sign vectors) are
its attributes. With \code{group} or \code{contrast} the report is the comparison's and
\code{comparison} its table (the rows of the program's \code{-groupcsv} or
\code{-contrastcsv}: each subject's bias-corrected d, then the comparison per point and for
the area). \code{summary} gives the points' table,
\code{as.data.frame} the table asked for.
}
\details{
Failures stop with the program's cause and what helps; the import's and the analysis's
warnings (few trials, one subject) are R warnings.
}
\examples{
data <- data.frame(
  subject = rep(c("a", "b"), each = 60),
  condition = rep(rep(c("X", "Y", "XY"), each = 20), 2),
  rt = c(400 + 1:20, 410 + 1:20, 360 + 1:20, 420 + 1:20, 415 + 1:20, 380 + 1:20))
result <- race_test(data, percentiles = 4)
print(result)
summary(result)
plot(result)
}
