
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

# The columns of a data frame as the vectors the C++ side reads: text, double, integer or
# logical. Factors give their labels, dates and other classes their printed text.
frame_columns <- function(data, call) {
  if (!is.data.frame(data))
    nuvir_stop("data must be a data frame, or the path of a CSV or data set file", call)
  names <- names(data)
  if (is.null(names) || anyNA(names) || any(!nzchar(names)))
    nuvir_stop("every column of the data frame needs a name", call)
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
    if (is.character(x)) {
      # Text marked Latin-1, or in a locale's own encoding, is translated; bytes that are not
      # what they claim to be are refused (enc2utf8 would make them <xx> escapes).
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
                     families = NULL, conversion = "level", standard_e0 = NULL, srb = NULL) {
  call <- match.call()
  input <- estimate_input(data, id, life_tables, deft, confidence, families, call,
                          conversion, standard_e0, srb)
  result <- checked(.nuvir_estimate(input$frame, input$files, input$options), call)
  out <- as_result_frame(result$columns, c("nuvir_estimates", "data.frame"))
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
  if (!is.character(life_tables) || length(life_tables) != 1 || is.na(life_tables))
    nuvir_stop("life_tables must be \"1983\" or \"extended\"", call)
  if (!is.null(id) && (!is.character(id) || anyNA(id) || any(!nzchar(id))))
    nuvir_stop("id must name columns of data", call)
  if (!is.null(families) && (!is.character(families) || anyNA(families)))
    nuvir_stop("families must be family names, such as \"WEST\" or \"LATIN_AM\"", call)
  if (!is.character(conversion) || length(conversion) != 1 || is.na(conversion))
    nuvir_stop("conversion must be \"level\" or \"logit\"", call)
  root <- system.file(package = "nuvir")
  options <- list(life_tables = life_tables, root = root, id = id,
                  deft = one_number(deft, "deft", call),
                  confidence = one_number(confidence, "confidence", call),
                  families = if (is.null(families)) character() else families,
                  jobs = as.integer(getOption("nuvir.jobs", 0L)),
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

# Subsets keep what the result says of itself.
`[.nuvir_estimates` <- function(x, ...) {
  out <- NextMethod()
  if (is.data.frame(out)) {
    class(out) <- class(x)
    attr(out, "confidence") <- attr(x, "confidence")
  }
  out
}
