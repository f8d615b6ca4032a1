# Analyses per second of the 20-subject study of bench/package_rate.py (its study.csv) through
# the R package: race_test per study, race_test_many on a list of 50, against the batch
# process's rate that script measured (its batch_rate file).
# Usage: R_LIBS=DIR Rscript bench/package_rate.R WORKDIR
args <- commandArgs(trailingOnly = TRUE)
work <- args[1]
suppressPackageStartupMessages(library(quellon))
study <- utils::read.csv(file.path(work, "study.csv"))
batch <- as.numeric(readLines(file.path(work, "batch_rate")))
rate <- function(run, count) {
  run()  # warm
  start <- proc.time()[["elapsed"]]
  for (k in seq_len(count)) run()
  count / (proc.time()[["elapsed"]] - start)
}
one <- rate(function() race_test(study), 300)
many <- rate(function() race_test_many(rep(list(study), 50)), 6) * 50
verdict <- function(ratio, goal) sprintf("%.2f (goal >= %g) %s", ratio, goal,
                                         if (ratio >= goal) "met" else "MISSED")
cat(sprintf("R: race_test %.0f/s, race_test_many %.0f/s; race_test / batch %s, race_test_many / batch %s\n",
            one, many, verdict(one / batch, 10), verdict(many / batch, 20)))
