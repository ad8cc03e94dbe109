
# ---- Conditions ----

nuvir_stop <- function(message, call = sys.call(-1)) {
  stop(structure(class = c("nuvir_error", "error", "condition"),
                 list(message = message, call = call)))
}

# The value of a C++ entry point, or its failure as a nuvir_error.
checked <- function(result, call = sys.call(-1)) {
  if (!is.null(result$error)) nuvir_stop(result$error, call)
  result
}

# ---- Inputs ----

one_number <- function(x, name, call) {
  if (!is.numeric(x) || length(x) != 1 || is.na(x) || !is.finite(x))
    nuvir_stop(sprintf("%s must be one finite number", name), call)
  as.numeric(x)
}

column_names <- function(data, call) {
  names <- names(data)
  if (is.null(names) || anyNA(names) || any(!nzchar(names)))
    nuvir_stop("every column of the data frame needs a name", call)
  names
}

# The columns of a data frame as the vectors the C++ side reads: text, double, integer or
# logical. Factors give their labels, dates and other classes their printed text.
frame_columns <- function(data, call) {
  if (!is.data.frame(data))
    nuvir_stop("data must be a data frame, or the path of a CSV or data set file", call)
  names <- column_names(data, call)
  bad_name <- which(!validUTF8(enc2utf8(names)))
  if (length(bad_name))
    nuvir_stop(sprintf("column %d: its name is not UTF-8 text", bad_name[1]), call)
  columns <- lapply(seq_along(data), function(i) {
    x <- data[[i]]
    name <- names[i]
    if (is.factor(x)) {
      x <- as.character(x)
    } else if (is.list(x) || !is.atomic(x) || is.complex(x) || is.raw(x) ||
               !is.null(dim(x))) {
      nuvir_stop(sprintf("column %s: a %s column cannot be read; give text or numbers",
                         name, class(x)[1]), call)
    } else if (!is.null(oldClass(x))) {
      x <- as.character(x)
    }
    if (is.character(x) && !.nuvir_ascii(x)) {
      # Text marked Latin-1, or in a locale's own encoding, is translated (ASCII is UTF-8 as it
      # stands); bytes that are not what they claim to be are refused (enc2utf8 would make
      # them <xx> escapes).
      enc <- Encoding(x)
      bad <- which(enc == "bytes" | (enc == "unknown" & utf8_locale() & !validUTF8(x)))
      if (!length(bad)) {
        x <- enc2utf8(x)
        bad <- which(!validUTF8(x))
      }
      if (length(bad))
        nuvir_stop(sprintf("row %d, column %s: the text is not UTF-8", bad[1], name), call)
    }
    x
  })
  names(columns) <- enc2utf8(names)
  columns
}

utf8_locale <- function() isTRUE(l10n_info()[["UTF-8"]])

as_result_frame <- function(columns, class = "data.frame") {
  n <- if (length(columns)) length(columns[[1]]) else 0L
  structure(columns, class = class, row.names = .set_row_names(n))
}

# ---- estimate() ----

