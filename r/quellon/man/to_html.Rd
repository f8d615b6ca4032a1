\name{to_html}
\alias{to_html}
\alias{to_html.quellon}
\alias{to_html.quellon_plan}
\title{The report for a paper, as one HTML file}
\description{
Writes the report of a \code{race_test} result (an analysis or a comparison) or of a
\code{plan_study} plan as one self-contained HTML file, as the batch run's \code{-html} writes
it for the same settings (the date and the file names aside): the data and how they were
read, each test's table, figure and results in APA style, a methods paragraph with its
references (APA and BibTeX) and the command that reproduces the analysis. The file has no
script and fetches nothing; a browser prints it to PDF.
}
\usage{
to_html(x, path)
}
\arguments{
  \item{x}{a result of \code{race_test} or a plan of \code{plan_study}.}
  \item{path}{the file to write.}
}
\value{\code{path}, invisibly.}
\examples{
data <- data.frame(
  subject = rep(c("a", "b"), each = 60),
  condition = rep(rep(c("X", "Y", "XY"), each = 20), 2),
  rt = c(400 + 1:20, 410 + 1:20, 360 + 1:20, 420 + 1:20, 415 + 1:20, 380 + 1:20))
to_html(race_test(data, percentiles = 4, seed = 1), file.path(tempdir(), "report.html"))
}
