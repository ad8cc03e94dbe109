# estimate()'s result drawn as `zelk chart` draws it: a measure by reference date, one panel
# per family, one series per population in the chart's colours, markers and dashes; the
# youngest women's estimate hollow and not joined, the enumeration date dotted.

measure_labels <- c(q5 = "q(5)", q1 = "q(1)", q4_1 = "4q1")

# The rows of each population: its number where the result has one, else its identifiers.
population_keys <- function(x) {
  if ("population" %in% names(x)) return(as.character(x$population))
  ids <- identifier_names(x)
  if (!length(ids)) return(rep("1", nrow(x)))
  do.call(paste, c(lapply(unname(as.list(x[ids])), as.character), sep = "\r"))
}

identifier_names <- function(x) {
  setdiff(names(x)[seq_len(match("title", names(x)) - 1L)], "population")
}

# A legend name per population: the titles when they tell the populations apart, else the
# identifiers, with the sex where the populations differ by sex.
legend_names <- function(x, keys, order) {
  first <- match(order, keys)
  titles <- x$title[first]
  if (!anyNA(titles) && all(nzchar(titles)) && !anyDuplicated(titles)) return(titles)
  ids <- identifier_names(x)
  parts <- lapply(x[first, ids, drop = FALSE], as.character)
  if (length(unique(x$sex[first])) > 1) parts$sex <- x$sex[first]
  if (!length(parts)) return(as.character(seq_along(order)))
  do.call(paste, c(unname(parts), sep = ", "))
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
  o <- outlines[[shape]]
  if (par("ylog")) {
    ly <- log10(y) + o$y * r * (usr[4] - usr[3]) / pin[2]
    polygon(x + o$x * r * sx, 10^ly, border = colour, col = if (hollow) "white" else colour)
  } else {
    sy <- (usr[4] - usr[3]) / pin[2]
    polygon(x + o$x * r * sx, y + o$y * r * sy, border = colour,
            col = if (hollow) "white" else colour)
  }
}

# The chart's dashes (on, off, ... in pixels) as R's line type.
dash_lty <- function(dash) {
  if (!length(dash)) return("solid")
  paste(sprintf("%X", pmin(15L, pmax(1L, as.integer(round(dash))))), collapse = "")
}

pch_of_shape <- c(circle = 19, square = 15, triangle_up = 17, diamond = 18, triangle_down = 25,
                  hexagon = 19)

# The series of the populations: the chart's styles, with the colours and symbols asked for.
series_of <- function(rows, col, pch) {
  keys <- population_keys(rows)
  order <- unique(keys)
  style <- checked(.nuvir_series_styles(length(order)))
  if (!is.null(col)) style$colour <- rep_len(col, length(order))
  style$pch <- if (is.null(pch)) NULL else rep_len(pch, length(order))
  c(style, list(keys = keys, order = order, names = legend_names(rows, keys, order)))
}

# The graphics parameters `...` may set; anything else is named in a warning.
plot_dots <- function(dots, call) {
  unused <- setdiff(names(dots), c(names(par(no.readonly = TRUE)), "xlab", "ylab"))
  if (length(unused) || (length(dots) && is.null(names(dots))))
    warning(structure(class = c("nuvir_warning", "warning", "condition"), list(
      message = sprintf("plot(): not a graphics parameter, left out: %s",
                        paste(if (length(unused)) unused else "an unnamed argument",
                              collapse = ", ")), call = call)))
  dots[names(dots) %in% names(par(no.readonly = TRUE))]
}

# The x and y ranges of the rows shown, from the placed values (and their intervals).
data_range <- function(rows, measure, intervals, log_scale) {
  value <- rows[[measure]]
  placed <- rows$status == "ok" & is.finite(value)
  ys <- value[placed]
  if (intervals)
    ys <- c(ys, rows[[paste0(measure, "_lower")]][placed], rows[[paste0(measure, "_upper")]][placed])
  ys <- ys[is.finite(ys) & (!log_scale | ys > 0)]
  ylim <- if (length(ys)) range(c(if (!log_scale) 0, ys)) else if (log_scale) c(0.01, 1) else c(0, 1)
  xlim <- range(c(rows$reference_date[placed], rows$enumeration_date), finite = TRUE)
  list(x = xlim, y = ylim)
}