# The estimates of every population of `data`, as the rows of zelk estimate's CSV.
estimate <- function(data, id = NULL, life_tables = "1983", deft = 1, confidence = 0.95,
                     families = NULL, conversion = "level", standard_e0 = NULL, srb = NULL,
                     tables = NULL, jobs = getOption("nuvir.jobs"), as_date = FALSE,
                     survey = NULL, by = NULL, sexes = FALSE, variables = NULL,
                     jackknife = "jk1") {
  call <- match.call()
  # With a folder of its own, the tables say which set they are unless life_tables is given.
  if (missing(life_tables) && !is.null(tables)) life_tables <- NULL
  women <- survey_input(survey, by, sexes, variables, jackknife, call)
  input <- estimate_input(if (is.null(women) || !is.data.frame(data)) data else data.frame(),
                          id, life_tables, deft, confidence, families, call,
                          conversion, standard_e0, srb)
  input$options["tables"] <- list(tables_folder(tables, call))
  input$options$jobs <- job_count(jobs, call)
  input$options$jackknife <- jackknife
  if (!is.logical(as_date) || length(as_date) != 1 || is.na(as_date))
    nuvir_stop("as_date must be TRUE or FALSE", call)
  ids <- NULL
  if (!is.null(women)) {
    # The women's own columns, labels and all: the library reads only those it takes.
    if (is.data.frame(data)) input$frame <- women_columns(data, call)
  } else if (!is.null(input$frame)) {
    ids <- checked(.nuvir_identifiers(input$frame, input$options), call)$names
    check_ids(id, ids, call)
    check_populations(input$frame, ids, call)
    input$options$indexed <- ids
  }
  result <- checked(.nuvir_estimate(input$frame, input$files, input$options, women), call)
  columns <- result$columns
  if (is.null(input$frame)) check_ids(id, names(columns), call)
  for (name in ids) columns[[name]] <- as_given(columns[[name]], data[[which_column(data, name)]])
  if (as_date) columns <- with_reference_day(columns)
  out <- as_result_frame(columns, c("nuvir_estimates", "data.frame"))
  attr(out, "confidence") <- input$options$confidence
  failed <- length(result$failures)
  if (failed > 0) {
    shown <- head(result$failures, 3)
    more <- if (failed > 3) "; ..." else ""
    warning(structure(class = c("nuvir_warning", "warning", "condition"), list(
      message = sprintf("%d of %d populations failed their checks (status \"error\"): %s%s",
                        as.integer(failed), as.integer(result$populations),
                        paste(shown, collapse = "; "), more),
      call = call)))
  }
  out
}

# What estimate() was asked, each argument of the type the library takes; the library checks
# the values.
estimate_input <- function(data, id, life_tables, deft, confidence, families, call,
                           conversion = "level", standard_e0 = NULL, srb = NULL) {
  if (is.null(data))
    nuvir_stop("data is NULL: give a data frame or the path of a CSV or data set file", call)
  if (!is.null(life_tables) &&
      (!is.character(life_tables) || length(life_tables) != 1 || is.na(life_tables)))
    nuvir_stop("life_tables must be \"1983\" or \"extended\"", call)
  if (!is.null(id) && (!is.character(id) || anyNA(id) || any(!nzchar(id))))
    nuvir_stop("id must name columns of data", call)
  if (!is.null(families) && (!is.character(families) || anyNA(families) || !length(families)))
    nuvir_stop("families must be family names, such as \"WEST\" or \"LATIN_AM\" (NULL: all)",
               call)
  if (!is.character(conversion) || length(conversion) != 1 || is.na(conversion))
    nuvir_stop("conversion must be \"level\" or \"logit\"", call)
  root <- system.file(package = "nuvir")
  options <- list(life_tables = life_tables, root = root, id = id,
                  deft = one_number(deft, "deft", call),
                  confidence = one_number(confidence, "confidence", call),
                  families = if (is.null(families)) character() else families,
                  jobs = 0L, tables = NULL,
                  conversion = conversion,
                  standard_e0 = if (!is.null(standard_e0))
                    one_number(standard_e0, "standard_e0", call),
                  srb = if (!is.null(srb)) one_number(srb, "srb", call))
  if (is.character(data) && is.null(dim(data)) && !is.object(data)) {
    if (!length(data) || anyNA(data)) nuvir_stop("data names no file", call)
    list(frame = NULL, files = path.expand(data), options = options)
  } else {
    list(frame = frame_columns(data, call), files = character(), options = options)
  }
}

check_ids <- function(id, columns, call) {
  missing <- id[!tolower(id) %in% tolower(columns)]
  if (length(missing))
    nuvir_stop(sprintf("id: data has no column %s", missing[1]), call)
}

