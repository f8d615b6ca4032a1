# A size and power study of the race model test with future.apply.
#
# Each future analyses a block of simulated studies in one call of race_test_many (in C++,
# seeded by the study's index, so blocks can run anywhere, in any order). Here
# plan(multisession) on this machine; on a Slurm cluster the same code runs with
# future.batchtools:
#
#   library(future.batchtools)
#   plan(batchtools_slurm, template = "slurm.tmpl", resources = list(ncpus = 1))
#
# Usage: Rscript examples/simulation/power.R [STUDIES] [WORKERS] [--serial]
# Prints one line per condition: the model, the shift, and the rejection rates of the
# uncorrected marks (any "!!") and of the permutation test of the largest t.
library(quellon)

conditions <- list(list(model = "bound", shift = 0), list(model = "bound", shift = 10),
                   list(model = "independent", shift = 0))
block_size <- 50

run_block <- function(condition, first, count) {
  generator <- list(subjects = 20, trials = 60, model = condition$model, shift = condition$shift)
  arrays <- quellon::race_test_many(generator = generator, n = count, first_index = first,
                                    percentiles = 10, permutations = 1000, seed = 2026)
  cbind(marks = apply(arrays$significant, 1, any), tmax = arrays$permutation_min_p < 0.05)
}

power_study <- function(studies, serial = FALSE) {
  firsts <- seq(0, studies - 1, by = block_size)
  lapply_ <- if (serial) lapply else function(x, f) future.apply::future_lapply(x, f, future.seed = TRUE)
  rates <- lapply(conditions, function(condition) {
    parts <- lapply_(firsts, function(first) {
      run_block(condition, first, min(block_size, studies - first))
    })
    colMeans(do.call(rbind, parts))
  })
  data.frame(model = vapply(conditions, `[[`, "", "model"),
             shift = vapply(conditions, `[[`, 0, "shift"),
             marks = vapply(rates, `[[`, 0, "marks"), tmax = vapply(rates, `[[`, 0, "tmax"))
}

if (sys.nframe() == 0L) {
  args <- commandArgs(trailingOnly = TRUE)
  numbers <- as.integer(args[!startsWith(args, "--")])
  studies <- if (length(numbers) >= 1) numbers[1] else 1000
  workers <- if (length(numbers) >= 2) numbers[2] else 2
  serial <- "--serial" %in% args
  if (!serial) future::plan(future::multisession, workers = workers)
  rates <- power_study(studies, serial)
  for (k in seq_len(nrow(rates))) {
    cat(sprintf("%-12s shift %4.0f ms  any !! %.3f  tmax %.3f\n", rates$model[k], rates$shift[k],
                rates$marks[k], rates$tmax[k]))
  }
}