# One family's series on the current plot window.
draw_family <- function(rows, fam, measure, series, intervals) {
  r <- 0.04
  for (i in seq_along(series$order)) {
    these <- series$keys == series$order[i] & rows$family == fam
    if (!any(these)) next
    colour <- series$colour[i]
    g <- rows[these, , drop = FALSE]
    abline(v = g$enumeration_date[1], col = colour, lty = "13")
    v <- g[[measure]]
    shown <- g$status == "ok" & is.finite(v) & (!par("ylog") | v > 0)
    if (intervals) draw_intervals(g, measure, shown, colour)
    joined <- shown & g$age_group != "15-19"
    # A run of joined estimates breaks where one is outside its table.
    run <- cumsum(!joined)
    for (k in unique(run[joined])) {
      at <- joined & run == k
      if (sum(at) >= 2)
        lines(g$reference_date[at], v[at], col = colour, lwd = 1.6,
              lty = dash_lty(series$dash[[i]]))
    }
    for (j in which(shown)) {
      hollow <- g$age_group[j] == "15-19"
      if (!is.null(series$pch))
        points(g$reference_date[j], v[j], pch = if (hollow) 1 else series$pch[i], col = colour)
      else
        draw_marker(g$reference_date[j], v[j], series$shape[i], r, colour, hollow,
                    series$outlines)
    }
  }
  if (!any(rows$family == fam & rows$status == "ok" & is.finite(rows[[measure]])))
    text(mean(par("usr")[1:2]), if (par("ylog")) 10^mean(par("usr")[3:4]) else
      mean(par("usr")[3:4]), "no estimate placed in the table", col = "#555555")
}

draw_intervals <- function(g, measure, shown, colour) {
  lower <- g[[paste0(measure, "_lower")]]
  upper <- g[[paste0(measure, "_upper")]]
  ok <- shown & is.finite(lower) & is.finite(upper) & (!par("ylog") | lower > 0)
  if (any(ok))
    arrows(g$reference_date[ok], lower[ok], g$reference_date[ok], upper[ok], angle = 90,
           code = 3, length = 0.03, col = colour)
}

# A panel: the window, axes, a y title clear of the tick labels, the family's series.
draw_panel <- function(rows, fam, measure, series, lims, opts) {
  plot.new()
  plot.window(xlim = lims$x, ylim = lims$y, log = if (opts$log_scale) "y" else "")
  axis(1)
  ticks <- axTicks(2)
  axis(2, at = ticks, las = 1)
  box(col = "#444444")
  title(main = opts$panel_title(fam), cex.main = 1, font.main = 2, line = 0.6)
  # The y title one line beyond the widest tick label.
  label_lines <- max(strwidth(format(ticks), "inches", cex = par("cex.axis"))) /
    par("csi") / par("mex")
  title(xlab = opts$xlab, line = par("mgp")[1])
  title(ylab = opts$ylab, line = par("mgp")[2] + label_lines + 0.4)
  draw_family(rows, fam, measure, series, opts$intervals)
}

legend_texts <- function(series) {
  c(series$names, "age group 15-19 (hollow, not joined)", "enumeration date")
}

# Columns and text size at which the legend fits the device's width: as many columns as fit
# (at most three), smaller text only when one column is too wide.
legend_fit <- function(series) {
  texts <- legend_texts(series)
  width <- par("din")[1] * 0.96
  entry <- function(cex) max(strwidth(texts, "inches", cex = cex)) + 0.6 * cex
  cex <- min(0.8, 0.8 * width / entry(0.8))
  ncol <- max(1L, min(3L, floor(width / entry(cex)), ceiling(length(texts) / 4)))
  list(ncol = ncol, cex = cex, rows = ceiling(length(texts) / ncol))
}

# The legend on a panel of its own: the populations, the hollow marker and the dotted date.
draw_legend <- function(series, fit) {
  op <- par(mar = c(0, 0, 0, 0))
  on.exit(par(op))
  plot.new()
  plot.window(0:1, 0:1)
  pch <- if (is.null(series$pch)) pch_of_shape[series$shape] else series$pch
  legend("center", legend = legend_texts(series), col = c(series$colour, "#555555", "#555555"),
         lty = c(vapply(series$dash, dash_lty, ""), NA, "13"), pch = c(pch, 1, NA),
         pt.bg = c(series$colour, NA, NA), bty = "n", cex = fit$cex, ncol = fit$ncol, xpd = NA)
}