tables_folder <- function(tables, call) {
  if (is.null(tables)) return(NULL)
  if (!is.character(tables) || length(tables) != 1 || is.na(tables) || !nzchar(tables))
    nuvir_stop("tables must be the path of one folder of model life tables", call)
  if (!dir.exists(tables)) nuvir_stop(sprintf("tables: %s is not a folder", tables), call)
  normalizePath(tables)
}

# The threads to estimate with: NULL or 0 lets the library choose (the processors, at most 8).
job_count <- function(jobs, call) {
  if (is.null(jobs)) return(0L)
  if (!is.numeric(jobs) || length(jobs) != 1 || is.na(jobs) || jobs < 0 || jobs != round(jobs) ||
      jobs > 1024)
    nuvir_stop("jobs must be a whole number of threads from 1 (0 or NULL: one per processor)",
               call)
  as.integer(jobs)
}

# The column of `data` the reader took for an identifier: its name, blanks aside.
which_column <- function(data, name) match(name, trimws(names(data)))

# An identifier column's values as the frame gave them (integer, double, logical, factor,
# Date, ...), matched by the text the library read them as: `text` holds the distinct texts
# and each row's index among them.
as_given <- function(text, given) {
  values <- unique(given)
  at <- if (is.double(values) && is.null(oldClass(values))) {
    match(.nuvir_doubles(text$dictionary), values)
  } else {
    keys <- as.character(values)
    keys[keys == ""] <- NA
    match(text$dictionary, keys)
  }
  values[at][text$index]
}

# reference_day after reference_date: the decimal year as the day it falls on.
with_reference_day <- function(columns) {
  d <- columns$reference_date
  year <- floor(d)
  start <- as.Date(ISOdate(year, 1, 1))
  days <- as.numeric(as.Date(ISOdate(year + 1, 1, 1)) - start)
  day <- start + floor((d - year) * days)
  at <- match("reference_date", names(columns))
  c(columns[seq_len(at)], list(reference_day = day), columns[-seq_len(at)])
}

# The rows of one population: those with the same identifiers and sex. Each gives its age
# groups once; a column that splits what would be one population into parts is named.
check_populations <- function(frame, ids, call) {
  lower <- tolower(trimws(names(frame)))
  group <- frame[[match("age_group", lower)]]
  sex <- frame[[match("sex", lower)]]
  if (is.null(group) || is.null(sex) || !length(group)) return(invisible())
  group <- each_value(group, function(v) trimws(as.character(v)))
  given <- !is.na(group)
  sex_code <- value_codes(sex, function(v) tolower(trimws(as.character(v))))
  key_of <- function(names) {
    combined(c(lapply(frame[match(tolower(names), lower)], codes), list(sex_code)))
  }
  key <- key_of(ids)
  group_code <- codes(group)
  pair <- combined(list(key, group_code))
  # A population is complete with seven rows of seven age groups.
  complete <- function(k) {
    rows <- tabulate(k[given])
    groups <- tabulate(unique(cbind(k, group_code)[given, , drop = FALSE])[, 1])
    sum(rows == 7L & groups == 7L)
  }
  if (any(tabulate(key[given]) < 7L)) check_varying(ids, key_of, complete(key), complete,
                                                     given, call)
  twice <- which(given & duplicated(pair))
  if (length(twice)) {
    j <- twice[1]
    i <- match(pair[j], pair)
    nuvir_stop(sprintf(paste0(
      "rows %d and %d give age group %s of the same population twice; rows with the same ",
      "identifiers and sex are one population, each age group once: tell the populations ",
      "apart with a column (named in id =), or drop the repeated rows"), i, j, group[j]), call)
  }
  invisible()
}

# The identifier column without which more populations are whole, if any.
check_varying <- function(ids, key_of, whole, complete, given, call) {
  for (name in ids) {
    without <- key_of(setdiff(ids, name))
    if (complete(without) > whole)
      nuvir_stop(sprintf(paste0(
        "column %s varies within a population (rows %s would be one without it); ",
        "name the identifier columns with id = c(%s), or drop the column"),
        name, row_span(which(without == without[given][1] & given)),
        paste0('"', setdiff(ids, name), '"', collapse = ", ")), call)
  }
}

