# The analysis: a data frame of trials in, an object of class "quellon" out.

# The keywords are the program's options, from its option table (the sections between the
# BEGIN and END lines are made by build/option_docs and checked by the project's tests).

# A count as the library checks it: one number (its range and wholeness are checked there).
.count <- function(value, name) {
  if (!is.numeric(value) || length(value) != 1) {
    stop(sprintf("%s must be a whole number, not %s.", name,
                 paste(deparse(value), collapse = " ")), call. = FALSE)
  }
  as.double(value)
}

# A value as the program reads it from a file: missing values are empty.
.text <- function(values) {
  out <- if (is.factor(values)) as.character(values) else .format_cells(values)
  out[is.na(values)] <- ""
  out
}

.format_cells <- function(values) {
  if (is.numeric(values)) {
    out <- as.character(values)
    whole <- !is.na(values) & values == trunc(values) & abs(values) < 1e15
    out[whole] <- format(values[whole], scientific = FALSE, trim = TRUE)
    return(out)
  }
  as.character(values)
}

# A 64-bit seed's value that R's doubles hold exactly, drawn from R's generator.
.draw_seed <- function() {
  floor(stats::runif(1) * 2^31) * 2^21 + floor(stats::runif(1) * 2^21)
}

# The keywords of a call as the library reads them: flags as logicals, numbers as doubles,
# texts, filters as named character vectors; NULL where not given.
.given <- function(values) {
  out <- list()
  for (name in names(values)) {
    value <- values[[name]]
    if (is.null(value)) next
    if (name %in% c("keep", "drop")) {
      filters <- .text(unlist(value))
      names(filters) <- names(value)
      value <- filters
    } else if (is.logical(value) && length(value) == 1) {
      value <- isTRUE(value)
    } else if (is.numeric(value)) {
      value <- as.double(value)
    } else {
      value <- .text(value)
    }
    out[[name]] <- value
  }
  out
}

.with_seed <- function(values) {
  draws <- !is.null(values$permutations) || !isFALSE(values$vertical) ||
    isTRUE(values$calibrated) || isTRUE(values$single) || isTRUE(values$area) ||
    !is.null(values$group) || !is.null(values$contrast)
  if (is.null(values$seed) && draws) values$seed <- .draw_seed()
  values
}

.unknown <- function(...) {
  if (length(list(...)) > 0) {
    stop("Unknown arguments: ", paste(names(list(...)), collapse = ", "), call. = FALSE)
  }
}

.warn <- function(texts) {
  for (text in texts) warning(text, call. = FALSE)
}

race_test <- function(data,
                      # BEGIN options: r-race_test (made from the option table: build/option_docs write)
                      percentiles = 10, soa = c(0, 0), skipwarnings = FALSE,
                      permutations = NULL, permrange = NULL, seed = NULL,
                      calibrated = FALSE, grice = FALSE, capacity = FALSE, design = "or",
                      vertical = FALSE, vpoints = NULL, single = FALSE, resamples = NULL,
                      area = FALSE, subject = "subject", condition = "condition",
                      rt = "rt", conditions = c("X", "Y", "XY"), keep = NULL, drop = NULL,
                      rt_range = NULL, rt_unit = NULL, catch = NULL, group = NULL,
                      groups = NULL, contrast = NULL,
                      # END options
                      ...) {
  .unknown(...)
  values <- mget(setdiff(names(formals()), c("data", "...")))
  raw <- .race_test(data, .given(.with_seed(values)))
  .warn(raw$import$notices)
  .warn(raw$messages)
  .result(raw)
}

.result <- function(raw) {
  tables <- raw$tables
  # A comparison's table comes as the CSV text -groupcsv or -contrastcsv writes.
  if (is.character(tables$comparison)) {
    tables$comparison <- utils::read.csv(text = tables$comparison,
                                         colClasses = c(label = "character"))
  }
  out <- list(report = gsub("\r\n", "\n", raw$report, fixed = TRUE), messages = raw$messages,
              html = raw$html)
  structure(c(out, tables), class = "quellon")
}

print.quellon <- function(x, ...) {
  cat(x$report)
  invisible(x)
}

summary.quellon <- function(object, ...) {
  object$points
}

as.data.frame.quellon <- function(x, row.names = NULL, optional = FALSE,
                                  what = c("points", "subjects", "violations", "permutation",
                                           "grice", "capacity", "capacity_curves", "vertical",
                                           "vertical_subjects", "single", "area", "area_tests",
                                           "calibrated", "calibrated_subjects", "comparison"),
                                  ...) {
  what <- match.arg(what)
  table <- x[[what]]
  if (is.null(table)) {
    test <- sub("_.*", "", what)
    stop(sprintf("The %s test was not run: race_test(..., %s) runs it.", test,
                 switch(test, permutation = "permutations = 10000", grice = "grice = TRUE",
                        capacity = "capacity = TRUE", vertical = "vertical = TRUE",
                        single = "single = TRUE", area = "area = TRUE",
                        calibrated = "calibrated = TRUE", "")), call. = FALSE)
  }
  table
}

