# Every shared case gives the batch run's report bytes (its line ends aside).
folder <- test_path("shared_cases")

test_that("every shared case gives the batch run's report", {
  cases <- utils::read.delim(file.path(folder, "cases.tsv"), colClasses = "character",
                             na.strings = character())
  expect_gte(nrow(cases), 6)
  words <- function(text) strsplit(text, " ", fixed = TRUE)[[1]]
  for (k in seq_len(nrow(cases))) {
    case <- cases[k, ]
    data <- utils::read.csv(file.path(folder, case$data), colClasses = c(rt = "numeric"))
    result <- suppressWarnings(race_test(
      data, subject = case$subject, condition = case$condition, rt = case$rt,
      conditions = words(case$conditions), percentiles = as.integer(case$percentiles),
      soa = as.numeric(words(case$soa)), grice = case$grice == "1",
      capacity = case$capacity == "1", design = case$design,
      permutations = if (nzchar(case$permutations)) as.integer(case$permutations) else NULL,
      seed = if (nzchar(case$seed)) as.numeric(case$seed) else NULL,
      vertical = if (nzchar(case$vertical)) as.numeric(words(case$vertical)) else NULL,
      catch = if (nzchar(case$catch)) case$catch else NULL,
      calibrated = case$calibrated == "1"))
    expected <- readBin(file.path(folder, paste0(case$name, ".txt")), "raw", 1e6)
    expect_identical(charToRaw(gsub("\n", "\r\n", result$report, fixed = TRUE)), expected,
                     label = case$name)
  }
})