# The grid of our own on a device of one figure: panels in up to three columns, the legend
# below them in a strip as high as its rows.
own_layout <- function(panels, fit) {
  cols <- min(3L, ceiling(sqrt(panels)))
  rows <- ceiling(panels / cols)
  m <- matrix(c(seq_len(panels) + 1L, rep(0L, rows * cols - panels)), rows, cols, byrow = TRUE)
  strip <- min(0.5, (fit$rows * 0.22 * fit$cex / 0.8 + 0.25) / par("din")[2])
  layout(rbind(m, 1L), heights = c(rep((1 - strip) / rows, rows), strip))
}

plot.nuvir_estimates <- function(x, measure = c("q5", "q1", "q4_1"), families = NULL,
                                 main = NULL, intervals = FALSE, scale = c("linear", "log"),
                                 scales = c("fixed", "free"), add = FALSE, legend = !add,
                                 xlim = NULL, ylim = NULL, log = "", col = NULL, pch = NULL,
                                 ...) {
  call <- match.call()
  measure <- match.arg(measure)
  scale <- match.arg(scale)
  scales <- match.arg(scales)
  if (!log %in% c("", "y")) nuvir_stop("log must be \"\" or \"y\" (the x axis is in years)", call)
  dots <- plot_dots(list(...), call)
  rows <- x[x$status %in% c("ok", "above_table", "below_table"), , drop = FALSE]
  if (!nrow(rows)) nuvir_stop("no estimated population to plot", call)
  fams <- unique(rows$family)
  if (!is.null(families)) fams <- fams[toupper(fams) %in% toupper(families)]
  if (!length(fams)) nuvir_stop("none of the families asked for is in the estimates", call)
  series <- series_of(rows, col, pch)
  opts <- list(log_scale = scale == "log" || log == "y", intervals = isTRUE(intervals),
               xlab = if (is.null(dots$xlab)) "reference date" else dots$xlab,
               ylab = if (is.null(dots$ylab)) measure_labels[[measure]] else dots$ylab)
  if (isTRUE(add)) return(invisible(add_series(rows, fams, measure, series, opts, x)))
  user_layout <- prod(par("mfrow")) > 1
  # In the user's figures, main names the panels, as there is no page title of our own.
  opts$panel_title <- function(fam) {
    if (!user_layout || is.null(main)) fam else if (length(fams) == 1) main else
      paste0(main, ": ", fam)
  }
  # Only what is changed here is put back, so that the user's settings stay as they were.
  saved <- if (user_layout) list() else par(c("mfrow", "cex", "mar", "oma", "mgp"))
  on.exit(restore_par(saved, user_layout))
  if (length(dots)) saved <- c(saved, par(dots)[setdiff(names(dots), names(saved))])
  fit <- legend_fit(series)
  if (!user_layout) {
    own_layout(length(fams), fit)
    par(mar = c(3.5, 4.5, 2, 1), oma = c(0, 0, 2, 0), mgp = c(2.3, 0.7, 0))
  }
  if (!user_layout || isTRUE(legend)) draw_legend(series, fit)
  all <- data_range(rows, measure, opts$intervals, opts$log_scale)
  for (fam in fams) {
    lims <- if (scales == "free")
      data_range(rows[rows$family == fam, , drop = FALSE], measure, opts$intervals,
                 opts$log_scale) else all
    if (!is.null(xlim)) lims$x <- xlim
    if (!is.null(ylim)) lims$y <- ylim
    draw_panel(rows, fam, measure, series, lims, opts)
  }
  if (!user_layout)
    mtext(if (is.null(main)) paste(measure_labels[[measure]], "by reference date") else main,
          outer = TRUE, font = 2, line = 0.5)
  invisible(x)
}

# What belongs to the plot last drawn rather than to the user's settings.
plot_state <- c("fig", "fin", "plt", "pin", "usr", "xlog", "ylog", "xaxp", "yaxp", "mfg", "new")

