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
         families = NULL, conversion = "level", standard_e0 = NULL, srb = NULL,
         tables = NULL, jobs = getOption("nuvir.jobs"), as_date = FALSE,
         survey = NULL, by = NULL, sexes = FALSE, variables = NULL, jackknife = "jk1")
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
  is neither known nor named is an error, and so is a name in \code{id} that is no column of
  \code{data}.}
\item{life_tables}{the set of model life tables: \code{"1983"} or \code{"extended"}.}
\item{deft}{the design factor of the sample, multiplying every standard error; a \code{deft}
  column of \code{data} wins over it.}
\item{confidence}{the confidence of the intervals, between 0 and 1.}
\item{families}{the families to keep (such as \code{"WEST"} or \code{"LATIN_AM"}), in any
  letter case; rows keep the report's order. \code{NULL}: all nine; an empty vector is an
  error.}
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
\item{tables}{a folder of model life tables of one's own (the files \code{TAB11} to
  \code{TAB39} and the set's description), as \code{zelk --tables} takes it. The folder says
  which set it holds; \code{life_tables}, when given, must name that set. \code{NULL}: the
  tables installed with the package.}
\item{jobs}{the number of threads that estimate at once. By default the option
  \code{nuvir.jobs} (\code{options(nuvir.jobs = 2)}), else one per processor, at most 8; 0
  or \code{NULL} mean that default too. The result does not depend on it.}
\item{as_date}{\code{TRUE} adds the column \code{reference_day} after
  \code{reference_date}: the day of the decimal year, as a \code{Date}.}
