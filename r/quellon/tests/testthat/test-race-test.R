# The package beyond the shared reports: tables, figures, errors, warnings, seeds, many
# studies and the trial-table reader.
data <- utils::read.csv(test_path("shared_cases", "permutation.csv"))

test_that("the tables hold the report's numbers", {
  result <- race_test(data, percentiles = 5, permutations = 2000, seed = 77, grice = TRUE,
                      capacity = TRUE)
  expect_s3_class(result, "quellon")
  points <- summary(result)
  expect_equal(points$percentile, c(0.1, 0.3, 0.5, 0.7, 0.9))
  subjects <- as.data.frame(result, what = "subjects")
  expect_equal(as.vector(tapply(subjects$xy, subjects$point, mean)), points$xy)
  permutation <- as.data.frame(result, what = "permutation")
  expect_equal(attr(permutation, "overall_p"), min(permutation$p[permutation$tested]))
  expect_equal(nrow(as.data.frame(result, what = "capacity")), length(unique(data$subject)))
  expect_error(as.data.frame(result, what = "vertical"), "vertical = TRUE")
  expect_output(print(result), "!!|t-value|Percentile", perl = TRUE)
})

test_that("the calibrated test's table and its arrays of many studies", {
  result <- race_test(data, percentiles = 5, permutations = 300, seed = 5, calibrated = TRUE)
  calibrated <- as.data.frame(result, what = "calibrated")
  expect_equal(calibrated$bound + calibrated$bias, result$points$bound)
  expect_equal(attr(calibrated, "overall_p"), min(calibrated$p))
  expect_equal(as.vector(tapply(result$calibrated_subjects$bound,
                                result$calibrated_subjects$point, mean)), calibrated$bound)
  expect_error(as.data.frame(race_test(data, percentiles = 5), what = "calibrated"),
               "calibrated = TRUE")
  many <- race_test_many(generator = list(subjects = 6, trials = 30, model = "superposition"),
                         n = 3, seed = 2, percentiles = 4, permutations = 100, calibrated = TRUE)
  expect_equal(dim(many$calibrated_p), c(3L, 4L))
  expect_equal(apply(many$calibrated_p, 1, min), many$calibrated_min_p)
})

test_that("the single-participant test and the violation area, alone and in many studies", {
  result <- race_test(data, percentiles = 5, single = TRUE, resamples = 199, area = TRUE,
                      permutations = 300, seed = 4)
  single <- as.data.frame(result, what = "single")
  expect_named(single, c("subject", "label", "tested", "n_x", "n_y", "n_xy", "d", "t", "f_xy",
                         "bound", "p", "a_plus", "p_area"))
  expect_true(all(single$tested) && all(single$p >= 1 / 200))
  expect_equal(attr(single, "resamples"), 199)
  tests <- as.data.frame(result, what = "area_tests")
  expect_equal(tests$statistic, c("A", "A_bc"))
  expect_equal(tests$mean[1], mean(result$area$a))
  many <- race_test_many(generator = list(subjects = 6, trials = 30), n = 3, seed = 2,
                         percentiles = 4, single = TRUE, resamples = 99, area = TRUE,
                         permutations = 100)
  expect_false(anyNA(many$area_bc_p))
  expect_true(all(many$single_tested == 6))
  expect_error(race_test(data, permutaions = 10), "Unknown arguments: permutaions")
})

test_that("many studies tell their rate", {
  heard <- list()
  race_test_many(generator = list(subjects = 10, trials = 40), n = 300, threads = 2,
                 progress = function(done, total, rate) heard[[length(heard) + 1]] <<- c(done, total, rate))
  last <- heard[[length(heard)]]
  expect_equal(last[1:2], c(300, 300))
  expect_gt(last[3], 0)
  expect_error(race_test_many(list(data, data), percentiles = 5,
                              progress = function(...) stop("enough")), "enough")
})

test_that("factors and numbers as labels", {
  coded <- data
  coded$subject <- factor(coded$subject)
  coded$condition <- factor(coded$condition)
  expect_identical(race_test(coded, percentiles = 5)$report,
                   race_test(data, percentiles = 5)$report)
  # Numbers as labels, and a factor whose codes name no level (built by hand): refused.
  numbered <- data
  numbered$subject <- as.integer(factor(data$subject))
  expect_identical(race_test(numbered, percentiles = 5)$report,
                   race_test(transform(data, subject = as.character(numbered$subject)),
                             percentiles = 5)$report)
  damaged <- coded
  damaged$condition <- structure(c(99L, unclass(coded$condition)[-1]),
                                 levels = levels(coded$condition), class = "factor")
  expect_error(race_test(damaged), "names none of its levels")
})

test_that("figures draw", {
  result <- race_test(data, percentiles = 5, capacity = TRUE, vertical = c(0.1, 0.3, 0.1),
                      permutations = 200, seed = 3)
  file <- tempfile(fileext = ".pdf")
  grDevices::pdf(file)
  for (which in c("cdf", "capacity", "vertical")) expect_silent(plot(result, which = which))
  expect_silent(plot(result, subject = 2))
  expect_error(plot(result, subject = 99), "no subject 99")
  grDevices::dev.off()
  expect_gt(file.size(file), 1000)
})

test_that("failures are R errors with the program's cause", {
  cases <- list(
    list(args = list(rt = "RT"), message = 'no column "RT"'),
    list(args = list(conditions = c("X", "Y", "both")), message = "no trials in condition XY"),
    list(args = list(percentiles = 0), message = "percentiles must be a whole number from 1 to 100"),
    list(args = list(conditions = c("X", "X", "XY")), message = "stands for"),
    list(args = list(threads = 2), message = "Unknown arguments: threads"))
  for (case in cases) {
    args <- utils::modifyList(list(data, percentiles = 5), case$args)
    expect_error(do.call(race_test, args), case$message, fixed = TRUE)
  }
  bad <- data.frame(subject = 1, condition = c("X", "Y", "XY", "XY"), rt = c("400", "410", "fast", "380"))
  expect_error(race_test(bad), 'Row 3, column "rt": "fast" is not a number.', fixed = TRUE)
})