# The parameters changed put back; on a grid of our own, the last panel stays the current
# plot (its region and coordinates), so that points() and abline() land on it.
restore_par <- function(saved, user_layout) {
  last <- par(c("fig", "plt", "usr", "ylog"))
  # The layout first: setting it sets cex as well.
  if (!is.null(saved$mfrow)) par(mfrow = saved$mfrow)
  par(saved[setdiff(names(saved), "mfrow")])
  if (!user_layout) par(fig = last$fig, plt = last$plt, ylog = last$ylog, usr = last$usr)
  invisible()
}

# add = TRUE: the series of one family onto the plot there is, in its coordinates.
add_series <- function(rows, fams, measure, series, opts, x) {
  if (length(fams) > 1)
    warning(structure(class = c("nuvir_warning", "warning", "condition"), list(
      message = sprintf("add = TRUE draws one family; drawn: %s", fams[1]), call = NULL)))
  draw_family(rows, fams[1], measure, series, opts$intervals)
  x
}

# The same chart with ggplot2, when it is installed: a facet per family, the same series.
autoplot.nuvir_estimates <- function(object, measure = c("q5", "q1", "q4_1"), families = NULL,
                                     intervals = FALSE, scale = c("linear", "log"),
                                     scales = c("fixed", "free"), ...) {
  measure <- match.arg(measure)
  scale <- match.arg(scale)
  scales <- match.arg(scales)
  rows <- object[object$status %in% c("ok", "above_table", "below_table"), , drop = FALSE]
  if (!is.null(families)) rows <- rows[toupper(rows$family) %in% toupper(families), , drop = FALSE]
  if (!nrow(rows)) nuvir_stop("no estimated population to plot")
  series <- series_of(rows, NULL, NULL)
  d <- data.frame(family = factor(rows$family, levels = unique(rows$family)),
                  population = factor(series$names[match(series$keys, series$order)],
                                      levels = series$names),
                  date = rows$reference_date, value = rows[[measure]],
                  lower = rows[[paste0(measure, "_lower")]],
                  upper = rows[[paste0(measure, "_upper")]],
                  hollow = rows$age_group == "15-19", enumeration = rows$enumeration_date)
  shown <- rows$status == "ok" & is.finite(d$value)
  placed <- d[shown, , drop = FALSE]
  joined <- placed[!placed$hollow, , drop = FALSE]
  names(series$colour) <- series$names
  shapes <- stats::setNames(pch_of_shape[series$shape], series$names)
  ltys <- stats::setNames(vapply(series$dash, dash_lty, ""), series$names)
  g <- ggplot2::ggplot(placed, ggplot2::aes(.data$date, .data$value, colour = .data$population)) +
    ggplot2::geom_vline(ggplot2::aes(xintercept = .data$enumeration, colour = .data$population),
                        data = unique(d[c("family", "population", "enumeration")]),
                        linetype = "dotted") +
    ggplot2::geom_line(ggplot2::aes(linetype = .data$population), data = joined) +
    ggplot2::geom_point(ggplot2::aes(shape = .data$population), data = joined, size = 2) +
    ggplot2::geom_point(data = placed[placed$hollow, , drop = FALSE], shape = 1, size = 2) +
    ggplot2::facet_wrap(~family, scales = if (scales == "free") "free_y" else "fixed") +
    ggplot2::scale_colour_manual(values = series$colour, name = NULL) +
    ggplot2::scale_shape_manual(values = shapes, name = NULL) +
    ggplot2::scale_linetype_manual(values = ltys, name = NULL) +
    ggplot2::labs(x = "reference date", y = measure_labels[[measure]],
                  title = paste(measure_labels[[measure]], "by reference date")) +
    ggplot2::theme_bw() + ggplot2::theme(legend.position = "bottom")
  if (intervals)
    g <- g + ggplot2::geom_errorbar(ggplot2::aes(ymin = .data$lower, ymax = .data$upper),
                                    data = placed[is.finite(placed$lower), , drop = FALSE],
                                    width = 0.3)
  if (scale == "log") g <- g + ggplot2::scale_y_log10()
  g
}

# ggplot2's pronoun for the columns of the data.
utils::globalVariables(".data")
