# estimate()'s result drawn as `zelk chart` draws it: a measure by reference date, one panel
# per family, one series per population in the chart's colours, markers and dashes; the
# youngest women's estimate hollow and not joined, the enumeration date dotted.

measure_labels <- c(q5 = "q(5)", q1 = "q(1)", q4_1 = "4q1")

# The rows of each population: its number where the result has one, else its identifiers.
population_keys <- function(x) {
  if ("population" %in% names(x)) return(as.character(x$population))
  ids <- names(x)[seq_len(match("title", names(x)) - 1L)]
  ids <- setdiff(ids, "population")
  if (!length(ids)) return(rep("1", nrow(x)))
  do.call(paste, c(unname(as.list(x[ids])), sep = "\r"))
}

# A legend name per population: the titles when they tell the populations apart, else the
# identifiers.
legend_names <- function(x, keys, order) {
  first <- match(order, keys)
  titles <- x$title[first]
  if (!anyNA(titles) && all(nzchar(titles)) && !anyDuplicated(titles)) return(titles)
  ids <- setdiff(names(x)[seq_len(match("title", names(x)) - 1L)], "population")
  if (!length(ids)) return(as.character(seq_along(order)))
  do.call(paste, c(unname(as.list(x[first, ids, drop = FALSE])), sep = ", "))
}

# A marker of the chart's shape at (x, y), radius r inches.
draw_marker <- function(x, y, shape, r, colour, hollow, outlines) {
  if (shape == "circle") {
    points(x, y, pch = 21, cex = r / 0.04, col = colour, bg = if (hollow) "white" else colour)
    return(invisible())
  }
  usr <- par("usr")
  pin <- par("pin")
  sx <- (usr[2] - usr[1]) / pin[1]
  sy <- (usr[4] - usr[3]) / pin[2]
  o <- outlines[[shape]]
  polygon(x + o$x * r * sx, y + o$y * r * sy, border = colour,
          col = if (hollow) "white" else colour)
}

# The chart's dashes (on, off, ... in pixels) as R's line type.
dash_lty <- function(dash) {
  if (!length(dash)) return("solid")
  paste(sprintf("%X", pmin(15L, pmax(1L, as.integer(round(dash))))), collapse = "")
}

plot.nuvir_estimates <- function(x, measure = c("q5", "q1", "q4_1"), families = NULL,
                                 main = NULL, ...) {
  measure <- match.arg(measure)
  ok <- x$status %in% c("ok", "above_table", "below_table")
  rows <- x[ok, , drop = FALSE]
  if (!nrow(rows)) nuvir_stop("no estimated population to plot")
  keys <- population_keys(rows)
  order <- unique(keys)
  names_shown <- legend_names(rows, keys, order)
  style <- checked(.nuvir_series_styles(length(order)))
  fams <- unique(rows$family)
  if (!is.null(families)) fams <- fams[toupper(fams) %in% toupper(families)]
  if (!length(fams)) nuvir_stop("none of the families asked for is in the estimates")
  value <- rows[[measure]]
  placed <- rows$status == "ok" & is.finite(value)
  xlim <- range(c(rows$reference_date[placed], rows$enumeration_date), finite = TRUE)
  ylim <- range(c(0, value[placed]), finite = TRUE)
  n <- length(fams)
  cols <- min(3L, ceiling(sqrt(n)))
  old <- par(mfrow = c(ceiling(n / cols), cols), mar = c(3.5, 4, 2, 1), oma = c(4, 0, 2, 0),
             mgp = c(2.3, 0.7, 0))
  on.exit(par(old))
  r <- 0.04
  for (fam in fams) {
    plot.new()
    plot.window(xlim = xlim, ylim = ylim)
    axis(1)
    axis(2, las = 1)
    box(col = "#444444")
    title(main = fam, cex.main = 1, font.main = 2, line = 0.6)
    title(xlab = "reference date", ylab = measure_labels[[measure]], line = 2.3)
    for (i in seq_along(order)) {
      these <- keys == order[i] & rows$family == fam
      colour <- style$colour[i]
      abline(v = rows$enumeration_date[these][1], col = colour, lty = "13")
      g <- rows[these, , drop = FALSE]
      v <- g[[measure]]
      shown <- g$status == "ok" & is.finite(v)
      joined <- shown & g$age_group != "15-19"
      # A run of joined estimates breaks where one is outside its table.
      run <- cumsum(!joined)
      for (k in unique(run[joined])) {
        at <- joined & run == k
        if (sum(at) >= 2)
          lines(g$reference_date[at], v[at], col = colour, lwd = 1.6,
                lty = dash_lty(style$dash[[i]]))
      }
      for (j in which(shown))
        draw_marker(g$reference_date[j], v[j], style$shape[i], r, colour,
                    g$age_group[j] == "15-19", style$outlines)
    }
  }
  mtext(if (is.null(main)) paste(measure_labels[[measure]], "by reference date") else main,
        outer = TRUE, font = 2, line = 0.5)
  par(fig = c(0, 1, 0, 1), oma = c(0, 0, 0, 0), mar = c(0, 0, 0, 0), new = TRUE)
  plot.new()
  legend("bottom", legend = c(names_shown, "age group 15-19 (hollow, not joined)",
                              "enumeration date"),
         col = c(style$colour, "#555555", "#555555"),
         lty = c(vapply(style$dash, dash_lty, ""), NA, "13"),
         pch = c(c(circle = 19, square = 15, triangle_up = 17, diamond = 18,
                   triangle_down = 25, hexagon = 19)[style$shape], 1, NA),
         pt.bg = c(style$colour, NA, NA), horiz = length(order) <= 3, bty = "n",
         xpd = NA, cex = 0.8, ncol = if (length(order) <= 3) 1 else 2)
  invisible(x)
}