test_that("warnings are R warnings", {
  one <- data.frame(subject = 1, condition = c("X", "Y", "XY"), rt = c(400, 410, 350))
  expect_warning(expect_warning(race_test(one, percentiles = 1), "fewer than 20 trials"),
                 "Only one subject")
})

test_that("set.seed makes a run without a seed repeatable", {
  set.seed(5)
  a <- race_test(data, percentiles = 5, permutations = 300)
  set.seed(5)
  b <- race_test(data, percentiles = 5, permutations = 300)
  expect_identical(a$report, b$report)
})

test_that("many studies: one at a time's numbers, whatever the split", {
  many <- race_test_many(list(data, data), percentiles = 5, permutations = 300, seed = 11,
                         threads = 2)
  expect_equal(dim(many$t), c(2L, 5L))
  expect_identical(many$t[1, ], race_test(data, percentiles = 5)$points$t)
  gen <- list(subjects = 8, trials = 40)
  whole <- race_test_many(generator = gen, n = 6, seed = 4, percentiles = 5, permutations = 200)
  split <- lapply(c(0, 3), function(first) {
    race_test_many(generator = gen, n = 3, seed = 4, percentiles = 5, permutations = 200,
                   first_index = first, threads = 2)
  })
  expect_identical(rbind(split[[1]]$permutation_p, split[[2]]$permutation_p), whole$permutation_p)
  expect_error(race_test_many(), "either studies or a generator")
})

test_that("read_trial_table reads a folder with its summary", {
  folder <- tempfile()
  dir.create(folder)
  for (s in unique(data$subject)) {
    utils::write.csv(data[data$subject == s, ], file.path(folder, paste0("P", s, ".csv")),
                     row.names = FALSE)
  }
  trials <- read_trial_table(folder)
  expect_true("file" %in% names(attr(trials, "summary")))
  expect_identical(race_test(trials, percentiles = 5)$report,
                   race_test(data, percentiles = 5)$report)
  expect_error(read_trial_table(file.path(folder, "none.csv")), "does not exist")
})

test_that("counts are whole numbers in their range, generator settings known", {
  # n = 1e20 or Inf gave 0 studies, 2.7 ran 2, first_index = -1 was taken, a typo was ignored.
  gen <- list(subjects = 4, trials = 30)
  cases <- list(
    list(args = list(n = 1e20), message = "n must be a whole number from 0 to 100000000, not 1e+20."),
    list(args = list(n = Inf), message = "n must be a whole number from 0 to 100000000, not Inf."),
    list(args = list(n = 2.7), message = "n must be a whole number from 0 to 100000000, not 2.7."),
    list(args = list(n = "5"), message = 'n must be a whole number, not "5".'),
    list(args = list(n = 5, first_index = -1), message = "first_index must be a whole number from 0"),
    list(args = list(n = 5, threads = 0), message = "threads must be a whole number from 1 to 1024"),
    list(args = list(n = 5, generator = list(trails = 40)),
         message = 'The generator has no setting "trails"; its settings: subjects, trials'))
  for (case in cases) {
    args <- utils::modifyList(list(generator = gen, percentiles = 5), case$args)
    expect_error(do.call(race_test_many, args), case$message, fixed = TRUE)
  }
})

test_that("a column name given twice is refused", {
  twice <- cbind(data, data["rt"])
  expect_error(race_test(twice), 'Column "rt" appears more than once in the data', fixed = TRUE)
})

test_that("an interrupt stops a long call and R goes on", {
  # A call of hours could not be stopped short of killing R. An interactive session gets the
  # interrupt back at its prompt and reads the next line. Many studies run on threads, one
  # analysis on R's thread, where its progress looks for the interrupt (forty subjects: 1e8
  # sign vectors drawn).
  skip_on_cran()
  skip_if(Sys.which("bash") == "")
  for (call in c(
    "x <- race_test_many(generator = list(subjects = 20), n = 1000, permutations = 1e6)",
    paste("x <- race_test(data.frame(subject = rep(1:40, each = 120),",
          "condition = rep(rep(c('X', 'Y', 'XY'), each = 40), 40),",
          "rt = round(rnorm(4800, 400, 40))), permutations = 1e8)"))) {
  script <- tempfile(fileext = ".R")
  writeLines(c(
    "library(quellon)",
    "cat('started\\n')",
    call,
    "cat('back at the prompt:', exists('x'), '\\n')",
    "q('no')"), script)
  out <- tempfile()
  # Job control, so that the session is started with SIGINT as an interactive one has it.
  driver <- paste(
    "set -m",
    sprintf("'%s' --interactive --no-save --quiet <'%s' >'%s' 2>&1 &", file.path(R.home("bin"), "R"),
            script, out),
    "pid=$!",
    sprintf("for i in $(seq 100); do grep -q '^started' '%s' 2>/dev/null && break; sleep 0.1; done", out),
    "sleep 1",
    "kill -INT $pid",
    "wait $pid",
    sep = "\n")
  started <- Sys.time()
  system2("bash", c("-c", shQuote(driver)))
  expect_lt(as.numeric(difftime(Sys.time(), started, units = "secs")), 60)
  expect_true(any(grepl("^back at the prompt: FALSE", readLines(out))), info = call)
  }
})
