\name{plot.nuvir_estimates}
\alias{plot.nuvir_estimates}
\alias{autoplot.nuvir_estimates}
\title{Plot the estimates by reference date}
\description{
Draws q(5), q(1) or 4q1 of each estimate by its reference date, one panel per family, one
series per population, in base graphics. Series and markers are drawn as \code{zelk chart}
draws them, with its colours, marker shapes and dashes: the estimate of the women aged 15-19
hollow and not joined, the enumeration date a dotted line, and estimates outside their model
life table left out. A panel whose family has no estimate placed in its table says so.

\code{autoplot()} draws the same series with \pkg{ggplot2}, when it is installed.
}
\usage{
\method{plot}{nuvir_estimates}(x, measure = c("q5", "q1", "q4_1"), families = NULL,
     main = NULL, intervals = FALSE, scale = c("linear", "log"),
     scales = c("fixed", "free"), add = FALSE, legend = !add, xlim = NULL,
     ylim = NULL, log = "", col = NULL, pch = NULL, ...)

\method{autoplot}{nuvir_estimates}(object, measure = c("q5", "q1", "q4_1"),
     families = NULL, intervals = FALSE, scale = c("linear", "log"),
     scales = c("fixed", "free"), ...)
}
\arguments{
\item{x, object}{the result of \code{\link{estimate}}.}
\item{measure}{what to plot: \code{"q5"}, \code{"q1"} or \code{"q4_1"}.}
\item{families}{the families to show; \code{NULL}: every family of \code{x}.}
\item{main}{the title over the panels; by default "q(5) by reference date" and the like.
  In the figures of \code{par(mfrow)}, where there is no title over them, it heads each
  panel: alone, or before the family's name.}
\item{intervals}{\code{TRUE} draws each estimate's interval as an error bar, where it is
  known (\code{estimate()}'s \code{confidence}).}
\item{scale}{\code{"log"} puts the measure on a logarithmic scale, as \code{log = "y"} does.}
\item{scales}{\code{"free"} gives each panel the y range of its own estimates; by default
  all panels share one, so that families compare at a glance.}
\item{add}{\code{TRUE} draws the series of one family (the first of \code{families}) onto
  the plot there is, in its coordinates, without axes or legend.}
\item{legend}{whether to draw the legend, on a panel of its own.}
\item{xlim, ylim}{the ranges of the axes, for every panel.}
\item{log}{\code{"y"} for a logarithmic y axis; the x axis is in years.}
\item{col, pch}{colours and plotting symbols of the populations' series, recycled; by
  default those of \code{zelk chart}.}
\item{...}{graphical parameters (\code{cex.axis}, \code{las}, \code{lwd}, ... as
  \code{\link[graphics]{par}} names them) and \code{xlab}, \code{ylab}; any other argument is
  named in a warning and left out.}
}
\details{
\code{plot()} draws into the device as base graphics do. Where \code{par(mfrow)} or
\code{par(mfcol)} has divided the device, the legend takes the next figure and each family's
panel the one after it, with the margins set there. On an undivided device, \code{plot()}
makes a grid of its own, the panels in up to three columns with the legend in a strip
below them, its columns and text size fitted to the device's width; the legend names the
populations by their titles, or else by their identifiers and, where the populations differ
by sex, their sex.

Every graphical parameter that \code{plot()} changes is put back as it was. The last panel
stays the current plot, so that \code{points()}, \code{lines()} or \code{abline()} called
afterwards land on it in its coordinates (on a grid of its own, \code{par("mar")} then
describes that panel).
}
\value{\code{plot()}: \code{x}, invisibly. \code{autoplot()}: a \code{ggplot} object.}
\seealso{\code{\link{estimate}}, \code{vignette("nuvir")}}
\examples{
regions <- read.csv(system.file("extdata", "regions.csv", package = "nuvir"))
x <- estimate(regions[regions$sex == "female", ])
plot(x, families = c("NORTH", "SOUTH", "EAST", "WEST"))
plot(x, measure = "q1", intervals = TRUE, scale = "log")
# Two families side by side, with a mark added to the last.
op <- par(mfrow = c(1, 3))
plot(x, families = c("WEST", "NORTH"), xlim = c(1975, 1991))
abline(h = 0.1, lty = 2)
par(op)
if (requireNamespace("ggplot2", quietly = TRUE))
  ggplot2::autoplot(x, families = c("WEST", "NORTH"), intervals = TRUE)
}
