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
race_test(data, subject = "subject", condition = "condition", rt = "rt",
          conditions = c("X", "Y", "XY"), percentiles = 10, soa = c(0, 0),
          grice = FALSE, capacity = FALSE, design = c("or", "and"),
          permutations = NULL, seed = NULL, vertical = NULL, catch = NULL,
          calibrated = FALSE, ...)

\method{print}{quellon}(x, ...)
\method{summary}{quellon}(object, ...)
\method{as.data.frame}{quellon}(x, row.names = NULL, optional = FALSE,
  what = c("points", "subjects", "permutation", "grice", "capacity", "vertical",
           "calibrated"), ...)
\method{plot}{quellon}(x, which = c("cdf", "capacity", "vertical"), subject = NULL, ...)
}
\arguments{
  \item{data}{a data frame with one row per trial. \code{NA} RTs are trials without a
    response; rows of other conditions are left out. The layout of the sft package
    (\code{Subject}, \code{Condition}, \code{RT}, \code{Correct}) works with its column
    names given (and the rows filtered by \code{Correct} first).}
  \item{subject, condition, rt}{the names of the subject, condition and RT (ms) columns;
    for \code{plot}, \code{subject} (from 1) draws that subject alone.}
  \item{conditions}{the condition values of X, Y and XY; \code{"a|b"} means either.}
  \item{percentiles}{the number of percentile points, (i + 0.5)/percentiles.}
  \item{soa}{the SOAs of X and Y in ms.}
  \item{grice}{also test the race model's lower (Grice) bound.}
  \item{capacity}{also run the capacity test; \code{design} says whether of an OR or an AND task.}
  \item{design}{\code{"or"} or \code{"and"}.}
  \item{permutations}{runs the permutation test of the largest t with at most this many
    sign vectors (and the vertical test with as many).}
  \item{seed}{the seed of the sign vectors and resamples; \code{NULL} draws it from R's generator, so
    \code{set.seed()} and parallel streams make runs repeatable.}
  \item{vertical}{\code{c(low, high, step)}: runs the vertical test at these probabilities.}
  \item{catch}{the condition value of catch trials (no target).}
  \item{calibrated}{also run the calibrated test: the largest t over the points on bounds
    less their small-sample bias, measured by resampling each subject at its own race-model
    bound, against as many studies resampled there as \code{permutations} gives (10000
    when \code{NULL}). It holds its error rate at the least favourable race model where the
    permutation test's rises above .05 with few trials.}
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
\code{points}, \code{subjects}, \code{violations}, and \code{permutation}, \code{grice},
\code{capacity}, \code{vertical}, \code{calibrated} (per point the corrected bound's mean,
the bias taken off, t and the family-wise p; each subject's corrected bounds in
\code{calibrated_subjects}) where run. \code{summary} gives the points' table,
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
