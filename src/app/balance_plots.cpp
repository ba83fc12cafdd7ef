/*
 * Gathers duel records into a table of figures and draws that table as two SVG texts. TableOf
 * makes one row per level and one cell per profile, and both plots walk it by those indices. Each
 * plot calls Begin for the shared frame, adds its marks where Place and Frame::Y put them, and
 * closes the document with End. SVG paints in document order, so whatever is appended later lies
 * on top.
 */
#include "app/balance_plots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace App {
namespace {

// Distinct for the four shipped profiles and readable on white; more profiles reuse them.
constexpr const char* kColours[] = {"#1b7837", "#2166ac", "#e08214", "#b2182b", "#762a83", "#4d4d4d"};

const char* Colour(std::size_t profile) { return kColours[profile % std::size(kColours)]; }

// One decimal, a tenth of a pixel, is enough for coordinates. Begin relies on there being exactly
// one when it cuts the scale's labels.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// Titles, labels and profile names pass through here before they enter the document, since a bare
// < or & would break the XML. Style strings are not escaped and must be ready-made attributes.
std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// The frame both plots share: title, axes with a scale, level names below and the legend.
struct Frame {
  double width = 0, height = 360;
  double left = 56, right = 16, top = 52, bottom = 64;
  double yMost = 100;
  std::string svg;

  double PlotWidth() const { return width - left - right; }
  double PlotHeight() const { return height - top - bottom; }
  // SVG's y grows downwards, so the value is turned over. The plot is 360 - 52 - 64 = 244 high:
  // with yMost 100, 0 lands at 296, 25 at 235 and 100 at 52. yMost must not be 0.
  double Y(double value) const { return top + PlotHeight() * (1.0 - value / yMost); }

  void Line(double x1, double y1, double x2, double y2, const std::string& style) {
    svg += "<line x1=\"" + Number(x1) + "\" y1=\"" + Number(y1) + "\" x2=\"" + Number(x2) + "\" y2=\"" + Number(y2) +
           "\" " + style + "/>\n";
  }
  void Text(double x, double y, const std::string& text, const std::string& style) {
    svg += "<text x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" " + style + ">" + Escaped(text) + "</text>\n";
  }
  void Rect(double x, double y, double w, double h, const std::string& style) {
    svg += "<rect x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" width=\"" + Number(w) + "\" height=\"" +
           Number(h) + "\" " + style + "/>\n";
  }
};

Frame Begin(const BalanceTable& table, const std::string& title, const std::string& subtitle,
            const std::string& yLabel, double yMost, double yStep) {
  Frame frame;
  // Four levels would need 520 and get the minimum of 560; five get 630.
  frame.width = std::max(560.0, 80.0 + 110.0 * static_cast<double>(table.levels.size()));
  frame.yMost = yMost;
  frame.svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(frame.width) + "\" height=\"" +
              Number(frame.height) + "\" viewBox=\"0 0 " + Number(frame.width) + " " + Number(frame.height) +
              "\" font-family=\"DejaVu Sans, Arial, sans-serif\" font-size=\"12\">\n";
  // The background has to come first, or it would cover the rest.
  frame.Rect(0, 0, frame.width, frame.height, "fill=\"#ffffff\"");
  frame.Text(frame.width / 2, 20, title, "text-anchor=\"middle\" font-size=\"15\" font-weight=\"bold\" fill=\"#222\"");
  frame.Text(frame.width / 2, 36, subtitle, "text-anchor=\"middle\" font-size=\"11\" fill=\"#555\"");
  // The small allowance keeps the topmost grid line if repeated adding of the step ends slightly
  // above yMost.
  for (double value = 0; value <= yMost + 1e-9; value += yStep) {
    const double y = frame.Y(value);
    frame.Line(frame.left, y, frame.width - frame.right, y, "stroke=\"#e0e0e0\"");
    // Drops the last two characters, "20.0" to "20", which is right only because both plots use
    // whole steps.
    frame.Text(frame.left - 6, y + 4, Number(value).substr(0, Number(value).size() - 2),
               "text-anchor=\"end\" fill=\"#444\"");
  }
  frame.svg += "<text transform=\"translate(14," + Number(frame.top + frame.PlotHeight() / 2) +
               ") rotate(-90)\" text-anchor=\"middle\" fill=\"#444\">" + Escaped(yLabel) + "</text>\n";
  frame.Line(frame.left, frame.top, frame.left, frame.top + frame.PlotHeight(), "stroke=\"#444\"");
  frame.Line(frame.left, frame.top + frame.PlotHeight(), frame.width - frame.right, frame.top + frame.PlotHeight(),
             "stroke=\"#444\"");
  // Must match the slot in Place, or the level names drift away from their marks. The maximum with
  // 1 avoids dividing by zero for a table without levels.
  const double slot = frame.PlotWidth() / static_cast<double>(std::max<std::size_t>(1, table.levels.size()));
  for (std::size_t l = 0; l < table.levels.size(); ++l) {
    frame.Text(frame.left + slot * (static_cast<double>(l) + 0.5), frame.top + frame.PlotHeight() + 18,
               "Level " + std::to_string(table.levels[l]), "text-anchor=\"middle\" fill=\"#222\"");
  }
  // The legend, spread along the bottom.
  const double legendY = frame.height - 18;
  double x = frame.left;
  for (std::size_t p = 0; p < table.profiles.size(); ++p) {
    frame.Rect(x, legendY - 10, 12, 12, std::string("fill=\"") + Colour(p) + "\"");
    frame.Text(x + 17, legendY, table.profiles[p], "fill=\"#222\"");
    // The text's width is estimated at 8 pixels a character, as it cannot be measured here:
    // "careful" moves the next entry on by 30 + 56 = 86.
    x += 30 + 8.0 * static_cast<double>(table.profiles[p].size());
  }
  return frame;
}

std::string End(Frame& frame) { return frame.svg + "</svg>\n"; }

// Where a profile's mark sits in a level's slot: x of its left edge and its width.
std::pair<double, double> Place(const Frame& frame, const BalanceTable& table, std::size_t level, std::size_t profile) {
  const double slot = frame.PlotWidth() / static_cast<double>(std::max<std::size_t>(1, table.levels.size()));
  const double group = slot * 0.8;
  const double each = group / static_cast<double>(std::max<std::size_t>(1, table.profiles.size()));
  const double x = frame.left + slot * static_cast<double>(level) + (slot - group) / 2 + each * static_cast<double>(profile);
  return {x + each * 0.1, each * 0.8};
}

}  // namespace

