\name{read_trial_table}
\alias{read_trial_table}
\title{Read a trial table as the program does}
\description{
Reads a table of trials (CSV, TSV or blank-aligned text, JSON, a folder of
per-participant files, or a pattern such as \code{"data/*.csv"}) by the program's rules
and returns the kept trials.
}
\usage{
read_trial_table(path, subject = "subject", condition = "condition", rt = "rt",
                 conditions = c("X", "Y", "XY"), catch = NULL, keep = NULL,
                 drop = NULL, rt_range = NULL, rt_unit = NULL, skip_rows = NULL,
                 decimal = c("guess", "comma", "period"), columns = NULL,
                 sheet = NULL, soa_column = NULL, soa = NULL)
}
\arguments{
  \item{path}{a file, a folder or a pattern.}
  \item{subject, condition, rt}{the columns; \code{subject = "@file"} takes the subject
    from each file's name.}
  \item{conditions, catch}{the condition values of X, Y, XY and of catch trials.}
  \item{keep, drop}{named lists of filters, \code{list(Correct = 1)}.}
  \item{rt_range}{\code{c(min, max)} in ms.}
  \item{rt_unit}{\code{"ms"}, \code{"s"} or \code{"0.1ms"}.}
  \item{skip_rows}{lines before the header row; \code{NULL}: the first line holding the columns.}
  \item{decimal}{how commas and periods of the RTs are read.}
  \item{columns}{the column names of a table without a header row.}
  \item{sheet}{a workbook's sheet (workbooks are read by the program; this package asks for CSV).}
  \item{soa_column, soa}{a column of the XY rows' SOAs, and the SOA to keep.}
}
\value{
A data frame of the kept trials (\code{subject}, \code{condition} as X, Y, XY or catch,
\code{rt} in ms, \code{NA} for no response) with the attributes \code{summary} (the import
summary) and \code{soas} (the SOA column's values).
}
\examples{
file <- tempfile(fileext = ".csv")
writeLines(c("subject,condition,rt", "1,X,400", "1,Y,410", "1,XY,350"), file)
trials <- read_trial_table(file)
attr(trials, "summary")
}
