# Identifiers come back as the frame gave them; every other column has one type whatever its
# cells, also with no rows.

region_frame <- function() read.csv(sample_file("regions.csv"))

id_types <- list(
  list("integer", function(r) as.integer(factor(r)), "integer"),
  list("double", function(r) as.integer(factor(r)) * 1e6, "double"),
  list("logical", function(r) r == "North", "logical"),
  list("character", function(r) paste0("R", as.integer(factor(r))), "character"),
  list("factor", function(r) factor(r, levels = rev(sort(unique(r)))), "factor"),
  list("Date", function(r) as.Date("2020-01-01") + as.integer(factor(r)), "Date")
)

test_that("identifier columns come back with the type they went in as", {
  for (case in id_types) {
    regions <- region_frame()
    regions$code <- case[[2]](regions$region)
    x <- estimate(regions)
    expect_identical(class(x$code), class(regions$code), label = case[[1]])
    # Each row's value is the value of its population's rows, so merge() finds them.
    first <- match(x$region, regions$region)
    expect_identical(x$code, regions$code[first], label = case[[1]])
    expect_identical(nrow(merge(x, unique(regions[c("code", "sex")]))), nrow(x))
    expect_identical(class(estimate(regions[0, ])$code), class(regions$code),
                     label = paste(case[[1]], "with no rows"))
  }
  # A file gives text.
  expect_type(estimate(sample_file("regions.csv"))$region, "character")
})

column_types <- c(population = "integer", title = "character", enumeration_date = "double",
                  sex = "character", mean_age_default = "logical", data_type = "integer",
                  life_tables = "character", x = "integer", q_se = "double",
                  q5_se = "double", status = "character", message = "character")

test_that("every column has one type, whatever its contents and with no rows", {
  regions <- region_frame()
  averages <- data.frame(region = "A", sex = "female", month = 3, year = 1985,
                         age_group = unique(regions$age_group),
                         parity = 0.2 + 0.9 * 1:7, proportion_dead = 0.08 + 0.01 * 1:7)
  results <- list("estimated" = estimate(regions), "no title, type 4" = estimate(averages),
                  "no rows" = estimate(regions[0, ]))
  for (what in names(results))
    for (name in names(column_types))
      expect_identical(typeof(results[[what]][[name]]), column_types[[name]],
                       label = paste(what, name))
  s <- summarise_estimates(results[["no title, type 4"]])
  expect_type(s$message, "character")
  expect_type(s$q5_se, "double")
})

test_that("a failed population keeps its identifiers, title, sex and date", {
  regions <- region_frame()
  regions$code <- as.integer(factor(regions$region))
  regions$surviving[3] <- regions$ceb[3] + 10
  x <- suppressWarnings(estimate(regions))
  failed <- x[x$status == "error", ]
  expect_identical(failed$code, regions$code[3])
  expect_identical(failed$sex, regions$sex[3])
  expect_identical(failed$title, regions$title[1])
  expect_identical(failed$enumeration_date, x$enumeration_date[1])
})

test_that("as_date adds reference_day, the Date of the decimal year", {
  x <- estimate(panama, as_date = TRUE)
  expect_identical(names(x)[match("reference_date", names(x)) + 1], "reference_day")
  expect_s3_class(x$reference_day, "Date")
  expect_identical(x$reference_date, estimate(panama)$reference_date)
  year <- as.numeric(format(x$reference_day, "%Y"))
  day <- as.numeric(format(x$reference_day, "%j"))
  expect_true(all(abs(year + (day - 1) / 365.25 - x$reference_date) < 2 / 365))
  expect_s3_class(estimate(panama[0, ], as_date = TRUE)$reference_day, "Date")
})
