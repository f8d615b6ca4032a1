# The shared cases' options as the package's arguments, for the tests of every file.
# The batch run's options as race_test's arguments.
arguments <- function(options) {
  table <- quellon:::.keywords("race_test")
  words <- strsplit(options, " ", fixed = TRUE)[[1]]
  out <- list()
  k <- 1
  while (k <= length(words)) {
    name <- words[k]
    rows <- table[table$option == name | vapply(strsplit(table$aliases, " "),
                                                function(a) name %in% a, logical(1)), ]
    stopifnot(nrow(rows) >= 1)
    values <- words[seq_len(rows$values[1]) + k]
    k <- k + 1 + rows$values[1]
    if (rows$flag[1]) {
      out[[rows$keyword[1]]] <- TRUE
    } else if (nrow(rows) > 1) {
      for (j in seq_len(nrow(rows))) out[[rows$keyword[j]]] <- values[j]
    } else {
      numbers <- suppressWarnings(as.numeric(values))
      out[[rows$keyword[1]]] <- if (all(!is.na(numbers))) numbers else values
    }
  }
  out
}
