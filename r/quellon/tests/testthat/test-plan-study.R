# plan_study gives the batch run's plan table byte for byte (the shared plans), on any
# number of threads, refuses what the batch run refuses, and draws its figure.
folder <- test_path("shared_cases")

# The batch run's -plan, -effect and -studies as plan_study's arguments, the rest as
# race_test's (the shared cases' conversion).
plan_arguments <- function(options) {
  words <- strsplit(options, " ", fixed = TRUE)[[1]]
  out <- list()
  rest <- character()
  k <- 1
  while (k <= length(words)) {
    if (words[k] == "-plan") {
      out$subjects <- as.numeric(strsplit(words[k + 1], ",")[[1]])
      out$trials <- as.numeric(strsplit(words[k + 2], ",")[[1]])
      k <- k + 3
    } else if (words[k] == "-effect") {
      out$effect <- if (words[k + 1] == "pilot") "pilot" else as.numeric(words[k + 1])
      k <- k + 2
    } else if (words[k] == "-studies") {
      out$studies <- as.numeric(words[k + 1])
      k <- k + 2
    } else {
      rest <- c(rest, words[k])
      k <- k + 1
    }
  }
  c(out, arguments(paste(rest, collapse = " ")))
}

test_that("every shared plan gives the batch run's table", {
  cases <- utils::read.delim(file.path(folder, "plans.tsv"), colClasses = "character")
  expect_gte(nrow(cases), 2)
  for (k in seq_len(nrow(cases))) {
    case <- cases[k, ]
    data <- utils::read.csv(file.path(folder, case$data))
    expected <- readBin(file.path(folder, paste0(case$name, ".csv")), "raw", 1e6)
    for (threads in c(1, 3)) {
      plan <- suppressWarnings(do.call(plan_study, c(list(data, threads = threads),
                                                     plan_arguments(case$options))))
      expect_identical(charToRaw(attr(plan, "csv")), expected, label = case$name)
      expect_s3_class(plan, "quellon_plan")
      expect_match(attr(plan, "report"), "FOR A PREREGISTRATION", fixed = TRUE)
    }
  }
})

test_that("a plan from the generator draws its figure", {
  plan <- plan_study(generator = list(model = "bound", shift = 15), subjects = c(6, 10),
                     trials = 30, studies = 30, percentiles = 5, permutations = 100,
                     threads = 2)
  expect_setequal(unique(plan$test), c("uncorrected", "permutation"))
  expect_setequal(unique(plan$effect), c("generator", "0"))
  file <- tempfile(fileext = ".png")
  grDevices::png(file)
  plot(plan)
  grDevices::dev.off()
  expect_gt(file.size(file), 1000)
  expect_equal(attr(plan, "smallest")$target, c(0.8, 0.9, 0.8, 0.9))
})

test_that("plans the batch run refuses are refused", {
  pilot <- utils::read.csv(file.path(folder, "permutation.csv"))
  refused <- list(
    list(list(subjects = c(1, 5)), "subjects must be a whole number from 2 to 500, not 1."),
    list(list(effect = "big"), "effect must be a number of ms or \"pilot\"."),
    list(list(studies = 0), "studies must be a whole number from 1 to 100000, not 0."),
    list(list(single = TRUE), "Option -single is not a test a plan counts"),
    list(list(trials = "many"), "trials must be a whole number or a vector of them."))
  for (case in refused) {
    arguments <- utils::modifyList(list(subjects = 4, trials = 20, studies = 5), case[[1]])
    expect_error(do.call(plan_study, c(list(pilot), arguments)), case[[2]], fixed = TRUE)
  }
  expect_error(plan_study(), "Give either data", fixed = TRUE)
})

test_that("the comparisons give the batch run's report and table", {
  golden <- test_path("golden")
  for (case in list(list("compare-groups", list(group = "group", seed = 2), "groups.csv"),
                    list("compare-contrast", list(contrast = c("previous", "repeat", "switch"),
                                                  permrange = c(0.1, 0.7), seed = 3),
                         "contrast.csv"))) {
    folder <- file.path(golden, case[[1]])
    data <- utils::read.csv(file.path(folder, "data.csv"))
    result <- do.call(race_test, c(list(data, percentiles = 5, permutations = 300), case[[2]]))
    expected <- readBin(file.path(folder, "expected.txt"), "raw", 1e6)
    expect_identical(charToRaw(gsub("\n", "\r\n", result$report, fixed = TRUE)), expected,
                     label = case[[1]])
    table <- utils::read.csv(file.path(folder, "expected-files", case[[3]]),
                             colClasses = c(label = "character"))
    expect_equal(as.data.frame(result, what = "comparison"), table, label = case[[1]])
  }
})