// Rows and columns follow the given lists, not the order of the records, and records outside the
// lists are left out. A pair without duels still gets a cell, made from an empty list, so the
// plots can index every level and profile.
BalanceTable TableOf(const std::vector<int>& levels, const std::vector<std::string>& profiles,
                     const std::vector<DuelRecord>& records) {
  BalanceTable table{levels, profiles, {}};
  for (const int level : levels) {
    std::vector<ProfileFigures>& row = table.figures.emplace_back();
    for (const std::string& profile : profiles) {
      std::vector<const DuelRecord*> duels;
      for (const DuelRecord& record : records) {
        if (record.level == level && record.profile == profile) duels.push_back(&record);
      }
      row.push_back(FiguresOf(duels));
    }
  }
  return table;
}

std::string WinRatePlot(const BalanceTable& table) {
  Frame frame = Begin(table, "Win rate per level", "duels won by each model player", "wins (%)", 100, 20);
  for (std::size_t l = 0; l < table.levels.size(); ++l) {
    for (std::size_t p = 0; p < table.profiles.size(); ++p) {
      const double percent = table.figures[l][p].winPercent;
      const auto [x, w] = Place(frame, table, l, p);
      const double y = frame.Y(percent);
      // The bar hangs from its top down to the zero line: 50% gives y = 174 and a height of 296 -
      // 174 = 122.
      frame.Rect(x, y, w, frame.Y(0) - y, std::string("fill=\"") + Colour(p) + "\"");
      frame.Text(x + w / 2, y - 4, std::to_string(static_cast<int>(std::lround(percent))),
                 "text-anchor=\"middle\" font-size=\"10\" fill=\"#222\"");
    }
  }
  return End(frame);
}

std::string LengthPlot(const BalanceTable& table) {
  double longest = 0;
  for (const auto& row : table.figures) {
    for (const ProfileFigures& figures : row) longest = std::max(longest, figures.lengthSpread[4]);
  }
  // A round top for the scale: 10, 20, 50, 100, 200, 300 ... seconds.
  double step = 2;
  // Takes the first step whose five intervals reach the longest whisker: for 37 s, 5 reaches only
  // 25, so the step is 10. Above 500 s the step stays 100 and there are more grid lines.
  for (const double candidate : {2.0, 5.0, 10.0, 20.0, 50.0, 100.0}) {
    step = candidate;
    if (longest <= candidate * 5) break;
  }
  // Rounds up to a whole step: 37 s with step 10 gives 40, and 120 s with step 50 gives 150. The
  // maximum with step keeps the top above 0 when every length is 0, as Y divides by it.
  const double most = std::max(step, std::ceil(longest / step) * step);
  Frame frame = Begin(table, "Duel length per level",
                      "whiskers: 10th to 90th percentile; box: 25th to 75th; line: median",
                      "game seconds from the start tap", most, step);
  for (std::size_t l = 0; l < table.levels.size(); ++l) {
    for (std::size_t p = 0; p < table.profiles.size(); ++p) {
      const ProfileFigures& figures = table.figures[l][p];
      // Without duels there is no box, but the place stays free, so the other profiles keep
      // theirs.
      if (figures.duels == 0) continue;
      const auto& s = figures.lengthSpread;
      const auto [x, w] = Place(frame, table, l, p);
      const std::string colour = Colour(p);
      const double middle = x + w / 2;
      frame.Line(middle, frame.Y(s[0]), middle, frame.Y(s[4]), "stroke=\"" + colour + "\" stroke-width=\"1.5\"");
      frame.Line(x + w * 0.25, frame.Y(s[0]), x + w * 0.75, frame.Y(s[0]), "stroke=\"" + colour + "\" stroke-width=\"1.5\"");
      frame.Line(x + w * 0.25, frame.Y(s[4]), x + w * 0.75, frame.Y(s[4]), "stroke=\"" + colour + "\" stroke-width=\"1.5\"");
      // At least one pixel high, so that the box still shows when both quartiles are equal.
      frame.Rect(x, frame.Y(s[3]), w, std::max(1.0, frame.Y(s[1]) - frame.Y(s[3])),
                 "fill=\"" + colour + "\" fill-opacity=\"0.35\" stroke=\"" + colour + "\"");
      // The median comes after the box so that it is drawn over its fill.
      frame.Line(x, frame.Y(s[2]), x + w, frame.Y(s[2]), "stroke=\"#111\" stroke-width=\"2\"");
    }
  }
  return End(frame);
}

}  // namespace App
