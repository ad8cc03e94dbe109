# How estimate()'s result prints, formats, summarises and converts: a compact view of each
# population's q(5) by age group, the summary's table, the plain data frame.

# The q(5) of a population's rows as a table: a row per family, a column per age group, each
# cell the estimate with its interval, or where it lies outside the table.
q5_table <- function(rows, digits) {
  fmt <- function(v) formatC(v, format = "f", digits = digits)
  cell <- ifelse(rows$status == "ok", fmt(rows$q5),
                 sub("_table$", "", rows$status))
  bounds <- rows$status == "ok" & is.finite(rows$q5_lower) & is.finite(rows$q5_upper)
  cell[bounds] <- sprintf("%s (%s-%s)", cell[bounds], fmt(rows$q5_lower[bounds]),
                          fmt(rows$q5_upper[bounds]))
  families <- unique(rows$family)
  groups <- unique(rows$age_group)
  m <- matrix("", length(families), length(groups), dimnames = list(families, groups))
  m[cbind(match(rows$family, families), match(rows$age_group, groups))] <- cell
  m
}

# Who a population is: its title, identifiers and sex.
population_label <- function(first) {
  ids <- identifier_names(first)
  parts <- vapply(ids, function(n) paste(n, format(first[[n]])), "")
  who <- paste(c(parts, first$sex[!is.na(first$sex)]), collapse = ", ")
  title <- if (!is.na(first$title) && nzchar(first$title)) paste0(first$title, " (", who, ")") else who
  sprintf("Population %d: %s", first$population, title)
}

print.nuvir_estimates <- function(x, n = 3, digits = 3, ...) {
  needed <- c("population", "title", "sex", "family", "age_group", "status", "message", "q5",
              "q5_lower", "q5_upper")
  if (!all(needed %in% names(x)) || !nrow(x)) {
    print(as.data.frame(x), ...)
    return(invisible(x))
  }
  populations <- unique(x$population)
  confidence <- attr(x, "confidence")
  cat(sprintf("Child mortality estimates: %d population%s, %d rows\n", length(populations),
              if (length(populations) == 1) "" else "s", nrow(x)))
  cat(sprintf("q(5) by age group of the women and model family%s\n\n",
              if (is.null(confidence)) "" else
                sprintf(", with its %s%% interval where known", format(100 * confidence))))
  for (p in head(populations, n)) {
    rows <- x[x$population == p, , drop = FALSE]
    cat(population_label(rows[1, , drop = FALSE]), "\n", sep = "")
    if (rows$status[1] == "error") {
      cat("  not estimated: ", rows$message[1], "\n\n", sep = "")
      next
    }
    print(noquote(q5_table(rows, digits)), right = TRUE)
    cat("\n")
  }
  if (length(populations) > n)
    cat(sprintf("... and %d more; print(x, n = ) shows more, as.data.frame(x) every column\n",
                length(populations) - n))
  invisible(x)
}

summary.nuvir_estimates <- function(object, groups = "20-24..35-39", ...) {
  summarise_estimates(object, groups = groups, ...)
}

format.nuvir_estimates <- function(x, groups = "20-24..35-39", ...) {
  format(summarise_estimates(x, groups = groups), ...)
}

as.data.frame.nuvir_estimates <- function(x, ...) {
  attr(x, "confidence") <- NULL
  class(x) <- "data.frame"
  x
}
