\name{plot.nuvir_estimates}
\alias{plot.nuvir_estimates}
\title{Plot the estimates by reference date}
\description{
Draws q(5), q(1) or 4q1 of each estimate by its reference date, one panel per family, one
series per population, in base graphics. Series and markers are drawn as \code{zelk chart}
draws them, with its colours, marker shapes and dashes: the estimate of the women aged 15-19
hollow and not joined, the enumeration date a dotted line, and estimates outside their model
life table left out.
}
\usage{
\method{plot}{nuvir_estimates}(x, measure = c("q5", "q1", "q4_1"), families = NULL,
     main = NULL, ...)
}
\arguments{
\item{x}{the result of \code{\link{estimate}}.}
\item{measure}{what to plot: \code{"q5"}, \code{"q1"} or \code{"q4_1"}.}
\item{families}{the families to show; \code{NULL}: every family of \code{x}.}
\item{main}{the title; by default "q(5) by reference date" and the like.}
\item{...}{not used.}
}
\value{\code{x}, invisibly.}
\examples{
regions <- read.csv(system.file("extdata", "regions.csv", package = "nuvir"))
x <- estimate(regions[regions$sex == "female", ])
plot(x, families = c("NORTH", "SOUTH", "EAST", "WEST"))
plot(x, measure = "q1")
}
