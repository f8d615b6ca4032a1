# Every shared case gives the batch run's report bytes (its line ends aside): the case's
# options become the package's arguments through the option table.
folder <- test_path("shared_cases")

test_that("every shared case gives the batch run's report", {
  cases <- utils::read.delim(file.path(folder, "cases.tsv"), colClasses = "character",
                             na.strings = character())
  expect_gte(nrow(cases), 8)
  for (k in seq_len(nrow(cases))) {
    case <- cases[k, ]
    data <- utils::read.csv(file.path(folder, case$data))
    result <- suppressWarnings(do.call(race_test, c(list(data), arguments(case$options))))
    expected <- readBin(file.path(folder, paste0(case$name, ".txt")), "raw", 1e6)
    expect_identical(charToRaw(gsub("\n", "\r\n", result$report, fixed = TRUE)), expected,
                     label = case$name)
  }
})

test_that("the arguments are the option table's keywords", {
  table <- quellon:::.keywords("race_test")
  expect_setequal(setdiff(names(formals(race_test)), c("data", "...")), table$keyword)
  expect_setequal(setdiff(names(formals(read_trial_table)), c("path", "...")),
                  quellon:::.keywords("read_trial_table")$keyword)
  expect_true(all(c("single", "area", "resamples", "permrange", "skipwarnings") %in%
                    names(formals(race_test))))
})
