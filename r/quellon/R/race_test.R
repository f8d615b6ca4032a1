# The analysis: a data frame of trials in, an object of class "quellon" out.

.cells <- function(data, name) {
  if (!name %in% names(data)) {
    stop(sprintf('The data have no column "%s". Its columns: %s.', name,
                 paste(names(data), collapse = ", ")), call. = FALSE)
  }
  # R would take the first of two columns of one name without a word.
  if (sum(names(data) == name) > 1) {
    stop(sprintf(paste('Column "%s" appears more than once in the data, so its name does not',
                       'say which one is meant.'), name), call. = FALSE)
  }
  data[[name]]
}

# A count as the library checks it: one number (its range and wholeness are checked there).
.count <- function(value, name) {
  if (!is.numeric(value) || length(value) != 1) {
    stop(sprintf("%s must be a whole number, not %s.", name,
                 paste(deparse(value), collapse = " ")), call. = FALSE)
  }
  as.double(value)
}

# A column as the program reads its cells from a file: missing values are empty.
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

.numbers <- function(values, name) {
  if (is.numeric(values)) return(as.double(values))
  text <- as.character(values)
  out <- suppressWarnings(as.double(text))
  bad <- which(is.na(out) & !is.na(text) & !text %in% c("", "NA", "NaN"))
  if (length(bad) > 0) {
    stop(sprintf('Row %d, column "%s": "%s" is not a number.', bad[1], name, text[bad[1]]),
         call. = FALSE)
  }
  out
}

.columns <- function(data, subject, condition, rt) {
  list(subject = .text(.cells(data, subject)), condition = .text(.cells(data, condition)),
       rt = .numbers(.cells(data, rt), rt))
}

# A 64-bit seed's value that R's doubles hold exactly, drawn from R's generator.
.draw_seed <- function() {
  floor(stats::runif(1) * 2^31) * 2^21 + floor(stats::runif(1) * 2^21)
}

.options <- function(subject, condition, rt, conditions, percentiles, soa, grice, capacity,
                     design, permutations, seed, vertical, catch, calibrated) {
  if (is.null(seed) && (!is.null(permutations) || !is.null(vertical) || isTRUE(calibrated))) {
    seed <- .draw_seed()
  }
  list(subject = subject, condition = condition, rt = rt,
       conditions = .text(conditions), percentiles = as.double(percentiles),
       soa = as.double(soa), grice = isTRUE(grice), capacity = isTRUE(capacity),
       design = design,
       permutations = if (is.null(permutations)) NULL else as.double(permutations),
       seed = if (is.null(seed)) NULL else as.double(seed),
       vertical = if (is.null(vertical)) NULL else as.double(vertical),
       catch = if (is.null(catch)) NULL else .text(catch), calibrated = isTRUE(calibrated))
}

.warn <- function(texts) {
  for (text in texts) warning(text, call. = FALSE)
}

race_test <- function(data, subject = "subject", condition = "condition", rt = "rt",
                      conditions = c("X", "Y", "XY"), percentiles = 10, soa = c(0, 0),
                      grice = FALSE, capacity = FALSE, design = c("or", "and"),
                      permutations = NULL, seed = NULL, vertical = NULL, catch = NULL,
                      calibrated = FALSE, ...) {
  if (length(list(...)) > 0) {
    stop("Unknown arguments: ", paste(names(list(...)), collapse = ", "), call. = FALSE)
  }
  design <- match.arg(design)
  options <- .options(subject, condition, rt, conditions, percentiles, soa, grice, capacity,
                      design, permutations, seed, vertical, catch, calibrated)
  raw <- .race_test(.columns(data, subject, condition, rt), options)
  .warn(raw$import$notices)
  .warn(raw$messages)
  .result(raw)
}

