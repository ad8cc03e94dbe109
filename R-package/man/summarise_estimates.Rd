\name{summarise_estimates}
\alias{summarise_estimates}
\title{One summary row per population and family}
\description{
Summarises the result of \code{\link{estimate}} as \code{zelk estimate --summary} does: for
each population and family, the means of the reference date, q(1) and q(5) over the estimates
of a range of age groups placed in the table, with the standard error and interval of the mean
q(5), and the range of the mean q(5) over the families of the same model system. The summary
is made by the same code as the command's, from the rows of \code{x} as they stand: a
filtered \code{x} (one family, some populations) or an edited one is summarised as it is, and
nothing is estimated again or read from a file.
}
\usage{
summarise_estimates(x, groups = "20-24..35-39",
                    confidence = attr(x, "confidence"))
}
\arguments{
\item{x}{the result of \code{\link{estimate}}, or rows of it.}
\item{groups}{the range of age groups, as \code{--groups} takes it: \code{"A..B"}.}
\item{confidence}{the confidence of the interval of the mean q(5); by default that of
  \code{estimate()}'s call (0.95 when \code{x} does not say).}
}
\value{
A data frame with the columns of \code{zelk estimate --summary}'s CSV, typed as in
\code{\link{estimate}}: the identifier columns as \code{x} has them, every other column
of one type whatever its contents. A population that failed its checks has one row, with its
identifiers, title, sex and enumeration date.
}
\examples{
regions <- read.csv(system.file("extdata", "regions.csv", package = "nuvir"))
x <- estimate(regions)
s <- summarise_estimates(x, groups = "25-29..35-39")
s[s$family == "WEST", c("region", "sex", "n", "reference_date", "q5", "q5_lower", "q5_upper")]
}