\item{survey}{\code{"dhs"} or \code{"mics"}: \code{data} is then a survey's own women's
  file, one row per woman, as \code{zelk estimate --survey} reads it: the paths of Stata
  \code{.dta} or SPSS \code{.sav} files (read through ReadStat, where the package was built
  with it), or a data frame of women as \code{haven::read_dta()} or \code{haven::read_sav()}
  reads one, labelled columns included (a value's label names its domain; \code{NA}, tagged
  and user-missing values are missing codes). The standard errors come from the jackknife over
  the survey's clusters.}
\item{by}{with \code{survey}: the variables whose values make one population each, as
  \code{--by} (each an identifier column of the result holding the value's label).}
\item{sexes}{with \code{survey}: \code{TRUE} adds sons and daughters as populations of sex
  male and female.}
\item{variables}{with \code{survey}: a role taken from another variable, as
  \code{--variable}: \code{c(cluster = "HH1", dead = "d1+d2")}. Roles: \code{age_group},
  \code{ceb}, \code{dead}, \code{sons}, \code{daughters}, \code{sons_dead},
  \code{daughters_dead}, \code{weight}, \code{cluster}, \code{stratum}, \code{date},
  \code{completed}.}
\item{jackknife}{\code{"jk1"}, the DHS jackknife over clusters, or \code{"jkn"}, the
  stratified one; for a survey, and for a table of clusters (a \code{cluster} column).}
}
\section{Populations}{
The rows with the same identifiers and sex are one population, each of its seven age groups
on one row. An age group given twice in one population is an error naming the two rows (a
data frame that repeats a population needs a column telling them apart). A column that
varies within what would otherwise be one population (a row number, a household count) is an
error naming it: name the identifier columns with \code{id}, or drop the column. From files,
\code{zelk}'s rule holds: a population ends with its seventh age group, so that a file may
repeat one.
}
\value{
A data frame of class \code{nuvir_estimates}: one row per population, family and age group
(one row for a population that failed its checks), with the columns of \code{zelk estimate}'s
CSV in the same order and the same numbers. Each column has one type whatever its contents,
also when the result has no rows; \code{NA} stands wherever the CSV has an empty field. A
failed population's row keeps its identifiers, title, sex and enumeration date.
\describe{
  \item{\code{population}}{the number of the population in input order, 1, 2, ... (integer).}
  \item{\emph{identifiers}}{the identifier columns, each of the type it had in \code{data} (integer, double, logical, character, factor, \code{Date}, ...); from files, character.}
  \item{\code{title}}{the title of the population, blanks at its end removed (character).}
  \item{\code{enumeration_date}}{the date of the enumeration or survey, in decimal years: the middle of its month (double).}
  \item{\code{sex}}{the sex of the children: \code{"male"}, \code{"female"} or \code{"both"} (character).}
  \item{\code{mean_age}}{the mean age at maternity, in years, which the Palloni-Heligman equations use (double).}
  \item{\code{mean_age_default}}{\code{TRUE} where no mean age was given and the default was used (logical).}
  \item{\code{data_type}}{the data type, 1 to 5, that the data columns make (integer).}
  \item{\code{life_tables}}{the set of model life tables: \code{"1983"} or \code{"extended"} (character).}
  \item{\code{deft}}{the design factor multiplying every standard error (double).}
  \item{\code{family}}{the model life table family, such as \code{"WEST"} (character).}
  \item{\code{equations}}{the equations of its model system: \code{"trussell"} (Coale-Demeny families) or \code{"palloni-heligman"} (character).}
  \item{\code{age_group}}{the age group of the women, \code{"15-19"} to \code{"45-49"} (character).}
  \item{\code{x}}{the exact age of childhood, in years, to which the estimate refers: 1, 2, 3, 5, 10, 15, 20 (integer).}
  \item{\code{P}}{the average parity: children ever born per woman (double).}
  \item{\code{S}}{the average number of children surviving per woman (double).}
  \item{\code{D}}{the proportion of children dead, between 0 and 1 (double).}
  \item{\code{k}}{the multiplier that turns the proportion dead into q(x) (double).}
  \item{\code{q}}{q(x), the probability of dying by exact age x (double).}
  \item{\code{q_se}}{the standard error of q(x); \code{NA} where the counts of women are not known (double).}
  \item{\code{q_lower}, \code{q_upper}}{the ends of the interval of q(x) at the confidence asked for (double).}
  \item{\code{t}}{the years before the enumeration to which the estimate refers (double).}
  \item{\code{reference_date}}{the date to which the estimate refers, in decimal years: \code{enumeration_date - t} (double).}
  \item{\code{reference_day}}{with \code{as_date = TRUE}: \code{reference_date} as a \code{Date}.}
  \item{\code{level}}{the level of the family's model life table at which q(x) lies, read between its rows: a mortality level for the Coale-Demeny families, the life expectancy at birth of the row for the others; \code{NA} outside the table (double).}
  \item{\code{e0}}{the life expectancy at birth, in years, of that level (double).}
  \item{\code{q1}, \code{q4_1}, \code{q5}}{from the model life table at that level: the infant mortality rate q(1), the probability of dying between ages 1 and 5 (4q1), and q(5) (double).}
  \item{\code{q1_lower}, \code{q1_upper}, \code{q4_1_lower}, \code{q4_1_upper}, \code{q5_lower}, \code{q5_upper}}{the same measures at the ends of the interval of q(x), where those ends lie in the table (double).}
  \item{\code{q5_se}}{the standard error of q(5) (double).}
  \item{\code{conversion}}{how q(1), 4q1 and q(5) were taken from q(x): \code{"level"} or \code{"logit"} (character).}
  \item{\code{alpha}}{with the logit conversion, the shift \eqn{Y(q(x)) - Y(q_s(x))}{Y(q(x)) - Y(q_s(x))} from the standard; \code{NA} otherwise (double).}
  \item{\code{status}}{\code{"ok"}, \code{"above_table"} or \code{"below_table"} (the estimate lies outside the family's table), or \code{"error"} for a population that failed its checks (character).}
  \item{\code{message}}{why an estimate, or an end of its interval, lies outside its table, or why the population failed; \code{NA} otherwise (character).}
}
\code{print()} shows each population's q(5) by age group and family,
\code{summary()} and \code{format()} the summary of \code{\link{summarise_estimates}},
\code{as.data.frame()} the plain data frame; see \code{\link{print.nuvir_estimates}}.
}
\section{Errors}{
Input that cannot be read (a required column missing, a misspelt column name, a column of a
type that has no text, text that is not UTF-8) stops with an error of class
\code{nuvir_error} whose message names the row and the column. A population that fails a
check gives a row with \code{status} \code{"error"} and the reason as its \code{message}, and
a warning of class \code{nuvir_warning} counts them.
}
\references{
Brass, W. (1968). Methods of analysis and estimation. In W. Brass et al., \emph{The Demography
of Tropical Africa}, 88--139. Princeton University Press.

Trussell, T. J. (1975). A re-estimation of the multiplying factors for the Brass technique for
determining childhood survivorship rates. \emph{Population Studies} 29(1), 97--107.

Coale, A. J. and Trussell, T. J. (1978). Estimating the time to which Brass estimates apply.
\emph{Population Bulletin of the United Nations} 10, 87--89.

Coale, A. J. and Demeny, P. (1983). \emph{Regional Model Life Tables and Stable
Populations}, 2nd edition. Academic Press.

Palloni, A. and Heligman, L. (1985). Re-estimation of structural parameters to obtain
estimates of mortality in developing countries. \emph{Population Bulletin of the United
Nations} 18, 10--33.

United Nations (1983). \emph{Manual X: Indirect Techniques for Demographic Estimation}.
Population Studies 81. United Nations, New York.
}
\seealso{\code{\link{summarise_estimates}}, \code{\link{plot.nuvir_estimates}},
  \code{\link{print.nuvir_estimates}}, \code{vignette("nuvir")},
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
# Identifiers keep their type; the reference dates as days.
regions$code <- match(regions$region, unique(regions$region))
z <- estimate(regions, as_date = TRUE, families = "WEST")
str(z[1:3, c("code", "reference_date", "reference_day")])
# A survey's own women's file: errors jackknifed over its clusters.
women <- system.file("extdata", "women.dta", package = "nuvir")
w <- try(estimate(women, survey = "dhs", by = "v024", families = "WEST"))
if (!inherits(w, "try-error")) head(w[, c("v024", "age_group", "q", "q_se", "deft")])
}
