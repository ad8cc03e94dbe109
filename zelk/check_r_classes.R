# zelk estimate's CSV as R's read.csv reads it: each column of the class its type says.
#
#     Rscript check_r_classes.R ZELK DATA_DIR
args <- commandArgs(trailingOnly = TRUE)
zelk <- args[1]
data <- args[2]

# The sample populations, one that fails its checks (an R-style NA in a data column) and
# one whose estimates reach outside the tables (so that message holds text).
groups <- c("15-19", "20-24", "25-29", "30-34", "35-39", "40-44", "45-49")
extra <- data.frame(region = rep(c("Failing", "Low"), each = 7), sex = "female",
                    age_group = groups, month = 6, year = 2020, mean_age = NA,
                    women = 1000, ceb = c(rep(2000, 7), 300, 1200, 2100, 2700, 3000, 3200, 3300),
                    surviving = c(NA, rep(1800, 6), 299, 1196, 2091, 2686, 2982, 3178, 3276),
                    title = NA)
extra_file <- tempfile(fileext = ".csv")
write.csv(extra, extra_file)  # with R's NA, and its row names in an unnamed first column
out <- tempfile(fileext = ".csv")
status <- system2(zelk, c("estimate", "--tables", data, "-o", out,
                          file.path(data, "regions.csv"), extra_file), stderr = FALSE)
stopifnot(status == 1)  # the failing population

x <- read.csv(out)
expected <- c(population = "integer", region = "character", title = "character",
              enumeration_date = "numeric", sex = "character", mean_age = "numeric",
              mean_age_default = "logical", data_type = "integer", life_tables = "integer",
              family = "character", equations = "character", age_group = "character",
              x = "integer", P = "numeric", S = "numeric", D = "numeric", k = "numeric",
              q = "numeric", t = "numeric", reference_date = "numeric", level = "numeric",
              e0 = "numeric", q1 = "numeric", q4_1 = "numeric", q5 = "numeric",
              status = "character", message = "character")
classes <- vapply(x, function(column) class(column)[1], "")
for (name in names(expected)) {
  if (!(name %in% names(classes))) stop("no column ", name)
  if (classes[[name]] != expected[[name]])
    stop(name, " reads as ", classes[[name]], ", not ", expected[[name]])
}
stopifnot(identical(unique(x$population), 1:10))
stopifnot(all(x$mean_age_default[x$region == "Low"]))
failing <- x[x$region == "Failing", ]
stopifnot(nrow(failing) == 1, failing$status == "error", is.na(failing$q5),
          grepl("line 2, column surviving: no value", failing$message, fixed = TRUE))
stopifnot(any(x$status == "below_table" & is.na(x$q5) & nzchar(x$message)))
cat(nrow(x), "rows: every column reads in R as its type says\n")
