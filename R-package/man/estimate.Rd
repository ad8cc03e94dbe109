\name{estimate}
\alias{estimate}
\title{Estimate child mortality by the Brass method}
\description{
Estimates the probabilities of dying by exact ages of childhood, q(x), for every population of
\code{data}, dates each estimate and places it in the nine model life table families. The
result has the rows and columns of the CSV that \code{zelk estimate} writes, computed by the
same code: the numbers are the same doubles.
}
\usage{
estimate(data, id = NULL, life_tables = "1983", deft = 1, confidence = 0.95,
         families = NULL, conversion = "level", standard_e0 = NULL, srb = NULL)
}
\arguments{
\item{data}{a data frame with one row per population and age group, with the columns of
  \code{zelk estimate}'s CSV input and by the same rules: \code{age_group} (15-19 ... 45-49),
  \code{month}, \code{year}, \code{sex} (1, 2, 3 or male, female, both), optionally
  \code{mean_age}, \code{title}, \code{deft} and \code{women} (for data types 4 and 5), and
  the data columns of one data type: \code{women, ceb, surviving} (1), \code{women, ceb, dead}
  (2), \code{women, surviving, dead} (3), \code{parity, proportion_dead} (4) or
  \code{parity, average_surviving} (5). Column names are matched in any letter case; factors
  are read as their labels; \code{NA} in an optional column means "not given". Or the paths
  of CSV files or NUVIR data set files.}
\item{id}{the names of the identifier columns, as \code{--id} names them. By default every
  column that is not one of the above identifies the population; with \code{id}, a column that
  is neither known nor named is an error.}
\item{life_tables}{the set of model life tables: \code{"1983"} or \code{"extended"}.}
\item{deft}{the design factor of the sample, multiplying every standard error; a \code{deft}
  column of \code{data} wins over it.}
\item{confidence}{the confidence of the intervals, between 0 and 1.}
\item{families}{the families to keep (such as \code{"WEST"} or \code{"LATIN_AM"}), in any
  letter case; rows keep the report's order. \code{NULL}: all nine.}
\item{conversion}{how each q(x) gives q(1), 4q1 and q(5), as \code{zelk estimate
  --conversion}: \code{"level"} reads them from the family's table at the level of q(x);
  \code{"logit"} takes them by the Brass logit shift
  \eqn{\alpha = Y(q(x)) - Y(q_s(x))}{alpha = Y(q(x)) - Y(q_s(x))},
  \eqn{Y(q) = \frac{1}{2}\ln\frac{q}{1-q}}{Y(q) = ln(q / (1 - q)) / 2}, from a standard: the family's table of the
  extended set for the population's sex, whatever \code{life_tables} is. Every estimate then
  has them (and the ends of their intervals), the column \code{alpha} holds the shift, and
  \code{level} and \code{e0} are \code{NA}.}
\item{standard_e0}{with \code{conversion = "logit"}: the life expectancy at birth of the
  standard, 20 to 100, between the tables' rows by straight lines in l(x). \code{NULL}: 60.}
\item{srb}{the sex ratio at birth (boys to a girl, above 0.8 and below 1.3) with which the
  both-sexes tables of either set are made from the male and female ones:
  \eqn{q(x) = (srb \, q_{male}(x) + q_{female}(x)) / (1 + srb)}{q(x) = (srb q_male(x) +
  q_female(x)) / (1 + srb)}. \code{NULL}: the tables as
  installed, made with 1.05. Male and female populations are not affected.}
}
\value{
A data frame of class \code{nuvir_estimates}: one row per population, family and age group
(one row for a population that failed its checks), with the columns of \code{zelk estimate}'s
CSV in the same order: \code{population} (1, 2, ... in input order), the identifier columns,
then \code{title}, \code{enumeration_date}, \code{sex}, ... \code{status} and \code{message},
among them the sampling error of every estimate (\code{q_se}, \code{q_lower}, \code{q_upper},
\code{q5_se} and the interval's ends placed in the table), empty where the counts are not
known, and \code{conversion} and \code{alpha} just before \code{status}.
Numbers are double (whole counts such as \code{data_type} integer), text is character,
booleans are logical, and \code{NA} stands wherever the CSV has an empty field.
}
\section{Errors}{
Input that cannot be read (a required column missing, a misspelt column name, a column of a
type that has no text, text that is not UTF-8) stops with an error of class
\code{nuvir_error} whose message names the row and the column. A population that fails a
check gives a row with \code{status} \code{"error"} and the reason as its \code{message}, and
a warning of class \code{nuvir_warning} counts them.
}
\seealso{\code{\link{summarise_estimates}}, \code{\link{plot.nuvir_estimates}},
  \code{\link{read_data_set}}}
\examples{
regions <- read.csv(system.file("extdata", "regions.csv", package = "nuvir"))
x <- estimate(regions)
head(x[x$family == "WEST", c("region", "sex", "age_group", "q", "reference_date", "q5")])
# The sample data sets of NUVIR, by their paths, in the extended tables.
sets <- system.file("extdata", paste0("CHILD", 1:6, ".DAT"), package = "nuvir")
y <- estimate(sets, life_tables = "extended", families = "WEST")
table(y$data_set, y$status)
# q(1) by the logit shift from the table at e0 60, as the common workbooks give it.
z <- estimate(regions, conversion = "logit", families = "WEST")
head(z[, c("region", "sex", "age_group", "alpha", "q1", "q5")])
}
