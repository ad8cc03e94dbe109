\name{print.nuvir_estimates}
\alias{print.nuvir_estimates}
\alias{summary.nuvir_estimates}
\alias{format.nuvir_estimates}
\alias{as.data.frame.nuvir_estimates}
\title{Print, summarise and convert the estimates}
\description{
\code{print()} shows a compact view of \code{\link{estimate}}'s result: for each population
(its title, identifiers and sex), a table of its q(5) by age group of the women and model
family, each with its interval where the sampling error is known, and the word
\code{above} or \code{below} where the estimate lies outside the family's table. A
population that failed its checks shows why. \code{summary()} and \code{format()} give the
summary's table of \code{\link{summarise_estimates}}; \code{as.data.frame()} gives the plain
data frame with every column.
}
\usage{
\method{print}{nuvir_estimates}(x, n = 3, digits = 3, ...)
\method{summary}{nuvir_estimates}(object, groups = "20-24..35-39", ...)
\method{format}{nuvir_estimates}(x, groups = "20-24..35-39", ...)
\method{as.data.frame}{nuvir_estimates}(x, ...)
}
\arguments{
\item{x, object}{the result of \code{\link{estimate}}, maybe filtered.}
\item{n}{the number of populations to show.}
\item{digits}{the decimals of q(5) and its interval.}
\item{groups}{the age groups averaged, as \code{\link{summarise_estimates}} takes them.}
\item{...}{for \code{summary()}, passed to \code{\link{summarise_estimates}}
  (\code{confidence}); for \code{format()}, to \code{format()} of the summary; otherwise not
  used.}
}
\value{\code{print()}: \code{x}, invisibly. \code{summary()}: a data frame, one row per
  population and family. \code{format()}: that data frame as text. \code{as.data.frame()}: a
  \code{data.frame}.}
\seealso{\code{\link{estimate}}, \code{\link{summarise_estimates}}}
\examples{
x <- estimate(system.file("extdata", "regions.csv", package = "nuvir"), deft = 1.5)
x
print(x, n = 1, digits = 2)
head(summary(x))
}
