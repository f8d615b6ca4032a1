# The program's figures in base graphics.

plot.quellon <- function(x, which = c("cdf", "capacity", "vertical"), subject = NULL, ...) {
  which <- match.arg(which)
  switch(which,
         cdf = .plot_cdf(x, subject, ...),
         capacity = .plot_capacity(x, subject, ...),
         vertical = .plot_vertical(x, subject, ...))
  invisible(x)
}

.plot_cdf <- function(x, subject, ...) {
  if (is.null(subject)) {
    table <- x$points
    title <- "Means over subjects"
    stars <- table$significant
  } else {
    table <- x$subjects[x$subjects$subject == subject, ]
    if (nrow(table) == 0) stop(sprintf("There is no subject %s.", subject), call. = FALSE)
    title <- paste0("Subject ", subject,
                    if (nzchar(table$label[1])) paste0(" (", table$label[1], ")") else "")
    stars <- rep(FALSE, nrow(table))
  }
  p <- table$percentile
  rts <- cbind(table$x, table$y, table$xy, table$bound)
  graphics::matplot(rts, p, type = "b", lty = c(1, 1, 1, 2), pch = c(1, 0, 2, NA),
                    col = c("steelblue", "darkgreen", "firebrick", "black"),
                    xlab = "RT (ms)", ylab = "Probability", main = title, ...)
  # The violation: where XY is faster than the bound, shaded between them.
  faster <- table$xy < table$bound
  if (any(faster)) {
    for (k in seq_len(length(p) - 1)) {
      if (faster[k] && faster[k + 1]) {
        graphics::polygon(c(table$xy[k], table$xy[k + 1], table$bound[k + 1], table$bound[k]),
                          c(p[k], p[k + 1], p[k + 1], p[k]),
                          col = grDevices::adjustcolor("firebrick", 0.25), border = NA)
      }
    }
  }
  if (any(stars)) graphics::points(table$xy[stars], p[stars], pch = 8, cex = 1.5)
  graphics::legend("bottomright", c("X", "Y", "XY", "Race-model bound", "!! (p < .05)"),
                   col = c("steelblue", "darkgreen", "firebrick", "black", "black"),
                   lty = c(1, 1, 1, 2, NA), pch = c(1, 0, 2, NA, 8), bty = "n")
}

.plot_capacity <- function(x, subject, ...) {
  if (is.null(x$capacity)) stop("The capacity test was not run (capacity = TRUE runs it).",
                                call. = FALSE)
  curves <- x$capacity_curves
  subjects <- if (is.null(subject)) sort(unique(curves$subject)) else subject
  shown <- curves[curves$subject %in% subjects, ]
  graphics::plot(shown$t, shown$c, type = "n", xlab = "t (ms)", ylab = "C(t)",
                 main = paste0("Capacity coefficient (", toupper(attr(x$capacity, "design")), ")"),
                 ...)
  for (k in seq_along(subjects)) {
    part <- curves[curves$subject == subjects[k], ]
    graphics::lines(part$t, part$c, col = k)
  }
  graphics::abline(h = 1)
}

.plot_vertical <- function(x, subject, ...) {
  if (is.null(x$vertical)) {
    stop("The vertical test was not run (vertical = TRUE runs it).", call. = FALSE)
  }
  v <- x$vertical
  if (is.null(subject)) {
    graphics::plot(v$mean_time, v$mean_d, type = "b", xlab = "Time (ms)",
                   ylab = "F_XY - (F_X + F_Y)", main = "Vertical test", ...)
    marked <- v$p_fwer < 0.05
    if (any(marked)) graphics::points(v$mean_time[marked], v$mean_d[marked], pch = 8, cex = 1.5)
  } else {
    one <- x$vertical_subjects[x$vertical_subjects$subject == subject, ]
    if (nrow(one) == 0) stop(sprintf("There is no subject %d.", subject), call. = FALSE)
    graphics::plot(one$time, one$d, type = "b", xlab = "Time (ms)",
                   ylab = "F_XY - (F_X + F_Y)", main = paste("Subject", subject), ...)
  }
  graphics::abline(h = 0)
}

# A plan: each test's power against the subjects, one line per count of trials, a panel per
# test, the target line.
plot.quellon_plan <- function(x, target = 0.8, ...) {
  power <- x[x$effect != "0", ]
  tests <- unique(power$test)
  counts <- sort(unique(power$trials))
  colours <- grDevices::hcl.colors(max(length(counts), 2), "Dark 3")[seq_along(counts)]
  columns <- min(length(tests), 3)
  old <- graphics::par(mfrow = c(ceiling(length(tests) / columns), columns))
  on.exit(graphics::par(old))
  for (test in tests) {
    rows <- power[power$test == test, ]
    graphics::plot(range(rows$subjects), c(0, 1), type = "n", xlab = "Subjects",
                   ylab = "Power", main = test, ...)
    graphics::abline(h = target, lty = 2)
    for (k in seq_along(counts)) {
      curve <- rows[rows$trials == counts[k], ]
      curve <- curve[order(curve$subjects), ]
      graphics::lines(curve$subjects, curve$power, type = "b", pch = 19, col = colours[k])
    }
    if (test == tests[1]) {
      graphics::legend("bottomright", legend = paste(counts, "trials"), col = colours,
                       lty = 1, pch = 19, bty = "n", cex = 0.8)
    }
  }
  invisible(x)
}
