# The report for a paper from R: the batch run's -html for the same settings, byte for byte
# once the date and the file names are set aside.
aside <- function(text) {
  text <- gsub("<title>([^<:]*)(: [^<]*)?</title>", "<title>\\1</title>", text, perl = TRUE)
  text <- gsub("<span class=\"path\">[^<]*</span>\\. ", "", text, perl = TRUE)
  text <- gsub("<span class=\"date\">[^<]*</span>", "<span class=\"date\"></span>", text,
               perl = TRUE)
  text <- gsub("(?s)<table class=\"files\">.*?</table>\n", "", text, perl = TRUE)
  gsub("(<code class=\"path\">quellon) \\S+ \\S+", "\\1 DATA RESULTS", text, perl = TRUE)
}

read_bytes <- function(path) rawToChar(readBin(path, "raw", file.size(path)))

test_that("race_test's report is the batch run's", {
  cases <- list(
    "html-report-table" = list(percentiles = 5, permutations = 300, seed = 3, area = TRUE),
    "html-report-contrast" = list(percentiles = 5, permutations = 300, seed = 3,
                                  contrast = c("previous", "repeat", "switch")))
  for (case in names(cases)) {
    folder <- test_path("golden", case)
    data <- utils::read.csv(file.path(folder, "data.csv"))
    path <- tempfile(fileext = ".html")
    to_html(do.call(race_test, c(list(data), cases[[case]])), path)
    expect_identical(aside(read_bytes(path)),
                     aside(read_bytes(file.path(folder, "expected-files", "report.html"))),
                     label = case)
  }
})

test_that("a plan writes its report", {
  data <- utils::read.csv(test_path("golden", "html-report-table", "data.csv"))
  plan <- plan_study(data, subjects = 10, trials = 20, studies = 20, percentiles = 4, seed = 5)
  path <- tempfile(fileext = ".html")
  to_html(plan, path)
  text <- read_bytes(path)
  expect_match(text, "<section id=\"plan\">", fixed = TRUE)
  expect_false(grepl("<script", text, fixed = TRUE))
})
