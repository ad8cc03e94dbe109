\name{nuvir-package}
\alias{nuvir-package}
\alias{nuvir}
\docType{package}
\title{Indirect estimation of child mortality by the Brass method}
\description{
The estimation of NUVIR's batch engine \code{zelk}, compiled into R from the same sources:
\code{\link{estimate}} turns the children ever born and surviving (or dead) of women by age
group into q(x), dated and placed in nine model life table families of two sets;
\code{\link{summarise_estimates}} gives one row per population and family;
\code{\link{read_data_set}} and \code{\link{write_data_set}} read and write NUVIR's data set
files; \code{plot} draws the estimates by reference date.

The package's sample data stand in \code{system.file("extdata", package = "nuvir")}: the
regions of one census (\code{regions.csv}) and NUVIR's six sample data sets
(\code{CHILD1.DAT} ... \code{CHILD6.DAT}).
}
\examples{
x <- estimate(system.file("extdata", "regions.csv", package = "nuvir"))
table(x$family, x$status)
}