# f(x) for a function f of each element alone, applied once to each distinct value: a column
# of many rows holds few age groups and sexes.
each_value <- function(x, f) {
  values <- unique(x)
  f(values)[match(x, values)]
}

# Each distinct value (NA among them) as a number 1, 2, ... in order of first sight.
codes <- function(x) match(x, unique(x))

# codes(each_value(x, f)), with the one pass over every element that each_value makes.
value_codes <- function(x, f) {
  values <- unique(x)
  of_values <- f(values)
  codes(of_values)[match(x, values)]
}

# Codes of several columns as one: the same number where every column has the same value.
# Each column holds codes already, so the first is its own.
combined <- function(columns) {
  code <- columns[[1]]
  for (column in columns[-1]) code <- codes(code * (max(column, 0L) + 1) + column)
  code
}

row_span <- function(rows) {
  if (length(rows) > 1 && all(diff(rows) == 1)) sprintf("%d-%d", rows[1], rows[length(rows)])
  else paste(rows, collapse = ", ")
}

# Subsets keep what the result says of itself.
`[.nuvir_estimates` <- function(x, ...) {
  out <- NextMethod()
  if (is.data.frame(out)) {
    class(out) <- class(x)
    attr(out, "confidence") <- attr(x, "confidence")
  }
  out
}

# ---- Survey files ----

survey_roles <- c("age_group", "ceb", "dead", "sons", "daughters", "sons_dead",
                  "daughters_dead", "weight", "cluster", "stratum", "date", "completed")

# How estimate()'s data are a survey's women, or NULL when they are populations.
survey_input <- function(survey, by, sexes, variables, jackknife, call) {
  if (!is.character(jackknife) || length(jackknife) != 1 || !jackknife %in% c("jk1", "jkn"))
    nuvir_stop("jackknife must be \"jk1\" or \"jkn\"", call)
  if (is.null(survey)) {
    if (!is.null(by) || !isFALSE(sexes) || !is.null(variables))
      nuvir_stop("by, sexes and variables go with survey = \"dhs\" or \"mics\"", call)
    return(NULL)
  }
  if (!is.character(survey) || length(survey) != 1 || !survey %in% c("dhs", "mics"))
    nuvir_stop("survey must be \"dhs\" or \"mics\"", call)
  if (!is.null(by) && (!is.character(by) || anyNA(by) || any(!nzchar(by))))
    nuvir_stop("by must name variables of the women's data", call)
  if (!isTRUE(sexes) && !isFALSE(sexes)) nuvir_stop("sexes must be TRUE or FALSE", call)
  if (!is.null(variables)) {
    roles <- names(variables)
    if (!is.character(variables) || is.null(roles) || anyNA(variables) || anyNA(roles) ||
        any(!nzchar(variables)))
      nuvir_stop("variables must be a named character vector, such as c(cluster = \"HH1\")", call)
    unknown <- setdiff(roles, survey_roles)
    if (length(unknown))
      nuvir_stop(sprintf("variables: unknown role %s (roles: %s)", unknown[1],
                         paste(survey_roles, collapse = ", ")), call)
  }
  list(kind = survey, variables = if (is.null(variables)) character() else variables,
       by = if (is.null(by)) character() else by, sexes = sexes, jackknife = jackknife)
}

# A data frame of women as haven reads one: its columns as they are, with their labels.
women_columns <- function(data, call) {
  names <- column_names(data, call)
  columns <- lapply(seq_along(data), function(i) {
    x <- data[[i]]
    if (is.factor(x) || (is.atomic(x) && is.null(dim(x)) && (is.numeric(x) || is.logical(x))))
      return(x)
    if (is.character(x)) return(enc2utf8(x))
    # Columns the survey does not take may be of any type; one it takes must be numbers or text.
    NULL
  })
  names(columns) <- enc2utf8(names)
  columns
}
