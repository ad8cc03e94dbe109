\name{read_data_set}
\alias{read_data_set}
\alias{write_data_set}
\title{NUVIR's data set files}
\description{
\code{read_data_set} reads a NUVIR data set file (five fixed-column lines) into a data frame of
one population with the columns that \code{\link{estimate}} takes. \code{write_data_set}
writes such a data frame as a data set file, as NUVIR's worksheet saves it, so that NUVIR reads
it as its own. Both go through the engine's own reader and writer.
}
\usage{
read_data_set(path)
write_data_set(data, path)
}
\arguments{
\item{path}{the file to read or write.}
\item{data}{a data frame of one population (seven rows, one per age group), read by the rules
  of \code{\link{estimate}}.}
}
\value{
\code{read_data_set}: a data frame of seven rows with \code{age_group}, \code{month},
\code{year}, \code{sex}, \code{mean_age} (\code{NA} when not given), \code{title} and the data
columns of the data set's data type. \code{write_data_set}: \code{path}, invisibly.
}
\details{
A figure is written with the fewest decimals that read back to the same value; one that
needs more than its field holds is rounded, with a warning of class \code{nuvir_warning}. A
figure too large for its field, a data frame of more than one population, or one that cannot
be read stops with an error of class \code{nuvir_error}.
}
\examples{
d <- read_data_set(system.file("extdata", "CHILD1.DAT", package = "nuvir"))
d
d$ceb[2] <- 6600
file <- tempfile(fileext = ".DAT")
write_data_set(d, file)
cat(readLines(file), sep = "\n")
head(estimate(file)[, c("family", "age_group", "q5")])
}