race_test_many <- function(studies = NULL, generator = NULL, n = NULL, threads = 1,
                           first_index = 0, progress = NULL,
                           # BEGIN options: r-race_test_many (made from the option table: build/option_docs write)
                           percentiles = 10, soa = c(0, 0), skipwarnings = FALSE,
                           permutations = NULL, permrange = NULL, seed = NULL,
                           calibrated = FALSE, grice = FALSE, capacity = FALSE,
                           design = "or", vertical = FALSE, vpoints = NULL,
                           single = FALSE, resamples = NULL, area = FALSE,
                           subject = "subject", condition = "condition", rt = "rt",
                           conditions = c("X", "Y", "XY"), keep = NULL, drop = NULL,
                           rt_range = NULL, rt_unit = NULL, catch = NULL, group = NULL,
                           groups = NULL, contrast = NULL,
                           # END options
                           ...) {
  .unknown(...)
  values <- mget(setdiff(names(formals()),
                         c("studies", "generator", "n", "threads", "first_index", "progress",
                           "...")))
  if (is.null(values$seed)) values$seed <- 1
  options <- .given(values)
  if (is.null(studies) == is.null(generator)) {
    stop("Give either studies or a generator (with n).", call. = FALSE)
  }
  if (!is.null(generator)) {
    if (is.null(n)) stop("A generator needs n, the number of studies.", call. = FALSE)
    return(.simulate_many(as.list(generator), .count(n, "n"), .count(values$seed, "seed"),
                          options, .count(threads, "threads"), .count(first_index, "first_index"),
                          progress))
  }
  .race_test_many(studies, options, .count(threads, "threads"), .count(first_index, "first_index"),
                  progress)
}

read_trial_table <- function(path, subject = "subject", condition = "condition", rt = "rt",
                             # BEGIN options: r-read_trial_table (made from the option table: build/option_docs write)
                             conditions = c("X", "Y", "XY"), keep = NULL, drop = NULL,
                             rt_range = NULL, rt_unit = NULL, skip_rows = NULL,
                             columns = NULL, soa_column = NULL, soa = NULL, sheet = NULL,
                             decimal = NULL, catch = NULL,
                             # END options
                             ...) {
  .unknown(...)
  values <- mget(setdiff(names(formals()), c("path", "...")))
  # read_trial_table's soa is the SOA column's value (the program's -soa).
  names(values)[names(values) == "soa"] <- "soa_value"
  raw <- .read_trial_table(path.expand(path), .given(values))
  .warn(raw$import$notices)
  trials <- data.frame(subject = raw$subject, condition = raw$condition, rt = raw$rt)
  attr(trials, "summary") <- utils::read.csv(text = raw$import$summary, check.names = FALSE,
                                             colClasses = "character")
  attr(trials, "soas") <- raw$soas
  trials
}

plan_study <- function(data = NULL, generator = NULL, subjects = c(10, 20, 30, 40),
                       trials = c(20, 40, 60, 100), effect = 10, studies = 1000,
                       threads = 1, progress = NULL,
                       # BEGIN options: r-plan_study (made from the option table: build/option_docs write)
                       percentiles = 10, soa = c(0, 0), skipwarnings = FALSE,
                       permutations = NULL, permrange = NULL, seed = NULL,
                       calibrated = FALSE, grice = FALSE, capacity = FALSE, design = "or",
                       vertical = FALSE, vpoints = NULL, single = FALSE, resamples = NULL,
                       area = FALSE, subject = "subject", condition = "condition",
                       rt = "rt", conditions = c("X", "Y", "XY"), keep = NULL,
                       drop = NULL, rt_range = NULL, rt_unit = NULL, catch = NULL,
                       group = NULL, groups = NULL, contrast = NULL,
                       # END options
                       ...) {
  .unknown(...)
  values <- mget(setdiff(names(formals()),
                         c("data", "generator", "subjects", "trials", "effect", "studies",
                           "threads", "progress", "...")))
  if (is.null(values$seed)) values$seed <- 1
  if (is.null(data) == is.null(generator)) {
    stop("Give either data (the pilot) or a generator.", call. = FALSE)
  }
  plan <- list(subjects = subjects, trials = trials, effect = effect, studies = studies)
  raw <- .plan_study(data, if (is.null(generator)) NULL else as.list(generator), plan,
                     .given(values), .count(threads, "threads"), progress)
  table <- utils::read.csv(text = raw$csv, colClasses = c(effect = "character"))
  attr(table, "report") <- gsub("\r\n", "\n", raw$report, fixed = TRUE)
  attr(table, "paragraph") <- raw$paragraph
  attr(table, "smallest") <- raw$smallest
  attr(table, "csv") <- raw$csv
  attr(table, "html") <- raw$html
  class(table) <- c("quellon_plan", "data.frame")
  table
}

to_html <- function(x, path) UseMethod("to_html")

to_html.quellon <- function(x, path) {
  writeBin(charToRaw(x$html), path)
  invisible(path)
}

to_html.quellon_plan <- function(x, path) {
  writeBin(charToRaw(attr(x, "html")), path)
  invisible(path)
}
