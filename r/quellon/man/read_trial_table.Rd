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
% BEGIN options: rd-read_trial_table (made from the option table: build/option_docs write)
                 conditions = c("X", "Y", "XY"), keep = NULL, drop = NULL,
                 rt_range = NULL, rt_unit = NULL, skip_rows = NULL, columns = NULL,
                 soa_column = NULL, soa = NULL, sheet = NULL, decimal = NULL,
                 catch = NULL,
% END options
                 ...)
}
\arguments{
  \item{path}{a file, a folder or a pattern.}
  \item{subject, condition, rt}{the columns; \code{subject = "@file"} takes the subject
    from each file's name.}
% BEGIN options: rd-arguments-read_trial_table (made from the option table: build/option_docs write)
  \item{conditions}{the condition values of X, Y and XY in a trial table (default \code{X Y XY}) (the program's \code{-conditions}).}
  \item{keep}{use only the table's rows where COLUMN is VALUE; repeatable, all must hold (the program's \code{-keep}).}
  \item{drop}{leave out the table's rows where COLUMN is VALUE; repeatable (the program's \code{-drop}).}
  \item{rt_range}{use only the table's RTs from MIN to MAX ms (the program's \code{-rtrange}).}
  \item{rt_unit}{the unit of the table's RT column (default ms); seconds and tenths of a millisecond are converted exactly. Without it, RTs whose median is below 10 give a warning that they look like seconds (the program's \code{-rtunit}).}
  \item{skip_rows}{N lines stand before the table's header row (E-DataAid writes the file's path first). Without it, the header row is the first line that holds every column named, and lines before it are passed over with a note (the program's \code{-skiprows}).}
  \item{columns}{the names of the columns of a table without a header row, whose first line is data (default: its header row) (the program's \code{-columns}).}
  \item{soa_column}{the table's column holding each XY row's SOA (ms, the onset of Y minus that of X): one analysis per SOA v, with \code{-soas 0 v} for an SOA of 0 or more and \code{-soas |v| 0} below 0, each output file named with \code{-soa<SOA>} before its extension. At most 20 SOAs, each within 30000 ms either way; every SOA's table is checked before any file is written (default: none) (the program's \code{-soacolumn}).}
  \item{soa}{with \code{-soacolumn}: only the XY rows of this SOA, one analysis whose output files keep their names (default: every SOA) (the program's \code{-soa}).}
  \item{sheet}{the sheet of an Excel workbook to read (default: its first sheet) (the program's \code{-sheet}).}
  \item{decimal}{how the RT column's commas are read. Without it the column decides: decimal commas (356,3) make periods thousands separators, commas that can only group thousands (1,364.5) make the period the decimal separator, and a column whose only commas could be either (1,364) stops with a message naming the row (the program's \code{-decimal}).}
  \item{catch}{the condition value of catch trials (no target) in a trial table: a catch row with an RT is a fast guess, one with an omission value no response; the vertical test's kill-the-twin correction uses them (the program's \code{-catch}).}
% END options
  \item{...}{no other arguments are taken.}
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