.result <- function(raw) {
  pcts <- raw$pcts
  n_points <- length(pcts)
  labels <- raw$labels
  n_subjects <- nrow(raw$subjects) %/% max(n_points, 1)
  if (length(labels) == 0) labels <- rep("", n_subjects)
  points <- data.frame(point = seq_len(n_points), percentile = pcts,
                       x = raw$means[, 1], y = raw$means[, 2], xy = raw$means[, 3],
                       bound = raw$means[, 4], t = raw$t, p = raw$p,
                       significant = raw$significant)
  subjects <- data.frame(subject = rep(seq_len(n_subjects), each = n_points),
                         label = rep(labels, each = n_points),
                         point = rep(seq_len(n_points), n_subjects),
                         percentile = rep(pcts, n_subjects),
                         x = raw$subjects[, 1], y = raw$subjects[, 2],
                         xy = raw$subjects[, 3], bound = raw$subjects[, 4])
  out <- list(report = gsub("\r\n", "\n", raw$report, fixed = TRUE),
              messages = raw$messages, points = points, subjects = subjects,
              violations = data.frame(subject = seq_len(n_subjects), label = labels,
                                      violation = raw$violations))
  if (!is.null(raw$permutation)) {
    p <- raw$permutation
    out$permutation <- data.frame(point = seq_len(n_points), percentile = pcts,
                                  tested = p$tested, t = p$t, p = p$p)
    attr(out$permutation, "overall_p") <- p$overall_p
    attr(out$permutation, "sign_vectors") <- p$sign_vectors
  }
  if (!is.null(raw$grice)) {
    g <- raw$grice
    out$grice <- data.frame(point = seq_len(n_points), percentile = pcts, bound = g$bound,
                            xy = g$xy, t = g$t, p = g$p, significant = g$significant)
  }
  if (!is.null(raw$capacity)) {
    c <- raw$capacity
    out$capacity <- data.frame(subject = seq_along(c$z), label = labels[seq_along(c$z)],
                               z = c$z, p = c$p)
    attr(out$capacity, "group_z") <- c$group_z
    attr(out$capacity, "group_p") <- c$group_p
    attr(out$capacity, "design") <- c$design
    out$capacity_curves <- data.frame(subject = c$curve_subject, t = c$curve_t, c = c$curve_c)
  }
  if (!is.null(raw$vertical)) {
    v <- raw$vertical
    out$vertical <- data.frame(point = seq_along(v$probability), probability = v$probability,
                               mean_time = v$mean_time, mean_d = v$mean_d, t = v$t,
                               p_fwer = v$p_fwer)
    attr(out$vertical, "overall_p") <- v$overall_p
    out$vertical_subjects <- list(times = v$times, d = v$d)
  }
  if (!is.null(raw$calibrated)) {
    c <- raw$calibrated
    out$calibrated <- data.frame(point = seq_len(n_points), percentile = pcts,
                                 tested = c$tested, bound = c$bound, bias = c$bias, t = c$t,
                                 p = c$p)
    attr(out$calibrated, "overall_p") <- c$overall_p
    attr(out$calibrated, "resamples") <- c$resamples
    out$calibrated_subjects <- c$subjects
  }
  structure(out, class = "quellon")
}

print.quellon <- function(x, ...) {
  cat(x$report)
  invisible(x)
}

summary.quellon <- function(object, ...) {
  object$points
}

as.data.frame.quellon <- function(x, row.names = NULL, optional = FALSE,
                                  what = c("points", "subjects", "permutation", "grice",
                                           "capacity", "vertical", "calibrated"), ...) {
  what <- match.arg(what)
  table <- x[[what]]
  if (is.null(table)) {
    stop(sprintf('The %s test was not run: race_test(..., %s) runs it.', what,
                 switch(what, permutation = "permutations = 10000", grice = "grice = TRUE",
                        capacity = "capacity = TRUE", vertical = "vertical = c(0.05, 0.3, 0.05)",
                        calibrated = "calibrated = TRUE", "")), call. = FALSE)
  }
  table
}

race_test_many <- function(studies = NULL, generator = NULL, n = NULL, threads = 1,
                           first_index = 0, subject = "subject", condition = "condition",
                           rt = "rt", conditions = c("X", "Y", "XY"), percentiles = 10,
                           soa = c(0, 0), grice = FALSE, capacity = FALSE,
                           design = c("or", "and"), permutations = NULL, seed = 1,
                           vertical = NULL, catch = NULL, calibrated = FALSE) {
  design <- match.arg(design)
  options <- .options(subject, condition, rt, conditions, percentiles, soa, grice, capacity,
                      design, permutations, seed, vertical, catch, calibrated)
  if (is.null(studies) == is.null(generator)) {
    stop("Give either studies or a generator (with n).", call. = FALSE)
  }
  if (!is.null(generator)) {
    if (is.null(n)) stop("A generator needs n, the number of studies.", call. = FALSE)
    return(.simulate_many(as.list(generator), .count(n, "n"), .count(seed, "seed"), options,
                          .count(threads, "threads"), .count(first_index, "first_index")))
  }
  columns <- lapply(studies, .columns, subject = subject, condition = condition, rt = rt)
  .race_test_many(columns, options, .count(threads, "threads"),
                  .count(first_index, "first_index"))
}

read_trial_table <- function(path, subject = "subject", condition = "condition", rt = "rt",
                             conditions = c("X", "Y", "XY"), catch = NULL, keep = NULL,
                             drop = NULL, rt_range = NULL, rt_unit = NULL, skip_rows = NULL,
                             decimal = c("guess", "comma", "period"), columns = NULL,
                             sheet = NULL, soa_column = NULL, soa = NULL) {
  decimal <- match.arg(decimal)
  filters <- function(f) {
    if (is.null(f)) return(NULL)
    values <- .text(unlist(f))
    names(values) <- names(f)
    values
  }
  options <- list(subject = subject, condition = condition, rt = rt,
                  conditions = .text(conditions),
                  catch = if (is.null(catch)) NULL else .text(catch),
                  keep = filters(keep), drop = filters(drop), rt_range = rt_range,
                  rt_unit = rt_unit, skip_rows = if (is.null(skip_rows)) NULL else as.double(skip_rows),
                  decimal = decimal, columns = columns, sheet = sheet, soa_column = soa_column,
                  soa_value = soa)
  raw <- .read_trial_table(path.expand(path), options)
  .warn(raw$import$notices)
  trials <- data.frame(subject = raw$subject, condition = raw$condition, rt = raw$rt)
  attr(trials, "summary") <- utils::read.csv(text = raw$import$summary, check.names = FALSE,
                                             colClasses = "character")
  attr(trials, "soas") <- raw$soas
  trials
}
