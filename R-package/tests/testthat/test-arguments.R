# Arguments that cannot be what the user meant stop with a nuvir_error that says why.

argument_errors <- list(
  list("an id naming no column", function(f) estimate(f, id = c("country", "nope")),
       "^id: data has no column nope$"),
  list("a column varying within a population",
       function(f) estimate(within(f, households <- seq_len(nrow(f)))),
       "column households varies within a population \\(rows 1-7 .*id = c\\(\"country\"\\), or drop"),
  list("the same age group twice", function(f) estimate(rbind(f, f[3, ])),
       "^rows 3 and 8 give age group 25-29 of the same population twice"),
  list("no family", function(f) estimate(f, families = character(0)), "^families must"),
  list("tables that are not a folder", function(f) estimate(f, tables = "no-such-folder"),
       "^tables: no-such-folder is not a folder$"),
  list("a folder without tables", function(f) estimate(f, tables = tempdir()),
       "holds no model life tables"),
  list("tables of the other set", function(f) {
    estimate(f, tables = system.file("tables-extended", package = "nuvir"),
             life_tables = "1983")
  }, "not the 1983 set"),
  list("jobs below 0", function(f) estimate(f, jobs = -1), "^jobs must"),
  list("jobs not whole", function(f) estimate(f, jobs = 1.5), "^jobs must"),
  list("as_date not TRUE or FALSE", function(f) estimate(f, as_date = NA), "^as_date must")
)

test_that("each argument error names what is wrong", {
  for (case in argument_errors)
    expect_error(case[[2]](panama), class = "nuvir_error", regexp = case[[3]],
                 label = case[[1]])
})

test_that("tables takes a folder of model life tables, jobs the threads", {
  extended <- system.file("tables-extended", package = "nuvir")
  expect_identical(estimate(panama, tables = extended),
                   estimate(panama, life_tables = "extended"))
  expect_identical(estimate(panama, jobs = 1), estimate(panama, jobs = 3))
  withr_jobs <- options(nuvir.jobs = 2)
  on.exit(options(withr_jobs))
  expect_identical(estimate(panama), estimate(panama, jobs = 1))
})
